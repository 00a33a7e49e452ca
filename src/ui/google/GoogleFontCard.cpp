/*
 * Shows one Google family either as a grid card (preview on top; name, info and actions below) or
 * as a compact list row; the form is fixed at construction. setFamily binds the widget and
 * clearFamily unbinds it, so one widget can show different families in turn; while unbound,
 * redraw, clicks and the menu do nothing. Every state signal (selection, library, sample text and
 * size, the installed, inactive, progress and error sets) runs redraw. redraw picks the state with
 * action(), shows only that state's widgets and rebuilds the preview content from the preview
 * store. The context menu is built from menuItems and executed through the static run, which the
 * state buttons also use; paintEvent draws the card's rounded look once per look into
 * QPixmapCache.
 */
#include "ui/google/GoogleFontCard.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "google/GoogleSample.h"
#include "platform/Text.h"
#include "ui/google/GooglePreviewLabel.h"
#include "ui/panes/CardSample.h"
#include "ui/panes/ItemClick.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/InstallProgressBar.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Translation context paired with the QT_TRANSLATE_NOOP texts given to the badge and to the hover
// help below.
constexpr auto kCardContext = "GoogleFontCard";
constexpr qreal kCardNameSize = 11;
constexpr qreal kRowNameSize = 11.5;
constexpr qreal kCardInfoSize = 9.5;
constexpr qreal kRowInfoSize = 10;
constexpr int kStatusSymbolSize = 11;
constexpr int kMiniButtonHeight = 18;
constexpr qreal kMiniButtonTextSize = 10;

// Alpha factors for the card's fill, border and divider in each state: selection uses the accent
// colour, hover and rest use the text colour, and an installed family gets a green border.
constexpr double kGoogleSelectedFill = 0.13;
constexpr double kGoogleHoverFill = 0.04;
constexpr double kGoogleRestFill = 0.015;
constexpr double kGoogleSelectedBorder = 0.7;
constexpr double kInstalledBorder = 0.45;
constexpr double kGoogleRestBorder = 0.09;
constexpr double kGoogleDividerOpacity = 0.5;

using Tone = Styles::Tone;
// Widget property holding a Tone; applyPalette colours every descendant that carries it.
constexpr auto kCardToneProperty = "googleTone";

// Tags a widget with its tone so applyPalette can colour it now and again after each palette
// change.
template <typename T> T* cardToned(T* widget, Tone tone)
{
    widget->setProperty(kCardToneProperty, static_cast<int>(tone));
    // Item widgets sit on a scroll area's base background, whose foreground role would otherwise be Text.
    widget->setForegroundRole(QPalette::WindowText);
    return widget;
}

// A right-elided label in the given size, weight and tone, so a long name or info line ends in an
// ellipsis instead of widening the card.
QLabel* cardTextLabel(const QString& text, qreal size, QFont::Weight weight, Tone tone, QWidget* parent)
{
    auto* label = cardToned(new ElidedLabel(Qt::ElideRight, parent), tone);
    label->setFont(Styles::font(size, weight));
    label->setText(text);
    return label;
}

// A small fixed-size text button; TabFocus lets keyboard users reach it, while a mouse click does
// not move the focus to it.
QToolButton* miniButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(Styles::font(kMiniButtonTextSize));
    button->setFixedHeight(kMiniButtonHeight);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// Delegates to CardSample::fontSize, so Google samples follow that same size rule.
double GoogleFontCard::sampleSize(double previewSize)
{
    return CardSample::fontSize(previewSize);
}

// The frame is 1.9 sample sizes high, rounded up: a sample of 20 gives 38. Cards never go under
// kMinimumPreviewHeight; compact rows have no minimum.
int GoogleFontCard::previewFrameHeight(double previewSize, bool compact)
{
    const double frame = 1.9 * sampleSize(previewSize);
    return static_cast<int>(std::ceil(compact ? frame : std::max<double>(kMinimumPreviewHeight, frame)));
}

// Adds the same paddings, fixed line heights and spacings that buildCard and buildRow lay out, so
// the sum matches a built widget. In the card sum, the lone 1 is the divider row left between the
// preview and the info.
int GoogleFontCard::heightFor(double previewSize, bool compact)
{
    const int frame = previewFrameHeight(previewSize, compact);
    if (compact)
        return kRowPaddingV + kNameLineHeight + kRowColumnSpacing + frame + kRowPaddingV + 1;
    return kPreviewPaddingTop + frame + kPreviewPaddingBottom + 1 + kInfoPaddingV + kNameLineHeight + kInfoSpacing
        + kInfoLineHeight + kInfoSpacing + kActionHeight + kInfoPaddingV;
}

