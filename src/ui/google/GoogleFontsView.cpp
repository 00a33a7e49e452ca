/*
 * Browses the Google Fonts catalogue. A header holds the counts, a refresh button, the search
 * field, the category and sort menus and an installed-only box. Under it, a stacked layout shows
 * the loading page, the error page, the no-match page, or one of the grid, list, waterfall and
 * comparison views. Every change to the pane's criteria, or to the state's catalogue, error,
 * loading flag or installed families, or to the view mode, goes into refresh(). refresh() filters
 * the catalogue into m_shown, feeds the shared model, publishes the names for the arrow keys,
 * clears a selection the filter hides, updates the header and picks the page. A show that is not
 * spontaneous sets m_onScreen, which gates publishing, focus requests and selection dropping, and
 * starts a catalogue load. A hide clears m_onScreen and bumps a generation counter so that the
 * pending load is ignored.
 */
#include "ui/google/GoogleFontsView.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/google/GoogleCompare.h"
#include "ui/google/GoogleFamiliesModel.h"
#include "ui/google/GoogleFontCard.h"
#include "ui/google/GoogleRowDelegate.h"
#include "ui/google/GoogleWaterfall.h"
#include "ui/panes/FamilyCardDelegate.h"
#include "ui/panes/PaneDivider.h"
#include "ui/panes/PaneFrame.h"
#include "ui/panes/PaneViews.h"
#include "ui/panes/Panes.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Pixel sizes for the symbols, the search field's inner padding and corner radius, the header's
// small busy bar, and the wider busy bar on the loading page.
constexpr int kRefreshSymbolSize = 14;
constexpr int kSearchSymbolSize = 12;
constexpr int kSearchPaddingH = 8;
constexpr int kSearchPaddingV = 5;
constexpr qreal kSearchRadius = 6;
constexpr int kSmallIndicatorWidth = 60;
constexpr int kSmallIndicatorHeight = 6;
constexpr int kLoadingIndicatorWidth = 160;

// The search field's rounded, faintly filled background.
class SearchBox final : public QWidget {
public:
    explicit SearchBox(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    // The inner QLineEdit gets a transparent Base colour in buildHeader, so this fill is what
    // shows behind the text.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Styles::quaternaryFill(palette());
        // Halves whatever alpha the palette's fill already has: an alpha of 0.2 paints at 0.1.
        fill.setAlphaF(fill.alphaF() * 0.5);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kSearchRadius, kSearchRadius);
        painter.fillPath(shape, fill);
    }
};

} // namespace

// The order of the tests matters: an empty catalogue also gives an empty filtered list, so it must
// be tested before shownEmpty. Worked cases: catalogEmpty, hasError and not loading gives
// unavailable; the same while loading gives loading; a filled catalogue with nothing shown gives
// noMatch whatever the mode; otherwise the frame maps the view mode to grid, list, waterfall or
// compare.
GoogleFontsView::Content GoogleFontsView::contentFor(
    bool catalogEmpty, bool hasError, bool loading, bool shownEmpty, Browsing::ViewMode mode)
{
    // A retry keeps the last error until it ends: while it runs, the pane says that it loads.
    if (catalogEmpty)
        return hasError && !loading ? Content::unavailable : Content::loading;
    if (shownEmpty)
        return Content::noMatch;
    return PaneFrame::contentFor<Content>(mode);
}

// Casting infinity or NaN to int is undefined, so any non-finite size takes the floor of 250
// straight away. Examples: 30 gives 180, which rises to 250; 48.5 gives 291; 50.1 gives 300.6,
// which ceil makes 301.
int GoogleFontsView::minimumColumnWidth(double previewSize)
{
    if (!std::isfinite(previewSize))
        return 250;
    return static_cast<int>(std::ceil(std::max(previewSize * 6, 250.0)));
}

// The factory copies parts into each pane but captures the renderer by reference. That is why the
// renderer has to outlive every pane this slot creates.
PaneSlot::Pane GoogleFontsView::pane(const GoogleParts& parts, FaceRenderer& renderer)
{
    return { SidebarSelection::Kind::googleFonts, QStringLiteral("GoogleFontsSlot"), PaneSlot::Lifetime::perVisit,
        [parts, &renderer](QWidget* parent) { return new GoogleFontsView(parts, renderer, parent); } };
}

