#pragma once

#include "adobe/AdobeFontFamily.h"
#include "core/FontFamily.h"
#include "render/FaceRenderer.h"
#include "ui/adobe/AdobeParts.h"
#include "ui/panes/CardSample.h"
#include "ui/panes/ItemClick.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class Badge;
class QLabel;
class QMenu;
class SampleLabel;
class SampleRenderQueue;

// One family of the Adobe Fonts pane's grid: a large sample in the library family's representative face
// when the library holds the family (else the name in the interface font), then the name, the state
// badge and the number of fonts. A click selects the library family; nothing else changes on a click.
//
// An item widget of the pane's grid, rebound from family to family as the grid scrolls: everything it
// shows comes from the family and the state. Every card has the same height, set by the sample size.
class AdobeFamilyCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString familyName READ familyName)
    Q_PROPERTY(bool selected READ isSelected)

public:
    static constexpr int kCornerRadius = 9;
    static constexpr int kSamplePaddingH = 13;
    static constexpr int kSamplePaddingV = 12;
    static constexpr int kInfoPaddingH = 11;
    static constexpr int kInfoPaddingV = 8;
    static constexpr int kInfoSpacing = 5;
    static constexpr int kNameLineHeight = 15;
    static constexpr int kBadgeLineHeight = 15;
    static constexpr int kMaximumLines = CardSample::kMaximumLines;
    static constexpr double kMinimumScale = CardSample::kMinimumScale;
    static constexpr qreal kNameSize = 11;
    static constexpr qreal kCountSize = 9.5;

    // The preview text without spaces and tabs at either end (line breaks stay); the family name when
    // nothing is left.
    static QString sampleText(const QString& previewText, const QString& familyName);
    // 0.8 of the preview size, never under 13.
    static double sampleFontSize(double previewSize);
    // The sample area's height without its margins: 1.9 times the sample's size, never under 76.
    static double sampleAreaHeight(double previewSize);
    static int heightFor(double previewSize);

    AdobeFamilyCard(const AdobeParts& parts, SampleRenderQueue& queue, QWidget* parent = nullptr);

    void setFamily(const AdobeFontFamily& family);
    void clearFamily();
    const std::optional<AdobeFontFamily>& family() const { return m_family; }
    const std::optional<FontFamily>& library() const { return m_library; }
    QString familyName() const { return m_family ? m_family->name : QString(); }
    // The family's name in canonical form: the card's key in the grid and in the sample queue.
    const QString& key() const { return m_cardSample.key(); }

    bool isSelected() const;
    // Selects the library family and its representative face; nothing without a library family.
    void select();
    std::unique_ptr<QMenu> makeContextMenu(QWidget* parent = nullptr);

    // What the card asks the renderer for; nothing without a library family or a width.
    std::optional<FaceRenderer::Request> sampleRequest() const;
    void refreshSample();

    SampleLabel* sampleLabel() const { return m_sample; }
    QLabel* plainSample() const { return m_plainSample; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    Badge* activeBadge() const { return m_activeBadge; }
    Badge* inactiveBadge() const { return m_inactiveBadge; }
    // The sample area, in card coordinates.
    QRect sampleArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void layoutParts();
    void refreshPlainSample();
    void drawColours();

    const AdobeParts m_parts;
    std::optional<AdobeFontFamily> m_family;
    std::optional<FontFamily> m_library;

    SampleLabel* m_sample;
    CardSample m_cardSample;
    QLabel* m_plainSample;
    QWidget* m_info;
    QLabel* m_name;
    QLabel* m_count;
    Badge* m_activeBadge;
    Badge* m_inactiveBadge;
    ItemClick m_click;
};