// When the Google installed set holds the family, the library's family of that name is that
// install, so nothing is returned; otherwise the result is the library's family of that name, if
// there is one.
std::optional<FontFamily> GoogleFontCard::existingElsewhere(
    const GoogleFontsState& google, const LibraryState& library, const GoogleFontFamily& family)
{
    if (google.googleInstalledFamilies().contains(Text::nfc(family.family)))
        return std::nullopt;
    return library.familyNamed(family.family);
}

// Checks run in order and the first match wins: an install in progress beats being installed; an
// installed family splits by the inactive set; then a same-named library family; else install.
// Example: a family being reinstalled while already in the installed set shows installing.
GoogleFontCard::Action GoogleFontCard::action(
    const GoogleFontsState& google, const LibraryState& library, const GoogleFontFamily& family)
{
    const QString key = Text::nfc(family.family);
    if (google.googleInstallProgress().contains(key))
        return Action::installing;
    if (google.googleInstalledFamilies().contains(key))
        return google.googleInactiveFamilies().contains(key) ? Action::inactive : Action::installed;
    if (library.familyNamed(family.family))
        return Action::inLibrary;
    return Action::install;
}

// "Voir" jumps to the library's family, so it is offered only when the library has one. That is
// always true for inLibrary, since action chose that state for this reason; installed or inactive
// families get it only if the library lists them.
bool GoogleFontCard::offersReveal(Action action, const LibraryState& library, const GoogleFontFamily& family)
{
    if (action == Action::inLibrary)
        return true;
    return (action == Action::installed || action == Action::inactive) && library.familyNamed(family.family);
}

// Items come in this order: the compare toggle, the cascade view, a separator, the Google Fonts
// page when the catalog has a URL, then for installed families the folder, a separator and
// removal. Example: with four names compared, "Comparer" is listed but disabled, while "Retirer de
// la comparaison" stays enabled.
QList<GoogleFontCard::MenuItem> GoogleFontCard::menuItems(
    const GoogleFontsState& google, const GoogleFontFamily& family)
{
    const QString key = Text::nfc(family.family);
    const QStringList& compared = google.googleCompare();
    const bool inComparison = std::any_of(
        compared.cbegin(), compared.cend(), [&](const QString& name) { return Text::canonicallyEqual(name, key); });
    QList<MenuItem> items;
    if (inComparison)
        items.append({ MenuCommand::toggleCompare, tr("Retirer de la comparaison"), true });
    else
        items.append({ MenuCommand::toggleCompare, tr("Comparer"), compared.size() < 4 });
    items.append({ MenuCommand::showWaterfall, tr("Voir en cascade"), true });
    items.append({ MenuCommand::separator, {}, true });
    if (GoogleFontsCatalog::specimenURL(family.family))
        items.append({ MenuCommand::openPage, tr("Ouvrir la page Google Fonts"), true });
    if (google.googleInstalledFamilies().contains(key)) {
        items.append({ MenuCommand::revealFolder, tr("Afficher le dossier dans le gestionnaire de fichiers"), true });
        items.append({ MenuCommand::separator, {}, true });
        // A removal racing the install's swap of the family folder would trash a half-built folder.
        items.append({ MenuCommand::remove, tr("Retirer"), !google.googleInstallProgress().contains(key) });
    }
    return items;
}

// Beside-state buttons exist only for an inactive family, and only for removal and the folder.
// Their enabled state is copied from the menu item with the same command, so each button agrees
// with the menu.
std::optional<GoogleFontCard::MenuItem> GoogleFontCard::besideState(
    Action action, const GoogleFontsState& google, const GoogleFontFamily& family, MenuCommand command)
{
    if (action != Action::inactive || (command != MenuCommand::remove && command != MenuCommand::revealFolder))
        return std::nullopt;
    const QList<MenuItem> items = menuItems(google, family);
    const auto item = std::find_if(
        items.cbegin(), items.cend(), [command](const MenuItem& offered) { return offered.command == command; });
    if (item == items.cend())
        return std::nullopt;
    return *item;
}

// Hides the button when besideState returns nothing; otherwise shows it with the menu item's
// enabled state.
void GoogleFontCard::followBesideState(QAbstractButton* button, MenuCommand command, Action action,
    const GoogleFontsState& google, const GoogleFontFamily& family)
{
    const std::optional<MenuItem> item = besideState(action, google, family, command);
    button->setVisible(item.has_value());
    if (item)
        button->setEnabled(item->enabled);
}