// Returns null when there is no Google Fonts slot. qobject_cast also yields null when the slot's
// widget is not a GoogleFontsView.
GoogleFontsView* GoogleFontsView::in(const Panes& panes)
{
    const PaneSlot* slot = panes.slot(SidebarSelection::Kind::googleFonts);
    return slot ? qobject_cast<GoogleFontsView*>(slot->paneWidget()) : nullptr;
}

// Both queues draw with the same renderer. They are created in the initialiser list because
// buildContent hands references to them to the grid and list delegates.
GoogleFontsView::GoogleFontsView(const GoogleParts& parts, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_renderer(renderer)
    , m_gridQueue(std::make_unique<SampleRenderQueue>(renderer))
    , m_listQueue(std::make_unique<SampleRenderQueue>(renderer))
{
    setObjectName(QStringLiteral("GoogleFontsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new PaneDivider(this));
    auto* contents = new QWidget(this);
    buildContent(contents);
    column->addWidget(contents, 1);
    // This runs only after every label exists; before that, drawColours returns early on its
    // m_listNote guard.
    drawColours();

    // Each of these signals changes something refresh reads: the view mode picks the page, and the
    // catalogue, error and installed families feed the filter, the header and the error text.
    connect(&m_parts.browsing, &Browsing::effectiveViewModeChanged, this, &GoogleFontsView::refresh);
    for (auto changed : { &GoogleFontsState::googleCatalogChanged, &GoogleFontsState::googleCatalogErrorChanged,
             &GoogleFontsState::googleInstalledFamiliesChanged })
        connect(&m_parts.google, changed, this, &GoogleFontsView::refresh);
    // The loading flag drives the header's busy bar, the refresh and retry buttons, and the choice
    // between the loading and error pages.
    connect(&m_parts.google, &GoogleFontsState::googleCatalogLoadingChanged, this, &GoogleFontsView::refresh);
    // The pane refreshes as the state changes: the keyboard has nothing pending to wait for.
    m_frame = new PaneFrame(
        m_parts.browsing, m_grid, m_list, m_waterfall, m_compare, &GoogleFontsView::minimumColumnWidth, [] {}, this);
    // A focus request is taken at once if the pane is on screen. A selection change is checked
    // against the families currently shown.
    connect(&m_parts.google, &GoogleFontsState::googleFocusFamilyChanged, this, &GoogleFontsView::takeFocusRequest);
    connect(
        &m_parts.google, &GoogleFontsState::googleSelectedFamilyChanged, this, &GoogleFontsView::dropHiddenSelection);
    // The first refresh can only run here, because showContent asks m_frame for the view. It fills
    // the model and picks the page before the pane is first shown.
    refresh();
}

GoogleFontsView::~GoogleFontsView()
{
    // The item widgets use the queues, which are members: they go first. Hidden first, so that removing
    // the shown view does not bring another one on screen on the way out.
    hide();
    // Members are destroyed after this body but before QWidget's destructor deletes the remaining
    // children. Without these deletes, the grid and list would outlive the queues their delegates
    // hold references to.
    delete m_grid;
    m_grid = nullptr;
    delete m_list;
    m_list = nullptr;
}

// Builds two rows. The first holds the title, the counts, a stretch, the busy bar and the refresh
// button. The second holds the search box, both menus and the installed-only box.
QWidget* GoogleFontsView::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("GoogleFontsHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    rows->setSpacing(kHeaderSpacing);

    auto* first = new QHBoxLayout;
    m_title = new QLabel(QStringLiteral("Google Fonts"), header);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(Styles::font(Styles::kTitle2, QFont::DemiBold));
    m_counts = new QLabel(header);
    m_counts->setObjectName(QStringLiteral("counts"));
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(Styles::font(Styles::kCallout));
    m_loadingIndicator = new QProgressBar(header);
    m_loadingIndicator->setObjectName(QStringLiteral("loadingIndicator"));
    // A range of 0 to 0 makes QProgressBar show an indeterminate busy animation instead of a
    // fraction.
    m_loadingIndicator->setRange(0, 0);
    m_loadingIndicator->setTextVisible(false);
    m_loadingIndicator->setFixedSize(kSmallIndicatorWidth, kSmallIndicatorHeight);
    m_refresh = new QToolButton(header);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setAutoRaise(true);
    // With TabFocus the button is reachable from the keyboard but does not take focus when
    // clicked.
    m_refresh->setFocusPolicy(Qt::TabFocus);
    HoverHelp::attach(m_refresh, { "GoogleFontsView", QT_TRANSLATE_NOOP("GoogleFontsView", "Rafraîchir le catalogue") },
        { "GoogleFontsView",
            QT_TRANSLATE_NOOP("GoogleFontsView", "Recharge la liste des familles depuis Google Fonts.") });
    // Passes true, unlike the load started on each show in loadWhileShown, which passes false.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_parts.google.loadGoogleCatalog(true); });
    first->addWidget(m_title, 0, Qt::AlignBaseline);
    first->addWidget(m_counts, 0, Qt::AlignBaseline);
    first->addStretch(1);
    first->addWidget(m_loadingIndicator, 0, Qt::AlignVCenter);
    first->addWidget(m_refresh, 0, Qt::AlignVCenter);
    rows->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(kHeaderSpacing);
    m_searchBox = new SearchBox(header);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setMaximumWidth(kSearchMaximumWidth);
    m_searchBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* searchLayout = new QHBoxLayout(m_searchBox);
    searchLayout->setContentsMargins(kSearchPaddingH, kSearchPaddingV, kSearchPaddingH, kSearchPaddingV);
    searchLayout->setSpacing(5);
    m_searchSymbol = new QLabel(m_searchBox);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(tr("Rechercher une famille ou un designer"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A transparent Base lets the SearchBox's rounded fill show through the frameless field.
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    searchLayout->addWidget(m_searchSymbol);
    searchLayout->addWidget(m_search, 1);
    // m_criteria.query is the copy the filter reads. When the criteria already hold this text, the
    // refresh is skipped.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == m_criteria.query)
            return;
        m_criteria.query = text;
        refresh();
    });

    m_categoryMenu = new QComboBox(header);
    m_categoryMenu->setObjectName(QStringLiteral("categoryMenu"));
    m_categoryMenu->setAccessibleName(tr("Catégorie"));
    m_categoryMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each item's data is the raw category and its text is the label. Items are added in the same
    // order as categories(), which setCategory relies on when it turns indexOf into a menu index.
    for (const QString& category : GoogleFilter::categories())
        m_categoryMenu->addItem(GoogleFilter::categoryLabel(category), category);
    // This is connected after the items are added, so filling the menu does not call setCategory.
    // When setCategory sets the index itself, its equality test stops the re-entry.
    connect(m_categoryMenu, &QComboBox::currentIndexChanged, this,
        [this](int index) { setCategory(m_categoryMenu->itemData(index).toString()); });

    m_sortMenu = new QComboBox(header);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setAccessibleName(tr("Tri"));
    m_sortMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const Sort sort : GoogleFilter::allSorts())
        m_sortMenu->addItem(GoogleFilter::label(sort), GoogleFilter::rawValue(sort));
    // An item whose data does not parse back into a sort is ignored.
    connect(m_sortMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::optional<Sort> sort = GoogleFilter::sortFromRawValue(m_sortMenu->itemData(index).toString()))
            setSort(*sort);
    });

    m_installedBox = new QCheckBox(tr("Installées"), header);
    m_installedBox->setObjectName(QStringLiteral("installedBox"));
    // setOnlyInstalled calls setChecked with the same value, which emits nothing further because
    // the state is unchanged.
    connect(m_installedBox, &QCheckBox::toggled, this, &GoogleFontsView::setOnlyInstalled);

    // The field takes the room first, up to its maximum; what is left goes after the box.
    second->addWidget(m_searchBox, 100);
    second->addWidget(m_categoryMenu);
    second->addWidget(m_sortMenu);
    second->addWidget(m_installedBox);
    second->addStretch(1);
    rows->addLayout(second);
    return header;
}

