#pragma once

#include "core/FontRecord.h"

#include <QString>
#include <QWidget>

#include <optional>

class Browsing;
class QLabel;
class QueuedSampleLabel;
class SampleRenderQueue;

// One face of a family: its style name, a sample of the preview text in that face and, while the
// pointer rests on it, its PostScript name. A click selects the face (and its family); a secondary
// click is left to the row around it, which opens the family's menu.
class FaceRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString postScriptName READ postScriptName)
    Q_PROPERTY(bool hovering READ isHovering)
    Q_PROPERTY(bool selected READ isSelected)

public:
    static constexpr int kPaddingH = 14;
    static constexpr int kPaddingV = 5;
    static constexpr int kSpacing = 12;
    static constexpr int kStyleWidth = 120;
    static constexpr qreal kStyleSize = 10.5;
    static constexpr qreal kNameSize = 9;
    static constexpr qreal kCornerRadius = 5;
    static constexpr qreal kSelectedOpacity = 0.16;
    static constexpr qreal kHoverOpacity = 0.04;

    // The face's style, or "Regular" when it has none.
    static QString styleText(const FontRecord& face);
    // The preview text when there is one, else the style text.
    static QString sampleText(const QString& previewText, const FontRecord& face);
    // 72 % of the preview size, never under 11.
    static double sampleSize(double previewSize);
    // The row's height at a preview size; arithmetic only, so lists can size rows without fonts.
    static int heightFor(double previewSize);
    // The render-queue key of a face's sample within a family row.
    static QString sampleKey(const FontRecord& face);

    // The row follows the sample text and size and the selected face, and selects through the browsing.
    FaceRow(Browsing& browsing, SampleRenderQueue& queue, QWidget* parent = nullptr);

    void setFace(const FontRecord& face);
    void clearFace();
    const std::optional<FontRecord>& face() const { return m_face; }
    QString postScriptName() const { return m_face ? m_face->postScriptName : QString(); }
    bool isHovering() const { return m_hovering; }
    bool isSelected() const;

    QLabel* styleLabel() const { return m_style; }
    QueuedSampleLabel* sampleLabel() const { return m_sample; }
    QLabel* nameLabel() const { return m_name; }

    // Selects the face's family, then the face.
    void select();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshSample();
    void drawColours();
    void setHovering(bool hovering);

    Browsing& m_browsing;
    std::optional<FontRecord> m_face;
    bool m_hovering = false;
    bool m_pressed = false;
    QLabel* m_style;
    QueuedSampleLabel* m_sample;
    QLabel* m_name;
};