// Shared by the context menu and the state buttons. Each command reads the current state when it
// runs, so it acts on what holds at trigger time.
void GoogleFontCard::run(MenuCommand command, const GoogleParts& parts, const GoogleFontFamily& family)
{
    switch (command) {
    case MenuCommand::toggleCompare:
        parts.google.toggleGoogleCompare(family.family);
        break;
    case MenuCommand::showWaterfall:
        // Selects first, then switches the mode only when it differs, so nothing changes the mode
        // when the cascade is already shown.
        parts.google.setGoogleSelectedFamily(family.family);
        if (parts.browsing.viewMode() != Browsing::ViewMode::waterfall)
            parts.browsing.setViewMode(Browsing::ViewMode::waterfall);
        break;
    case MenuCommand::openPage:
        if (const std::optional<QUrl> page = GoogleFontsCatalog::specimenURL(family.family))
            parts.openWebPage(*page);
        break;
    case MenuCommand::revealFolder:
        if (const std::optional<QString> folder = GoogleFontsCatalog::familyFolder(family.family))
            parts.revealInFileManager(*folder);
        break;
    case MenuCommand::remove:
        // Checked again: the install may have started while the menu was open.
        if (!parts.google.googleInstallProgress().contains(Text::nfc(family.family)))
            parts.google.removeGoogleFamily(family);
        break;
    // Separators are never triggered; this case keeps the switch exhaustive.
    case MenuCommand::separator:
        break;
    }
}

// Example: four variants and designers ["A", "B"] give "<category> · 4 styles · A". Only the first
// designer is named, and none when the list is empty.
QString GoogleFontCard::cardInfo(const GoogleFontFamily& family)
{
    // Not localised, the same in both languages: "style" for one, "styles" for more.
    const qsizetype styles = family.variants.size();
    QString info = family.categoryLabel() + QStringLiteral(" · ") + QString::number(styles)
        + (styles == 1 ? QStringLiteral(" style") : QStringLiteral(" styles"));
    if (!family.designers.isEmpty())
        info += QStringLiteral(" · ") + family.designers.first();
    return info;
}

// The row's shorter info goes through tr's plural form, so the count's wording follows the
// language; %1 is the category.
QString GoogleFontCard::rowInfo(const GoogleFontFamily& family)
{
    return tr("%1 · %n styles", nullptr, static_cast<int>(family.variants.size())).arg(family.categoryLabel());
}

