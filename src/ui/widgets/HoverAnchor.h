#pragma once

#include "ui/widgets/TextKey.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class HoverHelpPanel;

// The hover help of one control: an invisible child widget of the control, kept at the control's size
// and behind its other children, that never takes a click or a hover. It watches the control's enter,
// leave, hover, show and hide events and asks the panel for the bubble. The window capture diagnostics
// find anchors by class (or object name "HoverAnchor") in the widget tree and call simulateHover(), which
// has the effect of a real hover once the control has been shown.
//
// Plain help has a title and an optional detail, either translation keys looked up when shown or
// verbatim texts. Segmented help has one (title, detail) per equal-width segment of the control, shown
// verbatim, and follows the pointer across segments.
class HoverAnchor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString detail READ detail)
    Q_PROPERTY(bool segmented READ isSegmented)
    Q_PROPERTY(QStringList segmentTitles READ segmentTitles)
    Q_PROPERTY(QStringList segmentDetails READ segmentDetails)
    Q_PROPERTY(bool canSimulateHover READ canSimulateHover)

public:
    struct Segment {
        QString title;
        QString detail;
    };

    static constexpr auto kObjectName = "HoverAnchor";

    // A null panel means HoverHelpPanel::shared().
    explicit HoverAnchor(QWidget* control, HoverHelpPanel* panel = nullptr);
    ~HoverAnchor() override;

    void setKeys(const TextKey& title, const TextKey& detail);
    void setTexts(const QString& title, const QString& detail);
    void setSegments(const QList<Segment>& segments);

    QWidget* control() const { return parentWidget(); }
    // Whether this anchor asks that panel (null: the shared one).
    bool usesPanel(const HoverHelpPanel* panel) const;
    // Plain help: the texts as shown (keys translated); empty for segmented help.
    QString title() const;
    QString detail() const;
    bool isSegmented() const { return m_segmented; }
    QList<Segment> segments() const { return m_segments; }
    QStringList segmentTitles() const;
    QStringList segmentDetails() const;
    // The segment whose bubble the pointer last asked for.
    std::optional<int> currentSegment() const { return m_current; }

    // True once the control has been shown.
    bool canSimulateHover() const { return m_appeared; }
    // Acts as a real hover at point (in this widget's coordinates); plain help ignores the point.
    // Does nothing and answers false before the control has been shown.
    Q_INVOKABLE bool simulateHover(const QPointF& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HoverHelpPanel* panel() const;
    void scheduleSegment(int index);
    void hoverAt(const QPointF& point);
    void hoverEnded();
    void updateAccessibleHint();

    QPointer<HoverHelpPanel> m_panel;
    bool m_usesSharedPanel;
    TextKey m_titleKey;
    TextKey m_detailKey;
    QString m_titleText;
    QString m_detailText;
    bool m_segmented = false;
    QList<Segment> m_segments;
    std::optional<int> m_current;
    bool m_appeared = false;
};
