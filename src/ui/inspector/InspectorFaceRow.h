#pragma once

#include "core/FontRecord.h"

#include <QString>
#include <QWidget>

#include <optional>

class Browsing;
class QLabel;
class QueuedSampleLabel;
class SampleRenderQueue;

// One face in the inspector's faces section: its style name set in the face itself, "Inactive" when its
// file is off while others of its family are on, and, on the face the inspector shows, a checkmark over a
// tinted background. The whole padded row takes the click, which selects the face's family and then the
// face; resting on it shows the face's PostScript name.
class InspectorFaceRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString postScriptName READ postScriptName)
    Q_PROPERTY(bool current READ isCurrent)
    Q_PROPERTY(bool inactive READ isInactive)

public:
    static constexpr qreal kStyleSize = 14;
    static constexpr int kPaddingH = 7;
    static constexpr int kPaddingV = 4;
    static constexpr int kSpacing = 8;
    static constexpr qreal kCornerRadius = 5;
    static constexpr qreal kCurrentOpacity = 0.14;

    // `sampleKey` names the row's sample in the queue. Rows are reused from face to face, so a new face's
    // request replaces the old one's under the same key instead of piling up behind it.
    InspectorFaceRow(Browsing& browsing, SampleRenderQueue& queue, const QString& sampleKey, QWidget* parent = nullptr);

    // Shows a face; `current` marks the face the inspector shows, `inactive` one whose file is off.
    void setFace(const FontRecord& face, bool current, bool inactive);
    void clearFace();
    const std::optional<FontRecord>& face() const { return m_face; }
    QString postScriptName() const { return m_face ? m_face->postScriptName : QString(); }
    bool isCurrent() const { return m_current; }
    bool isInactive() const { return m_inactive; }

    QueuedSampleLabel* sampleLabel() const { return m_sample; }
    QLabel* checkmark() const { return m_checkmark; }
    QLabel* inactiveMark() const { return m_inactiveMark; }

    // Selects the face's family, then the face.
    void select();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawColours();

    Browsing& m_browsing;
    std::optional<FontRecord> m_face;
    bool m_current = false;
    bool m_inactive = false;
    bool m_pressed = false;
    QString m_sampleKey;
    QueuedSampleLabel* m_sample;
    QLabel* m_checkmark;
    QLabel* m_inactiveMark;
};
