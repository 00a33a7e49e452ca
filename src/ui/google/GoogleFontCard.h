#pragma once

#include "core/FontFamily.h"
#include "google/GoogleFontFamily.h"
#include "ui/google/GoogleParts.h"
#include "ui/panes/ItemClick.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class ClampedText;
class QAbstractButton;
class GooglePreviewLabel;
class ProminentButton;
class QLabel;
class InstallProgressBar;
class QSpacerItem;
class QToolButton;
class SampleRenderQueue;

// One Google Fonts family in the Google Fonts pane: a card of its grid, or (compact) a row of its list,
// which the list puts above its divider.
// Both show the family in its preview font, its category, style count and badges, and an action area:
// the install's progress, the installed state (or "Inactive" when its files are not active, with the menu's "Retirer"
// and its install folder beside it), a warning that the library already holds the family, or "Installer" with the last
// install error. A click selects the family; the context menu offers the comparison, the waterfall, the family's web
// page, its install folder and its removal.
//
// An item widget of the pane's grid or list, rebound from family to family as it scrolls: everything it
// shows comes from the family, the application state and the preview store. It asks the store for the
// family's preview font each time it is bound, and draws the sample through the pane's render queue.
// Whether the preview failed is read at each redraw (hover, selection, sample or install changes): the
// store does not announce failures.
class GoogleFontCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCornerRadius = 9;
    static constexpr int kPreviewPaddingH = 13;
    static constexpr int kPreviewPaddingTop = 12;
    static constexpr int kPreviewPaddingBottom = 8;
    static constexpr int kMinimumPreviewHeight = 70;
    static constexpr int kInfoPaddingH = 11;
    static constexpr int kInfoPaddingV = 8;
    static constexpr int kInfoSpacing = 6;
    static constexpr int kNameLineHeight = 16;
    static constexpr int kInfoLineHeight = 13;
    static constexpr int kActionHeight = 26;
    static constexpr int kRowPaddingH = 20;
    static constexpr int kRowPaddingV = 10;
    static constexpr int kRowSpacing = 14;
    static constexpr int kRowColumnSpacing = 4;
    static constexpr int kRowActionWidth = 230;
    static constexpr int kProgressWidth = 120;
    static constexpr int kMaximumLines = 3;
    static constexpr double kMinimumScale = 0.4;

    // The first state that holds, in this order.
    enum class Action {
        installing, // an install of the family runs
        installed, // the install folder holds its files, active for every application
        inactive, // the install folder holds its files, none of them active
        inLibrary, // not installed here, but the library has a family of that name
        install, // none of those: "Installer", with the last install error
    };

    enum class MenuCommand { toggleCompare, showWaterfall, separator, openPage, revealFolder, remove };
    struct MenuItem {
        MenuCommand command = MenuCommand::separator;
        QString text; // empty for a separator
        bool enabled = true;
        bool operator==(const MenuItem& other) const = default;
    };

    // The sample's size S: 0.8 of the preview size, never under 13.
    static double sampleSize(double previewSize);
    // The preview area's frame: at least 70 and 1.9 × S in a card; 1.9 × S in a row.
    static int previewFrameHeight(double previewSize, bool compact);
    // A card's height, or a row's with the list's divider under it.
    static int heightFor(double previewSize, bool compact);
    static int heightFor(double previewSize) { return heightFor(previewSize, false); }

    static Action action(const GoogleFontsState& google, const LibraryState& library, const GoogleFontFamily& family);
    // Whether "Voir" goes with the state: beside a library duplicate, and beside an installed family the
    // library holds under its name.
    static bool offersReveal(Action action, const LibraryState& library, const GoogleFontFamily& family);
    // The library family of the same name, unless the family is installed through the catalogue.
    static std::optional<FontFamily> existingElsewhere(
        const GoogleFontsState& google, const LibraryState& library, const GoogleFontFamily& family);
    static QList<MenuItem> menuItems(const GoogleFontsState& google, const GoogleFontFamily& family);
    // The menu's item that a button beside the state offers in the state's place, if any: an inactive family's
    // removal and install folder (its files stay deactivated in that folder until it is removed).
    static std::optional<MenuItem> besideState(
        Action action, const GoogleFontsState& google, const GoogleFontFamily& family, MenuCommand command);
    // Shows the button while its command stands beside the state, enabled as the menu's item.
    static void followBesideState(QAbstractButton* button, MenuCommand command, Action action,
        const GoogleFontsState& google, const GoogleFontFamily& family);
    // What the menu's item does for the family; the buttons beside the state run their commands through here.
    static void run(MenuCommand command, const GoogleParts& parts, const GoogleFontFamily& family);
    // The card's info line, not translated: category, style count and the first designer.
    static QString cardInfo(const GoogleFontFamily& family);
    // The row's: category and style count.
    static QString rowInfo(const GoogleFontFamily& family);

    GoogleFontCard(const GoogleParts& parts, SampleRenderQueue& queue, bool compact, QWidget* parent = nullptr);
    // A card of the grid.
    GoogleFontCard(const GoogleParts& parts, SampleRenderQueue& queue, QWidget* parent = nullptr)
        : GoogleFontCard(parts, queue, false, parent)
    {
    }
    ~GoogleFontCard() override;

    bool isCompact() const { return m_compact; }
    void setFamily(const GoogleFontFamily& family);
    // The card leaves the screen: no family, no hover, no pending sample.
    void clearFamily();
    const std::optional<GoogleFontFamily>& family() const { return m_family; }
    // The family's name in composed form: the card's key in the pane and in the render queue.
    const QString& key() const { return m_key; }

    bool isSelected() const;
    // Installed, its files active: the green border and, in a row, the "Installée" badge.
    bool isInstalled() const;
    bool isHovering() const { return m_hovering; }
    Action shownAction() const { return m_action; }
    // Whether the preview shows "Aperçu indisponible".
    bool showsPreviewFailure() const;

    GooglePreviewLabel* preview() const { return m_preview; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* infoText() const { return m_info; }
    InstallProgressBar* progressBar() const { return m_progress; }
    // "Annuler", beside the progress bar while the family installs.
    QToolButton* cancelButton() const { return m_cancel; }
    ProminentButton* installButton() const { return m_install; }
    QToolButton* revealButton() const { return m_reveal; }
    ClampedText* errorText() const { return m_error; }
    QWidget* inLibraryLabel() const { return m_inLibrary; }
    QWidget* installedLabel() const { return m_installed; }
    QWidget* inactiveLabel() const { return m_inactive; }
    // "Retirer" and the install folder's button, beside "Inactive".
    QToolButton* removeButton() const { return m_remove; }
    QToolButton* folderButton() const { return m_folder; }
    // The badges shown now, in order, by their texts.
    QStringList badgeTexts() const;

    // Opens the context menu at a global position; the menu open now, if any.
    QMenu* popupMenu(const QPoint& globalPosition);
    QMenu* menu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildCard();
    void buildRow();
    void buildPreview(const QMargins& padding);
    QWidget* buildActionArea(QWidget* parent);
    void setHovering(bool hovering);
    // Everything that follows the state: the action area, the badges and the preview.
    void redraw();
    void updateActions();
    // The buttons beside the state with the menu commands they run.
    QList<std::pair<QToolButton*, MenuCommand>> stateCommands() const;
    void updatePreview();
    void applyPalette();

    const GoogleParts m_parts;
    SampleRenderQueue& m_queue;
    const bool m_compact;
    std::optional<GoogleFontFamily> m_family;
    QString m_key;
    bool m_hovering = false;
    ItemClick m_click;
    Action m_action = Action::install;

    QWidget* m_previewArea = nullptr;
    GooglePreviewLabel* m_preview = nullptr;
    QLabel* m_failedNote = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_info = nullptr;
    QWidget* m_variableBadge = nullptr;
    QWidget* m_installedBadge = nullptr;
    QWidget* m_actionArea = nullptr;
    InstallProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QToolButton* m_cancel = nullptr;
    QWidget* m_installed = nullptr;
    QWidget* m_inactive = nullptr;
    QWidget* m_inLibrary = nullptr;
    QToolButton* m_reveal = nullptr;
    QToolButton* m_remove = nullptr;
    QToolButton* m_folder = nullptr;
    QSpacerItem* m_leadingSpace = nullptr; // a row's short contents stand at the trailing edge
    QSpacerItem* m_middleSpace = nullptr; // between a status and its "Voir"
    ProminentButton* m_install = nullptr;
    ClampedText* m_error = nullptr;
    QList<QLabel*> m_symbols; // redrawn when the palette changes
    QPointer<QMenu> m_menu;
};