// The card or row layout is built once here; the family arrives later through setFamily.
GoogleFontCard::GoogleFontCard(const GoogleParts& parts, SampleRenderQueue& queue, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_queue(queue)
    , m_compact(compact)
{
    setObjectName(compact ? QStringLiteral("GoogleFontRow") : QStringLiteral("GoogleFontCard"));
    if (compact)
        buildRow();
    else
        buildCard();
    // Colours every toned child and draws the status symbols, now that they all exist.
    applyPalette();

    connect(&m_parts.google, &GoogleFontsState::googleSelectedFamilyChanged, this, &GoogleFontCard::redraw);
    connect(&m_parts.library, &LibraryState::familiesChanged, this, &GoogleFontCard::redraw);
    for (auto changed : { &Browsing::previewTextChanged, &Browsing::previewSizeChanged })
        connect(&m_parts.browsing, changed, this, &GoogleFontCard::redraw);
    for (auto changed :
        { &GoogleFontsState::googleInstalledFamiliesChanged, &GoogleFontsState::googleInactiveFamiliesChanged,
            &GoogleFontsState::googleInstallProgressChanged, &GoogleFontsState::googleInstallErrorsChanged })
        connect(&m_parts.google, changed, this, &GoogleFontCard::redraw);
    GooglePreviewStore& previews = m_parts.google.googlePreviews();
    for (auto changed : { &GooglePreviewStore::descriptorAdded, &GooglePreviewStore::previewFailed })
        connect(&previews, changed, this, [this](const QString& family) {
            if (m_family && family == m_key)
                updatePreview();
        });
    // A card on screen asks again as soon as its family may be tried again.
    connect(&previews, &GooglePreviewStore::retryDue, this, [this](const QString& family) {
        if (m_family && family == m_key) {
            m_parts.google.googlePreviews().request(*m_family);
            updatePreview();
        }
    });
}
// The preview in the middle of its area, with the note that stands in for it when it cannot come.
void GoogleFontCard::buildPreview(const QMargins& padding)
{
    // Stretches above and below keep the preview, or the failure note in its place, vertically
    // centred in the area.
    auto* previewLayout = new QVBoxLayout(m_previewArea);
    previewLayout->setContentsMargins(padding);
    previewLayout->setSpacing(2);
    m_preview = new GooglePreviewLabel(m_queue, m_previewArea);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setFollowsSampleHeight(true);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_failedNote = cardToned(new QLabel(tr("Aperçu indisponible"), m_previewArea), Tone::secondary);
    m_failedNote->setObjectName(QStringLiteral("previewFailed"));
    m_failedNote->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    // Stays hidden until updatePreview finds that the store has given up on the family.
    m_failedNote->hide();
    previewLayout->addStretch(1);
    previewLayout->addWidget(m_preview);
    previewLayout->addWidget(m_failedNote);
    previewLayout->addStretch(1);
}

GoogleFontCard::~GoogleFontCard() = default;

// Card layout: the preview area, a one-pixel gap that paintEvent fills with the divider, then the
// name line, the info line and the action area, at the fixed heights heightFor adds up.
void GoogleFontCard::buildCard()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_previewArea = new QWidget(this);
    m_previewArea->setObjectName(QStringLiteral("previewArea"));
    buildPreview(QMargins(kPreviewPaddingH, kPreviewPaddingTop, kPreviewPaddingH, kPreviewPaddingBottom));
    column->addWidget(m_previewArea);
    column->addSpacing(1); // the divider, painted by the card

    auto* info = new QWidget(this);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(kInfoPaddingH, kInfoPaddingV, kInfoPaddingH, kInfoPaddingV);
    infoLayout->setSpacing(kInfoSpacing);

    auto* nameLine = new QWidget(info);
    nameLine->setFixedHeight(kNameLineHeight);
    auto* nameLayout = new QHBoxLayout(nameLine);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(5);
    m_name = cardTextLabel(QString(), kCardNameSize, QFont::Medium, Tone::primary, nameLine);
    m_name->setObjectName(QStringLiteral("name"));
    // Shown only for variable families; updateActions sets its visibility.
    m_variableBadge = Badge::create(FamilyBadges::Kind::variable, nameLine);
    nameLayout->addWidget(m_name, 1);
    nameLayout->addSpacing(4);
    nameLayout->addWidget(m_variableBadge);
    infoLayout->addWidget(nameLine);

    m_info = cardTextLabel(QString(), kCardInfoSize, QFont::Normal, Tone::secondary, info);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setFixedHeight(kInfoLineHeight);
    infoLayout->addWidget(m_info);

    m_actionArea = buildActionArea(info);
    m_actionArea->setFixedHeight(kActionHeight);
    infoLayout->addWidget(m_actionArea);
    column->addWidget(info);
}

