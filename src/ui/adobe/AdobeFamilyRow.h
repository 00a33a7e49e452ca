#pragma once

#include "adobe/AdobeFontFamily.h"
#include "core/FontFamily.h"
#include "ui/adobe/AdobeParts.h"
#include "ui/panes/ItemClick.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class Badge;
class FaceRow;
class FontDragOverlay;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QueuedSampleLabel;
class SampleRenderQueue;

// One family of the Adobe Fonts pane's list: the family name, how many of its fonts are active on this
// computer, a warning when other installed copies hide some of them, a sample and a way forward ("Voir
// dans Glyphora" when the library holds the family, else its Adobe Fonts page). A click selects the
// library family (when there is one) and opens or closes the expanded part: the library family's faces,
// then the family's fonts not active in Creative Cloud.
//
// The library family is AdobeFontsState's glyphoraFamily() of a family with active fonts; an inactive family
// has none, whatever the library holds. The sample is drawn in the library family's representative face,
// without trimming the preview text; without a library family it is the name in the interface font.
//
// An item widget of the pane's list: setFamily() binds it, everything shown comes from the family and
// the state; whether it is expanded belongs to the list (setExpanded at binding, expandedChanged on a
// click) and its height is heightFor(), arithmetic that needs no font.
class AdobeFamilyRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString familyName READ familyName)
    Q_PROPERTY(bool expanded READ isExpanded)
    Q_PROPERTY(bool selected READ isSelected)

public:
    static constexpr int kPaddingH = 20;
    static constexpr int kPaddingV = 11;
    static constexpr int kSpacing = 14;
    static constexpr int kColumnSpacing = 5;
    static constexpr int kTitleSpacing = 7;
    static constexpr int kTitleHeight = 18;
    static constexpr int kWarningHeight = 14;
    static constexpr int kButtonHeight = 22;
    static constexpr int kChevronWidth = 11;
    static constexpr int kExpandedLeading = 38;
    static constexpr int kExpandedTrailing = 20;
    static constexpr int kExpandedBottom = 8;
    static constexpr int kInactivePaddingH = 14;
    static constexpr int kInactivePaddingV = 5;
    static constexpr int kInactiveSpacing = 12;
    static constexpr int kInactiveLineHeight = 14;
    static constexpr int kVariationWidth = 120;
    static constexpr qreal kNameSize = 11.5;
    static constexpr qreal kCountSize = 10;
    static constexpr qreal kPlainSampleSize = 20;
    static constexpr qreal kVariationSize = 10.5;
    static constexpr qreal kCaption2 = 10;
    static constexpr qreal kSelectedOpacity = 0.13;
    static constexpr int kShadowHelpNames = 8;

    // "%1 polices", "%1 polices actives" or "%1 polices actives sur %2".
    static QString styleCountLabel(const AdobeFontFamily& family);
    // The entries not active on this computer, by variation name in the localized order (stable).
    static QList<AdobeFontEntry> inactiveEntries(const AdobeFontFamily& family);
    // The hover detail of the shadowing warning: the sentence, then up to eight file names.
    static QString shadowHelp(const QStringList& fileNames);
    // The preview text as it is, spaces included; the family name when it is empty.
    static QString sampleText(const QString& previewText, const QString& familyName);
    // 0.8 of the preview size, never under 12.
    static double sampleSize(double previewSize);
    // The library family the row draws from: none for a family without active fonts.
    static std::optional<FontFamily> libraryFamily(const AdobeFontsState& adobe, const AdobeFontFamily& family);
    // The row's whole height; arithmetic only.
    static int heightFor(const AdobeFontFamily& family, const std::optional<FontFamily>& library, bool warning,
        bool expanded, double previewSize);

    AdobeFamilyRow(const AdobeParts& parts, SampleRenderQueue& queue, QWidget* parent = nullptr);
    ~AdobeFamilyRow() override;

    void setFamily(const AdobeFontFamily& family);
    void clearFamily();
    const std::optional<AdobeFontFamily>& family() const { return m_family; }
    const std::optional<FontFamily>& library() const { return m_library; }
    QString familyName() const { return m_family ? m_family->name : QString(); }

    bool isExpanded() const { return m_expanded; }
    // Opens or closes the expanded part without reporting it (binding a kept state).
    void setExpanded(bool expanded);
    bool isSelected() const;

    // The click: selects the library family and its representative face when there is one, then opens
    // or closes the expanded part.
    void activate();
    // The secondary click's menu, built for the family as it is now.
    std::unique_ptr<QMenu> makeContextMenu(QWidget* parent = nullptr);

    // The render-queue keys of the samples on show: the family's, then its open faces'.
    QStringList sampleKeys() const;

    QLabel* nameLabel() const { return m_name; }
    QLabel* countLabel() const { return m_count; }
    Badge* activeBadge() const { return m_activeBadge; }
    Badge* inactiveBadge() const { return m_inactiveBadge; }
    QWidget* warning() const { return m_warning; }
    QueuedSampleLabel* sampleLabel() const { return m_sample; }
    // Over the library family's sample: a click activates the row, a drag carries the representative face.
    FontDragOverlay* dragOverlay() const { return m_dragOverlay; }
    QLabel* plainSample() const { return m_plainSample; }
    QPushButton* revealButton() const { return m_revealButton; }
    QPushButton* adobeButton() const { return m_adobeButton; }
    QList<FaceRow*> faceRows() const { return m_faceRows; }
    // The inactive fonts' lines; each carries its entry's "entryId" and shown "variation" as properties.
    QList<QWidget*> inactiveRows() const { return m_inactiveRows; }

    QSize sizeHint() const override;

signals:
    void expandedChanged(const QString& family, bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Chevron;

    void refreshTitle();
    void refreshWarning();
    void refreshSample();
    void refreshTrailing();
    void refreshExpanded();
    void refreshHeights();
    void drawColours();
    void openFamilyPage() const;

    const AdobeParts m_parts;
    SampleRenderQueue& m_queue;
    std::optional<AdobeFontFamily> m_family;
    std::optional<FontFamily> m_library;
    QList<AdobeFontEntry> m_shadowed;
    bool m_expanded = false;

    QWidget* m_main = nullptr;
    QWidget* m_column = nullptr;
    Chevron* m_chevron = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_count = nullptr;
    Badge* m_activeBadge = nullptr;
    Badge* m_inactiveBadge = nullptr;
    QWidget* m_warning = nullptr;
    QLabel* m_warningIcon = nullptr;
    QLabel* m_warningText = nullptr;
    QueuedSampleLabel* m_sample = nullptr;
    FontDragOverlay* m_dragOverlay = nullptr;
    QLabel* m_plainSample = nullptr;
    QPushButton* m_revealButton = nullptr;
    QPushButton* m_adobeButton = nullptr;
    QWidget* m_expandedPart = nullptr;
    QVBoxLayout* m_expandedLayout = nullptr;
    QList<FaceRow*> m_faceRows;
    QList<QWidget*> m_inactiveRows;
    ItemClick m_click;
};
