#pragma once

#include "bridge/HostBridgeApplyResult.h"
#include "core/FontFamily.h"
#include "ui/browser/LibraryItem.h"
#include "ui/panes/ItemClick.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class ActivationToggle;
class Badge;
class Browsing;
class FaceRow;
class FontDragOverlay;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QueuedSampleLabel;
class SampleRenderQueue;

// One family of the browser's list: a header line (disclosure chevron, name, face count, badges,
// activation pill, favourite and compare buttons while hovered or selected, favourite star) above a
// one-line sample of the preview text in the family's representative face. A click anywhere but on a
// control or a face selects the family, then its representative face, and opens or closes the list of
// its faces (families of two faces or more).
//
// The row is a recyclable item widget: setFamily() binds it to a family and everything it shows comes
// from that family and what its binder pushes (the selection, the favourite, the comparison, the preview
// text and size). Whether the faces are open belongs to whoever keeps rows (setExpanded at binding); the
// row reports a change through expandedChanged and its height is heightFor(), arithmetic that needs no
// font. Its buttons and clicks act through requests that its binder carries out.
class FontRow : public QWidget, public LibraryItem {
    Q_OBJECT
    Q_PROPERTY(QString familyName READ familyName)
    Q_PROPERTY(bool expanded READ isExpanded)
    Q_PROPERTY(bool hovering READ isHovering)
    Q_PROPERTY(bool selected READ isSelected)

public:
    static constexpr int kPaddingH = 20;
    static constexpr int kPaddingV = 14;
    static constexpr int kSpacing = 7;
    static constexpr int kHeaderHeight = 20;
    static constexpr int kHeaderSpacing = 7;
    static constexpr int kBadgeSpacing = 4;
    static constexpr int kActionSpacing = 3;
    static constexpr int kMinimumGap = 8;
    static constexpr int kFacesIndent = 38;
    static constexpr int kFacesBottom = 6;
    static constexpr qreal kNameSize = 11.5;
    static constexpr qreal kCountSize = 10;
    static constexpr qreal kSelectedOpacity = 0.13;
    static constexpr qreal kHoverOpacity = 0.035;

    // The preview text as it is (spaces included), or the family name when it is empty.
    static QString sampleText(const QString& previewText, const QString& familyName);
    // The height of the one-line sample at a preview size.
    static int sampleHeight(double previewSize);
    // The row's whole height; arithmetic only.
    static int heightFor(const FontFamily& family, bool expanded, double previewSize);

    // What a row is built over: an item's parts, and the browsing that the rows of its open faces select
    // faces in and take the preview from.
    struct Parts {
        LibraryItem::Parts item;
        Browsing& browsing;
    };

    FontRow(const Parts& parts, SampleRenderQueue& queue, QWidget* parent = nullptr);

    void setFamily(const FontFamily& family);
    void setSelected(bool selected) override;
    void setFavorite(bool favorite) override;
    void setInComparison(bool compared) override;
    void setPreview(const QString& text, double size) override;
    void clearFamily();
    const std::optional<FontFamily>& family() const { return m_family; }
    QString familyName() const { return m_family ? m_family->name : QString(); }

    bool isExpanded() const { return m_expanded; }
    // Opens or closes the faces list without reporting it (binding a kept state).
    void setExpanded(bool expanded);
    bool isHovering() const { return m_hovering; }
    bool isSelected() const { return m_family && m_selected; }
    bool isFavorite() const { return m_family && m_favorite; }
    bool isInComparison() const { return m_family && m_compared; }

    // Selects the family and its representative face, then opens or closes the faces (two faces or more).
    void activate();
    // The disclosure button's action.
    void toggleExpanded();

    // The render-queue keys of the samples on show: the family's, then its open faces'.
    QStringList sampleKeys() const;

    QAbstractButton* disclosureButton() const;
    QLabel* nameLabel() const { return m_name; }
    QWidget* countLabel() const;
    QList<Badge*> badges() const;
    ActivationToggle* activationToggle() const { return m_pill; }
    QWidget* hoverActions() const { return m_actions; }
    QToolButton* favoriteButton() const { return m_favoriteButton; }
    QToolButton* compareButton() const { return m_compareButton; }
    QLabel* favoriteStar() const { return m_star; }
    QueuedSampleLabel* sampleLabel() const { return m_sample; }
    // Over the sample: a click activates the row, a drag carries the representative face.
    FontDragOverlay* dragOverlay() const { return m_dragOverlay; }
    QList<FaceRow*> faceRows() const { return m_faceRows; }

    QSize sizeHint() const override;

signals:
    void expandedChanged(const QString& family, bool expanded);
    // A secondary click on the row or one of its faces: the place for the family's menu.
    void contextMenuRequested(const QString& family, const QPoint& globalPosition);
    // A click on the row: the family, then its representative face.
    void selectRequested(const QString& family, const QString& face);
    void favoriteToggleRequested(const QString& family);
    void comparisonToggleRequested(const QString& face);
    // The sample was dropped on a host's window and applied there, or not.
    void sampleApplied(const HostBridgeApplyResult& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Disclosure;
    class Count;

    void buildHeader(QWidget* header, const LibraryItem::Parts& parts);
    void refreshHeader();
    void refreshBadges();
    void refreshActions();
    void refreshSample();
    void refreshFaces();
    void refreshHeight();
    void setHovering(bool hovering);
    void drawColours();
    QString representativeName() const;

    Browsing& m_faceBrowsing;
    SampleRenderQueue& m_queue;
    std::optional<FontFamily> m_family;
    QString m_representative; // the representative face's PostScript name
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_selected = false;
    bool m_favorite = false;
    bool m_compared = false;
    QString m_previewText;
    double m_previewSize = 0; // none until the first push
    ItemClick m_click;

    Disclosure* m_disclosure = nullptr;
    QLabel* m_name = nullptr;
    Count* m_count = nullptr;
    QWidget* m_badgeBox = nullptr;
    QHBoxLayout* m_badgeLayout = nullptr;
    ActivationToggle* m_pill = nullptr;
    QWidget* m_actions = nullptr;
    QToolButton* m_favoriteButton = nullptr;
    QToolButton* m_compareButton = nullptr;
    QLabel* m_star = nullptr;
    QueuedSampleLabel* m_sample = nullptr;
    FontDragOverlay* m_dragOverlay = nullptr;
    QWidget* m_faces = nullptr;
    QVBoxLayout* m_facesLayout = nullptr;
    QList<FaceRow*> m_faceRows;
};