// Row layout: a left column with the name header above the preview, and the action area fixed on
// the right. Only rows create the "Installée" badge; updateActions and badgeTexts test that
// pointer before using it.
void GoogleFontCard::buildRow()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPaddingH, kRowPaddingV, kRowPaddingH, kRowPaddingV);
    row->setSpacing(kRowSpacing);

    auto* left = new QVBoxLayout;
    left->setSpacing(kRowColumnSpacing);
    auto* header = new QWidget(this);
    header->setFixedHeight(kNameLineHeight);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(6);
    m_name = cardTextLabel(QString(), kRowNameSize, QFont::Medium, Tone::secondary, header);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_info = cardTextLabel(QString(), kRowInfoSize, QFont::Normal, Tone::secondary, header);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_variableBadge = Badge::create(FamilyBadges::Kind::variable, header);
    m_installedBadge
        = new Badge({ kCardContext, QT_TRANSLATE_NOOP("GoogleFontCard", "Installée") }, Styles::green(), header);
    headerLayout->addWidget(m_name);
    headerLayout->addWidget(m_info);
    headerLayout->addWidget(m_variableBadge);
    headerLayout->addWidget(m_installedBadge);
    headerLayout->addStretch(1);
    left->addWidget(header);

    m_previewArea = new QWidget(this);
    m_previewArea->setObjectName(QStringLiteral("previewArea"));
    buildPreview(QMargins());
    left->addWidget(m_previewArea, 1);
    row->addLayout(left, 1);

    m_actionArea = buildActionArea(this);
    m_actionArea->setFixedWidth(kRowActionWidth);
    m_actionArea->setFixedHeight(kActionHeight);
    row->addWidget(m_actionArea, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// Every widget of every state is created here once, in left-to-right order; updateActions later
// only toggles visibility and the two spacers' stretch.
QWidget* GoogleFontCard::buildActionArea(QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("actionArea"));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_progress = new InstallProgressBar(area);
    m_progress->setObjectName(QStringLiteral("installProgress"));
    m_progress->setMaximumWidth(kProgressWidth);
    m_progressText = cardTextLabel(tr("Installation…"), Styles::kCaption2, QFont::Medium, Tone::secondary, area);
    m_progressText->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The minimum width comes from the QLabel base's size hint, which is the width of the whole
    // "Installation…" text, so the label beside the bar is not elided.
    m_progressText->setMinimumWidth(m_progressText->QLabel::sizeHint().width());
    m_cancel = miniButton(tr("Annuler"), area);
    m_cancel->setObjectName(QStringLiteral("cancelInstallButton"));
    // Cancels by the family name bound at click time.
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        if (m_family)
            m_parts.google.cancelGoogleInstall(m_family->family);
    });

    // A symbol and a text in one place, so the hover help covers both.
    auto status = [this, area](const char* symbol, const QString& text, Tone tone, qreal size) {
        auto* holder = new QWidget(area);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->setSpacing(4);
        auto* mark = cardToned(new QLabel(holder), tone);
        // The symbol name is stored on the mark so applyPalette can redraw it in its tone colour
        // after a palette change.
        mark->setProperty("statusSymbol", QString::fromLatin1(symbol));
        m_symbols.append(mark);
        auto* label = cardTextLabel(text, size, QFont::Normal, tone, holder);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        holderLayout->addWidget(mark);
        holderLayout->addWidget(label);
        return holder;
    };
    m_installed = status("checkmark.circle.fill", tr("Installée"), Tone::green, Styles::kCaption);
    m_installed->setObjectName(QStringLiteral("installedLabel"));
    // The library's word for files that stay in place without being active, with its empty mark.
    m_inactive = status(
        "circle", ActivationToggle::label(LibraryState::ActivationState::inactive), Tone::secondary, Styles::kCaption);
    m_inactive->setObjectName(QStringLiteral("inactiveLabel"));
    m_inLibrary = status("checkmark.circle", tr("Déjà sur cet ordinateur"), Tone::secondary, Styles::kCaption);
    m_inLibrary->setObjectName(QStringLiteral("inLibraryLabel"));
    HoverHelp::attach(m_inLibrary, { kCardContext, QT_TRANSLATE_NOOP("GoogleFontCard", "Déjà sur cet ordinateur") },
        { kCardContext,
            QT_TRANSLATE_NOOP("GoogleFontCard",
                "Cette famille existe déjà dans votre bibliothèque : l'installer créerait un doublon.") });

    m_reveal = miniButton(tr("Voir"), area);
    m_reveal->setObjectName(QStringLiteral("revealButton"));
    // Looks the family up in the library at click time and does nothing if it is no longer there.
    connect(m_reveal, &QToolButton::clicked, this, [this] {
        if (!m_family)
            return;
        if (std::optional<FontFamily> library = m_parts.library.familyNamed(m_family->family))
            m_parts.browsing.reveal(*library);
    });

    // An inactive family's way out of the install folder, in its menu's words; the folder's, too long for a card,
    // is its symbol's help (and its name for screen readers).
    m_remove = miniButton(tr("Retirer"), area);
    m_remove->setObjectName(QStringLiteral("removeButton"));
    m_folder = miniButton(tr("Afficher le dossier dans le gestionnaire de fichiers"), area);
    m_folder->setObjectName(QStringLiteral("folderButton"));
    m_folder->setToolButtonStyle(Qt::ToolButtonIconOnly);
    HoverHelp::attach(m_folder,
        { kCardContext, QT_TRANSLATE_NOOP("GoogleFontCard", "Afficher le dossier dans le gestionnaire de fichiers") });
    for (const auto& [button, command] : stateCommands()) {
        // The init-capture copies the structured binding's command into the lambda; each button
        // runs its command through run, as the menu does.
        connect(button, &QToolButton::clicked, this, [this, command = command] {
            if (m_family)
                run(command, m_parts, *m_family);
        });
    }

    m_install = new ProminentButton(tr("Installer"), area);
    m_install->setObjectName(QStringLiteral("installButton"));
    // Installs whichever family is bound when the click happens.
    connect(m_install, &QAbstractButton::clicked, this, [this] {
        if (m_family)
            m_parts.google.installGoogleFamily(*m_family);
    });
    // The install error, clamped to two lines; updateActions shows it only in the install state.
    m_error = cardToned(new ClampedText(QString(), 2, area), Tone::orange);
    m_error->setObjectName(QStringLiteral("installError"));
    m_error->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    m_error->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Zero-size spacers; updateActions switches their horizontal policy between Fixed and
    // Expanding to push items to one edge or the other.
    m_leadingSpace = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_middleSpace = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addSpacerItem(m_leadingSpace);
    layout->addWidget(m_progress);
    layout->addWidget(m_progressText);
    layout->addWidget(m_cancel);
    layout->addWidget(m_installed);
    layout->addWidget(m_inactive);
    layout->addWidget(m_inLibrary);
    layout->addWidget(m_install);
    layout->addWidget(m_error);
    layout->addSpacerItem(m_middleSpace);
    layout->addWidget(m_reveal);
    layout->addWidget(m_remove);
    layout->addWidget(m_folder);
    return area;
}