// Builds all seven pages up front and starts on the loading page. The grid and list share one
// model but each has its own delegate, render queue and licence footer.
void GoogleFontsView::buildContent(QWidget* parent)
{
    m_contents = new QStackedLayout(parent);
    m_contents->setContentsMargins(0, 0, 0, 0);

    m_unavailable
        = new ContentUnavailableView(QStringLiteral("wifi.exclamationmark"), tr("Catalogue indisponible"), parent);
    m_unavailable->setObjectName(QStringLiteral("CatalogUnavailable"));
    m_retry = m_unavailable->addAction(tr("Réessayer"));
    m_retry->setObjectName(QStringLiteral("RetryButton"));
    // Like the header button, this forces a reload; refreshHeader disables it while a load runs.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_parts.google.loadGoogleCatalog(true); });

    m_loading = new QWidget(parent);
    m_loading->setObjectName(QStringLiteral("CatalogLoading"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch(1);
    auto* spinner = new QProgressBar(m_loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(kLoadingIndicatorWidth, kSmallIndicatorHeight);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    m_loadingText = new QLabel(tr("Chargement du catalogue Google Fonts…"), m_loading);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    m_loadingText->setFont(Styles::font(Styles::kCallout));
    loadingLayout->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    m_noMatch = new ContentUnavailableView(QStringLiteral("magnifyingglass"), tr("Aucune famille"), parent);
    m_noMatch->setObjectName(QStringLiteral("NoFamily"));
    m_noMatch->setDescription(tr("Aucune famille ne correspond à ces critères."));

    // refresh replaces the model's families. KeyRole gives each item the key by which itemWidget
    // later finds its card or row.
    m_model = new GoogleFamiliesModel(this);
    m_grid = PaneViews::makeGrid(parent, QStringLiteral("GoogleGrid"), GoogleFamiliesModel::KeyRole);
    m_grid->setDelegate(std::make_unique<FamilyCardDelegate<GoogleFontCard, GoogleFamiliesModel, GoogleParts>>(
        m_parts, *m_model, *m_gridQueue, *m_grid));
    m_gridNote = makeLicenseNote();
    m_grid->setFooter(m_gridNote);
    m_grid->setModel(m_model);

    m_list = PaneViews::makeList(parent, QStringLiteral("GoogleList"), GoogleFamiliesModel::KeyRole);
    m_list->setDelegate(std::make_unique<GoogleRowDelegate>(m_parts, *m_model, *m_listQueue, *m_list));
    m_listNote = makeLicenseNote();
    m_list->setFooter(m_listNote);
    m_list->setModel(m_model);

    m_waterfall = new GoogleWaterfall(m_parts.google, m_parts.browsing, m_renderer, parent);
    m_compare = new GoogleCompare(m_parts.google, m_parts.browsing, m_renderer, parent);

    // The order of pages is free, because showContent and the initial page are chosen by widget,
    // not by index.
    for (QWidget* widget : { static_cast<QWidget*>(m_unavailable), m_loading, static_cast<QWidget*>(m_noMatch),
             static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_waterfall),
             static_cast<QWidget*>(m_compare) })
        m_contents->addWidget(widget);
    m_contents->setCurrentWidget(m_loading);

    // Each view tells its queue which families an item renders. A grid item is itself the card; a
    // list row reaches its card through rowOf.
    PaneViews::feedQueue(
        *m_grid, *m_gridQueue, [](QWidget* item) { return QStringList { static_cast<GoogleFontCard*>(item)->key() }; });
    PaneViews::feedQueue(
        *m_list, *m_listQueue, [](QWidget* item) { return QStringList { GoogleRowDelegate::rowOf(item)->key() }; });
}

// Under the families of the grid and of the list, scrolled with them: each view has its own.
QLabel* GoogleFontsView::makeLicenseNote()
{
    // A separate note is made for each view because each footer scrolls with its own view.
    auto* note = new QLabel(tr("Polices open source (SIL Open Font License, Apache ou Ubuntu Font License) : usage "
                               "commercial autorisé. La licence est copiée avec chaque famille installée."));
    note->setObjectName(QStringLiteral("licenseNote"));
    note->setWordWrap(true);
    note->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    note->setContentsMargins(kNotePadding, 0, kNotePadding, kNotePadding);
    // It sits on the scroll area's base background, whose foreground role would otherwise be Text.
    note->setForegroundRole(QPalette::WindowText);
    return note;
}

// Every content other than list, including waterfall and compare, answers with the grid.
VirtualItemView* GoogleFontsView::itemView() const
{
    return m_content == Content::list ? m_list : m_grid;
}

// The name is normalised to NFC before the lookup, so a decomposed spelling of an accented name
// still finds its item. The answer is null when the family has no item realised near the viewport.
GoogleFontCard* GoogleFontsView::itemCard(const QString& family) const
{
    const QString key = Text::nfc(family);
    if (m_content == Content::list) {
        QWidget* item = m_list->itemWidget(key);
        return item ? GoogleRowDelegate::rowOf(item) : nullptr;
    }
    // The static cast relies on grid items being GoogleFontCard widgets, as the grid's feedQueue
    // lambda also assumes.
    return static_cast<GoogleFontCard*>(m_grid->itemWidget(key));
}

QLabel* GoogleFontsView::licenseNote() const
{
    return m_content == Content::list ? m_listNote : m_gridNote;
}

QString GoogleFontsView::query() const
{
    return m_criteria.query;
}

void GoogleFontsView::setQuery(const QString& query)
{
    // The field tells the pane through its own signal, as typing does.
    m_search->setText(query);
}

// A category that is not in categories(), or the one already set, is ignored. The criteria are
// updated before the menu, so the menu's own signal re-enters here and returns early.
void GoogleFontsView::setCategory(const QString& category)
{
    const qsizetype index = GoogleFilter::categories().indexOf(category);
    if (index < 0 || category == m_criteria.category)
        return;
    m_criteria.category = category;
    m_categoryMenu->setCurrentIndex(static_cast<int>(index));
    refresh();
}

// As with the category, the criteria change first so that the sort menu's signal finds nothing to
// do.
void GoogleFontsView::setSort(Sort sort)
{
    if (sort == m_criteria.sort)
        return;
    m_criteria.sort = sort;
    m_sortMenu->setCurrentIndex(static_cast<int>(GoogleFilter::allSorts().indexOf(sort)));
    refresh();
}

// setChecked re-emits toggled only when the box's state differs; when it does, the re-entered call
// returns early because the criteria already match.
void GoogleFontsView::setOnlyInstalled(bool only)
{
    if (only == m_criteria.onlyInstalled)
        return;
    m_criteria.onlyInstalled = only;
    m_installedBox->setChecked(only);
    refresh();
}

// The order matters. The filter runs over the whole catalogue first; the model, the published
// names and the selection check all read the new m_shown. The header and page come last.
void GoogleFontsView::refresh()
{
    m_shown = GoogleFilter::shown(m_parts.google.googleCatalog(), m_criteria, m_parts.google.googleInstalledFamilies());
    m_model->setFamilies(m_shown);
    publish(false);
    dropHiddenSelection();
    refreshHeader();
    // With no error the description becomes empty, so a stale message does not linger behind a
    // later error page.
    m_unavailable->setDescription(m_parts.google.googleCatalogError().value_or(QString()));
    showContent(contentFor(m_parts.google.googleCatalog().isEmpty(), m_parts.google.googleCatalogError().has_value(),
        m_parts.google.googleCatalogLoading(), m_shown.isEmpty(), m_parts.browsing.effectiveViewMode()));
}

void GoogleFontsView::refreshHeader()
{
    const QList<GoogleFontFamily>& catalog = m_parts.google.googleCatalog();
    m_counts->setVisible(!catalog.isEmpty());
    // The counts cover the whole catalogue and the installed set, not the filtered list. With 1500
    // families and 3 installed this reads "1500 familles · 3 installées", and %n picks the plural
    // form.
    m_counts->setText(tr("%1 · %2").arg(tr("%n familles", nullptr, static_cast<int>(catalog.size())),
        tr("%n installées", nullptr, static_cast<int>(m_parts.google.googleInstalledFamilies().size()))));
    const bool loading = m_parts.google.googleCatalogLoading();
    m_loadingIndicator->setVisible(loading);
    // Both reload buttons stay disabled while a load runs, so no second forced load can start
    // until it ends.
    m_refresh->setEnabled(!loading);
    m_retry->setEnabled(!loading);
}

// m_content is set first because itemView, itemCard and licenseNote read it.
void GoogleFontsView::showContent(Content content)
{
    m_content = content;
    // The frame's widget is kept for the four family views; the three state pages replace it.
    QWidget* view = m_frame->show(PaneFrame::viewOf(content));
    switch (content) {
    case Content::unavailable:
        view = m_unavailable;
        break;
    case Content::loading:
        view = m_loading;
        break;
    case Content::noMatch:
        view = m_noMatch;
        break;
    case Content::compare:
        // The comparison and the waterfall receive the shown families on every refresh. The grid
        // and list read the model, which refresh has already fed.
        m_compare->setFamilies(m_shown);
        break;
    case Content::waterfall:
        m_waterfall->setFamilies(m_shown);
        break;
    case Content::grid:
    case Content::list:
        break;
    }
    m_contents->setCurrentWidget(view);
}

// Nothing is published while the pane is off screen.
void GoogleFontsView::publish(bool force)
{
    if (!m_onScreen)
        return;
    const QStringList& names = m_model->keys();
    // m_published starts empty, so the first publish always goes through. After that, names are
    // compared in order, so a re-sort republishes even when the set is unchanged.
    if (!force && m_published == names)
        return;
    m_published = names;
    // The comparison is on names, but what is published is the families themselves.
    m_parts.google.setGoogleArrowFamilies(m_shown);
}

// Spontaneous show events, which come from the window system, are ignored; only Qt's own showing
// of the pane counts.
void GoogleFontsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // m_onScreen is set first, because publish, takeFocusRequest and dropHiddenSelection all
    // return early without it.
    m_onScreen = true;
    publish(true);
    loadWhileShown();
    takeFocusRequest();
    dropHiddenSelection();
}

void GoogleFontsView::takeFocusRequest()
{
    // Taken at once while on screen too: the identify sheet opens its match over a pane already showing.
    const std::optional<QString> focus = m_parts.google.googleFocusFamily();
    if (!m_onScreen || !focus)
        return;
    // The request is cleared before it is applied. The change signal re-enters this method, which
    // then finds no focus and returns instead of applying the request twice.
    m_parts.google.setGoogleFocusFamily(std::nullopt);
    // The family asked for shows whatever the pane's menus said.
    setCategory(GoogleFilter::allCategories());
    // The sort is left alone because it only orders the families. setQuery goes through the
    // field's textChanged and so ends in a refresh.
    setOnlyInstalled(false);
    setQuery(*focus);
}

void GoogleFontsView::dropHiddenSelection()
{
    // As in the library, the inspector speaks only of a family the list shows: a search or a filter that
    // hides the selected family clears the selection. A pane off screen or without a catalogue yet shows
    // nothing to compare with.
    const std::optional<QString>& selected = m_parts.google.googleSelectedFamily();
    if (!m_onScreen || !selected || m_parts.google.googleCatalog().isEmpty())
        return;
    // The names are compared canonically, so the NFC and NFD forms of one name count as shown.
    // Example: a search for "Lato" that drops the selected "Roboto" clears the selection.
    const bool shown = std::any_of(m_shown.cbegin(), m_shown.cend(),
        [&](const GoogleFontFamily& family) { return Text::canonicallyEqual(family.family, *selected); });
    if (!shown)
        m_parts.google.setGoogleSelectedFamily(std::nullopt);
}

void GoogleFontsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Publishing, focus requests and selection dropping stop from here on, until the next show.
    m_onScreen = false;
    // The load runs on in the state; the pane stops waiting for it.
    ++m_loadGeneration;
}

