#pragma once

#include "bridge/HostBridgeApplyResult.h"
#include "core/FontFamily.h"
#include "render/FaceRenderer.h"
#include "ui/browser/LibraryItem.h"
#include "ui/panes/CardSample.h"
#include "ui/panes/ItemClick.h"

#include <QList>
#include <QWidget>

#include <optional>

class ActivationToggle;
class FontDragOverlay;
class QLabel;
class QAbstractButton;
class SampleLabel;
class SampleRenderQueue;

// The card of one family in the browser's grid: a large sample set in the family's representative face
// over a footer with the name, the face count, the compact activation pill, and either the favourite
// and comparison buttons (while the pointer is over the card) or markers of the family's features.
//
// A card is an item widget of the grid, so it is rebound from family to family as the grid scrolls:
// everything it shows comes from the family and what its binder pushes (the selection, the favourite,
// the comparison, the preview text and size), nothing from its history. It takes its sample from the
// queue when it arrives; its owner resizes it when the sample size changes the card's height. Its
// buttons and clicks act through requests that its binder carries out.
class FontCard : public QWidget, public LibraryItem {
    Q_OBJECT

public:
    static constexpr int kCornerRadius = 9;
    static constexpr int kSamplePaddingH = 13;
    static constexpr int kSamplePaddingV = 12;
    static constexpr int kFooterPaddingH = 11;
    static constexpr int kFooterPaddingV = 6;
    static constexpr int kFooterSpacing = 5;
    static constexpr int kFooterContentHeight = 18;
    static constexpr int kButtonSymbolSize = 10;
    static constexpr int kMarkerStarSize = 8;
    static constexpr int kDotSize = 5;
    static constexpr int kMaximumLines = CardSample::kMaximumLines;
    static constexpr double kMinimumScale = CardSample::kMinimumScale;

    // The preview text without spaces and tabs at either end (line breaks stay); the family name when
    // nothing is left.
    static QString sampleText(const QString& previewText, const QString& familyName);
    // 0.8 of the preview size, never under 13.
    static double sampleFontSize(double previewSize);
    // The sample's frame: 1.9 times the sample's font size, never under 84.
    static double sampleFrameHeight(double previewSize);
    // The whole card: the padded sample area, the divider and the footer.
    static int heightFor(double previewSize);
    // The face a card shows and selects: the family's representative face.
    static FontRecord face(const FontFamily& family);

    FontCard(const LibraryItem::Parts& parts, SampleRenderQueue& queue, QWidget* parent = nullptr);

    void setFamily(const FontFamily& family);
    void setSelected(bool selected) override;
    void setFavorite(bool favorite) override;
    void setInComparison(bool compared) override;
    void setPreview(const QString& text, double size) override;
    // The card leaves the screen: no family, no hover, no pending sample.
    void clearFamily();
    bool hasFamily() const { return m_family.has_value(); }
    const std::optional<FontFamily>& family() const { return m_family; }
    // The family's name in canonical form: the card's key in the grid and in the sample queue.
    const QString& key() const { return m_cardSample.key(); }

    bool isSelected() const { return m_family && m_selected; }
    bool isHovering() const { return m_hovering; }
    bool isFavorite() const { return m_family && m_favorite; }
    bool isInComparison() const { return m_family && m_compared; }

    // What the card asks the renderer for at its current size; nothing without a family.
    std::optional<FaceRenderer::Request> sampleRequest() const;
    // The last request handed to the queue.
    const std::optional<FaceRenderer::Request>& requestedSample() const { return m_cardSample.requested(); }
    // Asks for the sample again (after a change of the preview text, size or colours).
    void refreshSample();

    SampleLabel* sampleLabel() const { return m_sample; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    QAbstractButton* favoriteButton() const { return m_favoriteButton; }
    QAbstractButton* compareButton() const { return m_compareButton; }
    // The family's compact activation pill; it hides itself for a family outside the watched folders.
    ActivationToggle* activationToggle() const { return m_activation; }
    // The markers shown now, in footer order; each carries its kind in the "marker" property
    // ("favorite", "variable", "color", "monospace", "license").
    QList<QWidget*> visibleMarkers() const;
    // The padded sample area, in card coordinates: a click there selects the family, a drag from it
    // carries the representative face (to a host application's window, to apply it there).
    QRect sampleArea() const;
    FontDragOverlay* dragOverlay() const { return m_dragOverlay; }

signals:
    // A secondary click on the card: the place for the family's menu.
    void contextMenuRequested(const QString& family, const QPoint& globalPosition);
    // A click on the sample: the family, then its representative face.
    void selectRequested(const QString& family, const QString& face);
    void favoriteToggleRequested(const QString& family);
    void comparisonToggleRequested(const QString& face);
    // The sample was dropped on a host's window and applied there, or not.
    void sampleApplied(const HostBridgeApplyResult& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Dot;
    class SymbolButton;

    void buildFooter(const LibraryItem::Parts& parts);
    void setHovering(bool hovering);
    void updateFooter();
    void drawSymbols(bool force);
    void applyPalette();
    void select();

    std::optional<FontFamily> m_family;
    FontRecord m_face;
    bool m_selected = false;
    bool m_favorite = false;
    bool m_compared = false;
    QString m_previewText;
    double m_previewSize = 0; // none until the first push
    bool m_hovering = false;
    ItemClick m_click;

    SampleLabel* m_sample;
    CardSample m_cardSample;
    FontDragOverlay* m_dragOverlay;
    QWidget* m_footer = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_count = nullptr;
    ActivationToggle* m_activation = nullptr;
    QAbstractButton* m_favoriteButton = nullptr;
    QAbstractButton* m_compareButton = nullptr;
    QLabel* m_favoriteMarker = nullptr;
    QList<QWidget*> m_dots; // variable, colour, monospace, licence
    // What the symbols were last drawn for, so a rebind redraws them only when the look changes.
    std::optional<bool> m_drawnFavorite;
    bool m_paintedSelected = false; // the selection the card was last painted with
    std::optional<bool> m_drawnCompared;
};