// The buttons that mirror menu commands beside an inactive status; used both to connect them and
// to update them together.
QList<std::pair<QToolButton*, GoogleFontCard::MenuCommand>> GoogleFontCard::stateCommands() const
{
    return { { m_remove, MenuCommand::remove }, { m_folder, MenuCommand::revealFolder } };
}

// The preview is cleared only when the key changes, so rebinding the same family keeps its drawn
// sample; the store is asked for the font on every bind.
void GoogleFontCard::setFamily(const GoogleFontFamily& family)
{
    const QString key = Text::nfc(family.family);
    if (key != m_key) {
        m_preview->clearContent();
        m_key = key;
    }
    m_family = family;
    m_name->setText(family.shownName());
    m_info->setText(m_compact ? rowInfo(family) : cardInfo(family));
    m_parts.google.googlePreviews().request(family);
    redraw();
}

// Unbinding also drops any half-made click and any hover state, so the next family starts plain.
void GoogleFontCard::clearFamily()
{
    m_family.reset();
    m_key.clear();
    m_click.reset();
    m_preview->clearContent();
    setHovering(false);
}

// The store's selection is compared canonically with this card's composed key.
bool GoogleFontCard::isSelected() const
{
    const std::optional<QString>& selected = m_parts.google.googleSelectedFamily();
    return m_family && selected && Text::canonicallyEqual(*selected, m_key);
}

// Installed and active: an inactive family gets neither the installed badge nor the green border.
bool GoogleFontCard::isInstalled() const
{
    return m_family && m_parts.google.googleInstalledFamilies().contains(m_key)
        && !m_parts.google.googleInactiveFamilies().contains(m_key);
}

bool GoogleFontCard::showsPreviewFailure() const
{
    return !m_failedNote->isHidden();
}

// Texts of the visible badges, the variable badge first.
QStringList GoogleFontCard::badgeTexts() const
{
    QStringList texts;
    for (QWidget* badge : { m_variableBadge, m_installedBadge }) {
        if (badge && !badge->isHidden())
            texts.append(static_cast<Badge*>(badge)->text());
    }
    return texts;
}

// Nothing is updated while the card is unbound.
void GoogleFontCard::redraw()
{
    if (!m_family)
        return;
    updateActions();
    updatePreview();
    update();
}