// The pane can be deleted while this waits, which is why the QPointer is used. The generation
// taken here goes stale when a later show or a hide bumps the counter.
QCoro::Task<> GoogleFontsView::loadWhileShown()
{
    QPointer<GoogleFontsView> self(this);
    const quint64 generation = ++m_loadGeneration;
    GoogleFontsState* google = &m_parts.google;
    // The load is started on the state before the first suspension; false does not force it.
    co_await google->loadGoogleCatalog(false);
    // self is checked before any member is read, because the pane may be gone by the time the load
    // ends.
    if (!self || self->m_loadGeneration != generation)
        co_return;
    // Whatever the load brought reaches the pane through the state's signals; nothing more to do here.
}

void GoogleFontsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Every colour drawColours sets is derived from the palette, so a palette change has to redo
    // them all.
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void GoogleFontsView::drawColours()
{
    // m_listNote is one of the last labels built, so while it is null the labels and symbols set
    // below may not all exist yet.
    if (!m_listNote)
        return; // a palette change while the view is being built
    Styles::setTextColour(m_counts, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_gridNote, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_listNote, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_loadingText, Styles::secondaryLabel(palette()));
    Symbols::setSymbol(
        m_refresh, QStringLiteral("arrow.clockwise"), kRefreshSymbolSize, Styles::secondaryLabel(palette()));
    Symbols::setSymbol(
        m_searchSymbol, QStringLiteral("magnifyingglass"), kSearchSymbolSize, Styles::tertiaryLabel(palette()));
}