void GoogleFontCard::updateActions()
{
    m_action = action(m_parts.google, m_parts.library, *m_family);
    m_variableBadge->setVisible(m_family->isVariable);
    if (m_installedBadge)
        m_installedBadge->setVisible(isInstalled());

    const bool installing = m_action == Action::installing;
    m_progress->setVisible(installing);
    m_progressText->setVisible(installing);
    m_cancel->setVisible(installing);
    if (installing) {
        // The bar shows the progress map's value for this family's key.
        m_progress->setFraction(m_parts.google.googleInstallProgress().value(m_key));
    }
    m_installed->setVisible(m_action == Action::installed);
    m_inactive->setVisible(m_action == Action::inactive);
    m_inLibrary->setVisible(m_action == Action::inLibrary);
    m_reveal->setVisible(offersReveal(m_action, m_parts.library, *m_family));
    for (const auto& [button, command] : stateCommands())
        followBesideState(button, command, m_action, m_parts.google, *m_family);
    m_install->setVisible(m_action == Action::install);
    // The error is shown only while "Installer" is offered; in any other state a stored error
    // stays hidden.
    const QString error = m_action == Action::install ? m_parts.google.googleInstallErrors().value(m_key) : QString();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());

    // A status stands at the leading edge with its "Voir" at the trailing one; in a row, a progress bar
    // or a lone "Installer" stands at the trailing edge.
    const bool status = m_action == Action::installed || m_action == Action::inactive || m_action == Action::inLibrary;
    // Example: a row offering "Installer" without an error has trailing true, so the leading
    // spacer expands and the button sits at the right edge. A status (installed, inactive, in
    // library), or any card, expands the middle spacer instead, which pushes "Voir" and the state
    // buttons to the right.
    const bool trailing = m_compact && !status && error.isEmpty();
    m_leadingSpace->changeSize(0, 0, trailing ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_middleSpace->changeSize(
        0, 0, status || !m_compact ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize does not relayout by itself; invalidating the layout makes the new stretch take
    // effect.
    m_actionArea->layout()->invalidate();
}

// Two cases: the store holds the family's preview font, or it does not yet hold it (or has given
// up on it).
void GoogleFontCard::updatePreview()
{
    if (!m_family)
        return;
    const double previewSize = m_parts.browsing.previewSize();
    const double size = sampleSize(previewSize);
    GooglePreviewLabel::Content content;
    content.key = m_key;
    bool failed = false;
    if (const std::optional<MemoryFont> font = m_parts.google.googlePreviews().descriptor(m_key)) {
        // At most three lines in the frame, measured in the preview font; the text shrinks down to 0.4 of
        // its size, words whole, before it is cut.
        content.font = *font;
        content.text = GoogleSample::text(m_parts.browsing.previewText(), *m_family);
        content.pixelSize = size;
        content.maxLines = kMaximumLines;
        content.maxHeight = previewFrameHeight(previewSize, m_compact);
        content.minScale = kMinimumScale;
    } else {
        // Without a font, the label shows the family's name at three quarters of the sample size
        // on one line, e.g. 18 pixels for a 24-pixel sample. The text is faint while the font
        // loads, and secondary with the note once the store reports failure.
        failed = m_parts.google.googlePreviews().hasFailed(m_key);
        content.text = m_family->shownName();
        content.pixelSize = 0.75 * size;
        content.maxLines = 1;
        content.fallbackTone
            = failed ? GooglePreviewLabel::FallbackTone::secondary : GooglePreviewLabel::FallbackTone::faint;
    }
    m_preview->setContent(content);
    m_failedNote->setVisible(failed);
}

// Repaints only on a real change, so repeated enter or leave events cost nothing.
void GoogleFontCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    redraw();
    update();
}

void GoogleFontCard::applyPalette()
{
    // Walks every descendant, because toned labels sit inside the status holders and the action
    // area.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QVariant tone = widget->property(kCardToneProperty);
        if (!tone.isValid())
            continue;
        Styles::setTextColour(widget, Styles::toneColour(static_cast<Tone>(tone.toInt()), this->palette()));
    }
    for (QLabel* mark : std::as_const(m_symbols)) {
        Symbols::setSymbol(mark, mark->property("statusSymbol").toString(), kStatusSymbolSize,
            Styles::toneColour(static_cast<Tone>(mark->property(kCardToneProperty).toInt()), palette()));
    }
    // The folder button's icon follows the palette as well.
    Symbols::setSymbol(m_folder, QStringLiteral("folder"), kStatusSymbolSize, Styles::secondaryLabel(palette()));
}

void GoogleFontCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor accent = Styles::accent(palette());
    const bool selected = isSelected();
    // A row paints no border or divider: only the selection or hover fill over its whole rect.
    if (m_compact) {
        if (selected)
            painter.fillRect(rect(), Styles::withAlpha(accent, kGoogleSelectedFill));
        else if (m_hovering)
            painter.fillRect(rect(), Styles::withAlpha(text, kGoogleHoverFill));
        return;
    }

    // Selection uses the accent colour for the fill and a thicker 1.5 border. Otherwise, hover
    // raises the fill, and an installed, active family gets a green border.
    const QColor fill = selected ? Styles::withAlpha(accent, kGoogleSelectedFill)
                                 : Styles::withAlpha(text, m_hovering ? kGoogleHoverFill : kGoogleRestFill);
    QColor border = Styles::withAlpha(text, kGoogleRestBorder);
    double lineWidth = 1;
    if (selected) {
        border = Styles::withAlpha(accent, kGoogleSelectedBorder);
        lineWidth = 1.5;
    } else if (isInstalled()) {
        border = Styles::withAlpha(Styles::green(), kInstalledBorder);
    }
    QColor divider = Styles::separator(palette());
    divider.setAlphaF(divider.alphaF() * kGoogleDividerOpacity);
    // The gap row right under the preview area; geometry().bottom() is the area's last pixel row.
    const int dividerY = m_previewArea->geometry().bottom() + 1;
    const qreal ratio = devicePixelRatioF();

    // Every card of the grid has the same size, so the antialiased shape is drawn once per look and
    // reused: rasterising the rounded shapes for each card would cost more than the rest of a frame.
    const QString key
        = QStringLiteral("GoogleFontCard:%1x%2@%3:%4:%5:%6:%7:%8")
              .arg(QString::number(width()), QString::number(height()), QString::number(ratio),
                  QString::number(fill.rgba(), 16), QString::number(border.rgba(), 16), QString::number(lineWidth),
                  QString::number(divider.rgba(), 16), QString::number(dividerY));
    // The key holds every value that changes the pixels (size, pixel ratio, colours, line width,
    // divider row), so cards with the same look share one pixmap.
    QPixmap chrome;
    if (!QPixmapCache::find(key, &chrome)) {
        // Sized in device pixels with the ratio set, so the pixmap draws sharp at its logical
        // size.
        chrome = QPixmap(size() * ratio);
        chrome.setDevicePixelRatio(ratio);
        chrome.fill(Qt::transparent);
        QPainter shapes(&chrome);
        shapes.setRenderHint(QPainter::Antialiasing);
        const QRectF outer(rect());
        QPainterPath shape;
        shape.addRoundedRect(outer, kCornerRadius, kCornerRadius);
        // Clipping to the rounded shape keeps the divider line inside the rounded corners.
        shapes.setClipPath(shape);
        shapes.fillPath(shape, fill);
        shapes.fillRect(QRectF(0, dividerY, width(), 1), divider);
        // Stroked inside the card's edge: the border takes no room outside it.
        const QRectF inner = outer.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        QPainterPath edge;
        // Example: a 1.5 line insets the rect by 0.75 on each side and shrinks the corner radius
        // by 0.75, so the stroke's outer edge meets the card's rounded edge.
        edge.addRoundedRect(inner, kCornerRadius - lineWidth / 2, kCornerRadius - lineWidth / 2);
        shapes.setPen(QPen(border, lineWidth));
        shapes.setBrush(Qt::NoBrush);
        shapes.drawPath(edge);
        shapes.end();
        QPixmapCache::insert(key, chrome);
    }
    painter.drawPixmap(0, 0, chrome);
}

// A card's preview area is pinned to the paddings plus the frame height at the current preview
// size; rows size their preview through the layout instead.
void GoogleFontCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_compact)
        m_previewArea->setFixedHeight(
            kPreviewPaddingTop + previewFrameHeight(m_parts.browsing.previewSize(), false) + kPreviewPaddingBottom);
}

void GoogleFontCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void GoogleFontCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void GoogleFontCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

// The click tracker records the press; a selection happens only if the release completes the
// click.
void GoogleFontCard::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event, rect());
}

void GoogleFontCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Selects the family on a completed click inside the card, and only while a family is bound.
    if (m_click.release(event, rect()) && m_family)
        m_parts.google.setGoogleSelectedFamily(m_family->family);
}

void GoogleFontCard::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event stops it from also reaching the parent.
    event->accept();
    popupMenu(event->globalPos());
}

// Returns the open menu, or null when no family is bound.
QMenu* GoogleFontCard::popupMenu(const QPoint& globalPosition)
{
    if (!m_family)
        return nullptr;
    // One menu per card: an earlier menu still open is closed first, and it deletes itself on
    // close.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("GoogleFamilyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The card may be bound to another family while the menu is open: the items keep theirs.
    const GoogleFontFamily family = *m_family;
    for (const MenuItem& item : menuItems(m_parts.google, family)) {
        if (item.command == MenuCommand::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setEnabled(item.enabled);
        // Each action carries its command as int data; removal is also marked destructive.
        action->setData(static_cast<int>(item.command));
        if (item.command == MenuCommand::remove)
            action->setProperty("destructive", true);
        const MenuCommand command = item.command;
        // The lambda captures the family copy and the command by value, so the chosen action runs
        // on the family the menu was opened for.
        connect(action, &QAction::triggered, menu, [parts = m_parts, family, command] { run(command, parts, family); });
    }
    m_menu = menu;
    menu->popup(globalPosition);
    return menu;
}
