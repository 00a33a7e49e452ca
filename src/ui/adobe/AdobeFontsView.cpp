/*
 * The Adobe Fonts pane. A header shows counts of active and shadowed fonts, an explanation, a web
 * search box for Adobe Fonts, and a scope picker with a filter field. Below it, a stacked content
 * area shows one of five pages: the unavailable message, the no-family message, the scrolled grid
 * or list with a footnote, the waterfall or the compare view. Signals from LibraryState, Browsing
 * and AdobeFontsState are merged by scheduleRefresh into one queued flush. refresh then rebuilds
 * the header and the content from the state's Adobe library, filtering it by scope and text into
 * the model that grid and list share. The grid and the list each have their own SampleRenderQueue,
 * fed with the keys of the item widgets on show.
 */
#include "ui/adobe/AdobeFontsView.h"

#include "adobe/AdobeFontsLibrary.h"
#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/adobe/AdobeFamiliesModel.h"
#include "ui/adobe/AdobeFamilyCard.h"
#include "ui/adobe/AdobeFamilyRow.h"
#include "ui/adobe/AdobeRowDelegate.h"
#include "ui/panes/BrowserLayout.h"
#include "ui/panes/CompareView.h"
#include "ui/panes/FamilyCardDelegate.h"
#include "ui/panes/PaneDivider.h"
#include "ui/panes/PaneFrame.h"
#include "ui/panes/PaneViews.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/panes/WaterfallView.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/NarrowRow.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderMargin = 16;
constexpr int kHeaderSpacing = 10;
constexpr int kExplanationWidth = 680;
constexpr int kSearchRowSpacing = 8;
constexpr int kSearchBoxSpacing = 5;
constexpr int kSearchBoxPaddingH = 8;
constexpr int kSearchBoxPaddingV = 5;
constexpr qreal kSearchBoxRadius = 6;
constexpr qreal kSearchBoxFillOpacity = 0.5;
constexpr int kAdobeSearchSymbolSize = 12;
constexpr int kFilterRowSpacing = 10;
constexpr int kFilterWidth = 220;
constexpr int kNoteMargin = 16;
// A one-line footnote: a thin band, not a block three lines tall.
constexpr int kNoteVerticalMargin = 4;
// Point size of the footnote's font, passed to Styles::font.
constexpr qreal kCaption2 = 10;

// Spaces and tabs only: a search text keeps its line breaks.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    // Example: " \tabc\n " skips the space and the tab at the front, then drops the trailing space
    // but stops at the newline, giving "abc\n". An all-blank text leaves begin equal to end and
    // returns an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The Adobe search box: a magnifying glass and a bare text field on a faint rounded background.
class AdobeSearchBox final : public QWidget {
public:
    // Takes ownership of the field by reparenting it; buildHeader creates the field without a
    // parent for this reason.
    AdobeSearchBox(QLineEdit* field, QWidget* parent)
        : QWidget(parent)
        , m_symbol(new QLabel(this))
    {
        setObjectName(QStringLiteral("adobeSearchBox"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kSearchBoxPaddingH, kSearchBoxPaddingV, kSearchBoxPaddingH, kSearchBoxPaddingV);
        layout->setSpacing(kSearchBoxSpacing);
        layout->addWidget(m_symbol);
        field->setParent(this);
        field->setFrame(false);
        // Without this, macOS draws a focus ring around the frameless field inside the box.
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        // The box draws the background; the field's own would cover it.
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
        layout->addWidget(field, 1);
        drawSymbol();
    }

protected:
    // The fill is the palette's quaternary fill at half its alpha, e.g. an alpha of 0.2 becomes
    // 0.1, over the whole widget rounded by 6.
    void paintEvent(QPaintEvent*) override
    {
        QColor fill = Styles::quaternaryFill(palette());
        fill.setAlphaF(fill.alphaF() * kSearchBoxFillOpacity);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kSearchBoxRadius, kSearchBoxRadius);
        painter.fillPath(shape, fill);
    }

    // The symbol is drawn once with a colour read from the palette, so it must be drawn again when
    // the palette changes.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            drawSymbol();
    }

private:
    void drawSymbol()
    {
        Symbols::setSymbol(
            m_symbol, QStringLiteral("magnifyingglass"), kAdobeSearchSymbolSize, Styles::tertiaryLabel(palette()));
    }

    QLabel* m_symbol;
};

// A wrapped label that takes the height its lines need at the width it is given (a wrapped label sized by
// its own hint picks another width and cuts its last lines).
class WrappedLabel final : public QLabel {
public:
    WrappedLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Asks for the height the wrapped lines need at the width actually given. A non-positive
        // answer leaves the height alone, and an equal one avoids setting it again on every
        // resize.
        const int needed = heightForWidth(width());
        if (needed > 0 && needed != height())
            setFixedHeight(needed);
    }
};

} // namespace

// The factory captures parts by value and the renderer by reference, so the renderer must outlive
// every view the factory makes during each visit.
PaneSlot::Pane AdobeFontsView::pane(const AdobeParts& parts, FaceRenderer& renderer)
{
    return { SidebarSelection::Kind::adobeFonts, QStringLiteral("AdobeFontsSlot"), PaneSlot::Lifetime::perVisit,
        [parts, &renderer](QWidget* parent) { return new AdobeFontsView(parts, renderer, parent); } };
}

// Example: 12 active fonts in 3 families out of 40 known gives "12 polices actives (3 familles) ·
// 40 polices connues de Creative Cloud", with plural forms chosen by %n. Each count is narrowed to
// int for %n.
QString AdobeFontsView::countsText(const AdobeFilter::Counts& counts)
{
    return tr("%1 (%2) · %3")
        .arg(tr("%n polices actives", nullptr, static_cast<int>(counts.activeFonts)),
            tr("%n familles", nullptr, static_cast<int>(counts.activeFamilies)),
            tr("%n polices connues de Creative Cloud", nullptr, static_cast<int>(counts.knownFonts)));
}

// Starts with a middle dot because the label sits right after the counts label and reads as its
// continuation.
QString AdobeFontsView::shadowedText(qint64 shadowed)
{
    return tr("· %n remplacées par des copies locales", nullptr, static_cast<int>(shadowed));
}

// The active scope empty means nothing is active at all; in any other scope, the scope and filter
// text left no family.
QString AdobeFontsView::noFamilyDescription(Scope scope)
{
    if (scope == Scope::active)
        return tr("Aucune police Adobe Fonts n'est active sur cet ordinateur.");
    return tr("Aucune famille ne correspond.");
}

// Grid and list get separate render queues so their samples are queued independently. Header and
// content are built before the signals are connected and before the PaneFrame exists, which takes
// the views buildContent made. drawColours returns early until m_note exists. The final refresh is
// synchronous, so the pane is filled before it is first shown.
AdobeFontsView::AdobeFontsView(const AdobeParts& parts, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_renderer(renderer)
    , m_model(new AdobeFamiliesModel(this))
    , m_gridQueue(std::make_unique<SampleRenderQueue>(renderer))
    , m_listQueue(std::make_unique<SampleRenderQueue>(renderer))
{
    setObjectName(QStringLiteral("AdobeFontsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(new PaneDivider(this));
    layout->addWidget(buildContent(), 1);

    // Each signal only schedules, so a burst of them in one pass leads to a single refresh.
    for (auto signal :
        { &LibraryState::familiesChanged, &LibraryState::allRecordsChanged, &LibraryState::adobeIndexedIDsChanged })
        connect(&m_parts.library, signal, this, &AdobeFontsView::scheduleRefresh);
    connect(&m_parts.browsing, &Browsing::effectiveViewModeChanged, this, &AdobeFontsView::scheduleRefresh);
    connect(&m_parts.adobe, &AdobeFontsState::adobeLibraryChanged, this, &AdobeFontsView::scheduleRefresh);
    // The frame is given flush, which refreshes only when a refresh is still pending.
    m_frame = new PaneFrame(
        m_parts.browsing, m_parts.library, m_grid, m_list, m_waterfall, m_compare, [this] { flush(); }, this);

    drawColours();
    refresh();
}

AdobeFontsView::~AdobeFontsView()
{
    // The item widgets use the queues, which are members: they go first. Hidden first, so that removing
    // the shown view does not bring another one on screen on the way out.
    hide();
    // Deleting a child removes it from its parent, so the QWidget base destructor does not delete
    // these two again.
    delete m_grid;
    delete m_list;
}

QWidget* AdobeFontsView::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(kHeaderMargin, kHeaderMargin, kHeaderMargin, kHeaderMargin);
    layout->setSpacing(kHeaderSpacing);

    auto* titleRow = new QHBoxLayout;
    // A proper name, the same in every language.
    auto* title = new QLabel(QStringLiteral("Adobe Fonts"), header);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Styles::font(Styles::kTitle2, QFont::DemiBold));
    titleRow->addWidget(title, 0, Qt::AlignBottom);
    // The counts and shadowed labels start empty; refreshHeader fills them and decides whether
    // they are shown.
    m_counts = new QLabel(header);
    m_counts->setObjectName(QStringLiteral("counts"));
    m_counts->setTextFormat(Qt::PlainText);
    m_counts->setFont(Styles::font(Styles::kCallout));
    titleRow->addWidget(m_counts, 0, Qt::AlignBottom);
    m_shadowed = new QLabel(header);
    m_shadowed->setObjectName(QStringLiteral("shadowed"));
    m_shadowed->setTextFormat(Qt::PlainText);
    m_shadowed->setFont(Styles::font(Styles::kCallout));
    // QT_TRANSLATE_NOOP only marks the strings for extraction; they are handed over untranslated
    // with their context.
    HoverHelp::attach(m_shadowed, { "AdobeFontsView", QT_TRANSLATE_NOOP("AdobeFontsView", "Copies locales") },
        { "AdobeFontsView",
            QT_TRANSLATE_NOOP("AdobeFontsView",
                "Ces polices sont actives dans Creative Cloud, mais une autre copie porte le même nom PostScript : "
                "c'est elle que le système et vos apps utilisent.") });
    titleRow->addWidget(m_shadowed, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    m_explanation = new QLabel(
        tr("Glyphora lit, sans rien y changer, la bibliothèque Adobe Fonts d'un dossier « livetype » copié d'un "
           "ordinateur où Creative Cloud synchronise vos polices (réglage « adobeFontsFolder »). Creative Cloud ne "
           "fonctionne pas sous Linux : une police activée sur Adobe Fonts apparaît ici quand ce dossier est copié "
           "à nouveau."),
        header);
    m_explanation->setObjectName(QStringLiteral("explanation"));
    m_explanation->setWordWrap(true);
    m_explanation->setMaximumWidth(kExplanationWidth);
    m_explanation->setFont(Styles::font(Styles::kCaption));
    addNarrowRow(layout, m_explanation);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(kSearchRowSpacing);
    // Created without a parent; AdobeSearchBox takes it over.
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("adobeQuery"));
    m_search->setPlaceholderText(tr("Chercher une nouvelle police sur Adobe Fonts"));
    searchRow->addWidget(new AdobeSearchBox(m_search, header), 1);
    m_searchButton = new QPushButton(tr("Rechercher sur Adobe Fonts"), header);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    searchRow->addWidget(m_searchButton);
    // Return and the button both go to searchOnAdobe, which checks the text again, so pressing
    // Return in a blank field does nothing.
    connect(m_search, &QLineEdit::textChanged, this, &AdobeFontsView::refreshSearchButton);
    connect(m_search, &QLineEdit::returnPressed, this, &AdobeFontsView::searchOnAdobe);
    connect(m_searchButton, &QPushButton::clicked, this, &AdobeFontsView::searchOnAdobe);
    // Sets the starting state: with an empty field the button is disabled.
    refreshSearchButton();
    layout->addLayout(searchRow);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(kFilterRowSpacing);
    auto* picker = new QWidget(header);
    picker->setObjectName(QStringLiteral("scopePicker"));
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Button ids are positions in AdobeFilter::allScopes(), so the click handler maps an id back
    // by index and ignores ids outside the list.
    m_scopeGroup = new QButtonGroup(this);
    const QList<Scope> scopes = AdobeFilter::allScopes();
    for (int i = 0; i < scopes.size(); ++i) {
        auto* segment = new QToolButton(picker);
        segment->setObjectName(AdobeFilter::rawValue(scopes.at(i)));
        segment->setText(AdobeFilter::label(scopes.at(i)));
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setChecked(scopes.at(i) == m_scope);
        m_scopeGroup->addButton(segment, i);
        m_scopeButtons.append(segment);
        segments->addWidget(segment);
    }
    connect(m_scopeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        const QList<Scope> allScopes = AdobeFilter::allScopes();
        if (id >= 0 && id < allScopes.size())
            setScope(allScopes.at(id));
    });
    filterRow->addWidget(picker);
    m_filter = new QLineEdit(header);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(tr("Filtrer la liste"));
    m_filter->setMaximumWidth(kFilterWidth);
    // The filter refreshes at once rather than through scheduleRefresh.
    connect(m_filter, &QLineEdit::textChanged, this, &AdobeFontsView::refresh);
    filterRow->addWidget(m_filter, 1);
    filterRow->addStretch(1);
    layout->addLayout(filterRow);
    return header;
}

QWidget* AdobeFontsView::buildContent()
{
    auto* content = new QWidget(this);
    // Outer stack of five pages; the scrolled page holds an inner stack of grid and list with the
    // note below them.
    m_contents = new QStackedLayout(content);
    m_contents->setContentsMargins(0, 0, 0, 0);

    m_unavailable = new ContentUnavailableView(QStringLiteral("icloud.slash"), tr("Adobe Fonts indisponible"), content);
    m_unavailable->setObjectName(QStringLiteral("unavailable"));
    m_retry = m_unavailable->addAction(tr("Réessayer"));
    m_retry->setObjectName(QStringLiteral("retryButton"));
    connect(m_retry, &QPushButton::clicked, this, [this] { m_parts.adobe.reloadAdobeLibrary(); });

    m_noFamily = new ContentUnavailableView(QStringLiteral("textformat"), tr("Aucune famille"), content);
    m_noFamily->setObjectName(QStringLiteral("noFamily"));

    m_scrolled = new QWidget(content);
    auto* scrolled = new QVBoxLayout(m_scrolled);
    scrolled->setContentsMargins(0, 0, 0, 0);
    scrolled->setSpacing(0);
    auto* views = new QWidget(m_scrolled);
    m_scrolledViews = new QStackedLayout(views);
    m_scrolledViews->setContentsMargins(0, 0, 0, 0);
    scrolled->addWidget(views, 1);

    // Grid and list both show m_model, keyed by KeyRole; each delegate draws through its own
    // view's queue.
    m_grid = PaneViews::makeGrid(views, QStringLiteral("AdobeGrid"), AdobeFamiliesModel::KeyRole);
    m_grid->setDelegate(std::make_unique<FamilyCardDelegate<AdobeFamilyCard, AdobeFamiliesModel, AdobeParts>>(
        m_parts, *m_model, *m_gridQueue, *m_grid));
    m_grid->setModel(m_model);

    m_list = PaneViews::makeList(views, QStringLiteral("AdobeList"), AdobeFamiliesModel::KeyRole);
    m_list->setDelegate(std::make_unique<AdobeRowDelegate>(m_parts, *m_model, *m_listQueue, *m_list));
    m_list->setModel(m_model);
    m_scrolledViews->addWidget(m_grid);
    m_scrolledViews->addWidget(m_list);

    // Under the scrolled families rather than after the last of them: the virtualised views have no
    // footer, and the note concerns the whole list.
    m_note = new WrappedLabel(tr("Pas d'aperçu pour les polices non actives : les conditions d'Adobe réservent "
                                 "leurs fichiers en cache à Creative Cloud, et Glyphora ne les lit pas."),
        m_scrolled);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setFont(Styles::font(kCaption2));
    m_note->setContentsMargins(kNoteMargin, kNoteVerticalMargin, kNoteMargin, kNoteVerticalMargin);
    scrolled->addWidget(m_note);

    m_waterfall = new WaterfallView(m_renderer, content);
    m_waterfall->setObjectName(QStringLiteral("AdobeWaterfall"));
    m_compare = new CompareView(m_parts.browsing, m_parts.library, m_renderer, content);
    m_compare->setObjectName(QStringLiteral("AdobeCompare"));

    // The first widget added to a QStackedLayout becomes current, so the unavailable page shows
    // until refresh picks another; showContent selects pages by widget, not by position.
    for (QWidget* widget : { static_cast<QWidget*>(m_unavailable), static_cast<QWidget*>(m_noFamily), m_scrolled,
             static_cast<QWidget*>(m_waterfall), static_cast<QWidget*>(m_compare) })
        m_contents->addWidget(widget);

    // Grid cards give one key each; list rows give the family's sample key, then those of their
    // open faces.
    PaneViews::feedQueue(*m_grid, *m_gridQueue,
        [](QWidget* item) { return QStringList { static_cast<AdobeFamilyCard*>(item)->key() }; });
    PaneViews::feedQueue(
        *m_list, *m_listQueue, [](QWidget* item) { return AdobeRowDelegate::rowOf(item)->sampleKeys(); });
    return content;
}

// The matching segment is checked even when the scope is unchanged, so a call from outside keeps
// the picker in step. Only a real change refreshes, e.g. clicking the segment already checked does
// nothing more.
void AdobeFontsView::setScope(Scope scope)
{
    // indexOf gives -1 for an unknown scope, which the range check skips.
    const int index = static_cast<int>(AdobeFilter::allScopes().indexOf(scope));
    if (index >= 0 && index < m_scopeButtons.size())
        m_scopeButtons.at(index)->setChecked(true);
    if (scope == m_scope)
        return;
    m_scope = scope;
    refresh();
}

QString AdobeFontsView::filterText() const
{
    return m_filter->text();
}

QString AdobeFontsView::adobeQuery() const
{
    return m_search->text();
}

// Only spaces and tabs are trimmed. An empty query, or one for which searchURL gives no URL, opens
// nothing.
void AdobeFontsView::searchOnAdobe()
{
    const QString query = trimmedOfSpacesAndTabs(m_search->text());
    if (query.isEmpty())
        return;
    if (const std::optional<QUrl> url = AdobeFontsLibrary::searchURL(query))
        m_parts.openWebPage(*url);
}

void AdobeFontsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void AdobeFontsView::drawColours()
{
    if (!m_note)
        return; // a palette change while the pane is being built
    for (QLabel* label : { m_counts, m_explanation, m_note })
        Styles::setTextColour(label, Styles::secondaryLabel(palette()));
    // The shadowed warning is orange, adjusted to stay readable against the current palette.
    Styles::setTextColour(m_shadowed, Styles::readable(Styles::orange(), palette()));
}

void AdobeFontsView::refreshSearchButton()
{
    m_searchButton->setEnabled(!trimmedOfSpacesAndTabs(m_search->text()).isEmpty());
}

const QList<AdobeFontFamily>& AdobeFontsView::shownFamilies() const
{
    return m_model->families();
}

// The first signal posts a queued flush and sets the flag. Later signals before the event loop
// runs it are dropped, e.g. familiesChanged followed by allRecordsChanged in one pass give one
// refresh.
void AdobeFontsView::scheduleRefresh()
{
    if (m_refreshPosted)
        return;
    m_refreshPosted = true;
    QMetaObject::invokeMethod(this, &AdobeFontsView::flush, Qt::QueuedConnection);
}

// If refresh ran directly in the meantime (filter or scope), the flag is already cleared and this
// queued call does nothing.
void AdobeFontsView::flush()
{
    if (m_refreshPosted)
        refresh();
}

void AdobeFontsView::refresh()
{
    // Clearing the flag first means a signal emitted during the refresh posts a new flush instead
    // of being lost.
    m_refreshPosted = false;
    refreshHeader();
    refreshContent();
}

void AdobeFontsView::refreshHeader()
{
    // When the library is not loaded, both labels are hidden. Otherwise the counts cover all of
    // the library's families, not the filtered ones, and the shadowed fonts of each family are
    // counted by the size of adobeShadowedEntries.
    const AdobeFontsLibrary::State& library = m_parts.adobe.adobeLibrary();
    if (!library.isLoaded()) {
        m_counts->hide();
        m_shadowed->hide();
        return;
    }
    const AdobeFilter::Counts counts = AdobeFilter::counts(library.families(),
        [this](const AdobeFontFamily& family) { return m_parts.adobe.adobeShadowedEntries(family).size(); });
    m_counts->setText(countsText(counts));
    m_counts->show();
    m_shadowed->setText(shadowedText(counts.shadowedFonts));
    m_shadowed->setVisible(counts.shadowedFonts > 0);
}

void AdobeFontsView::refreshContent()
{
    // An unloaded library empties the model and shows the unavailable page with the library's
    // message. The filtered families are set on the model before publish, because publish reads
    // the model's keys.
    const AdobeFontsLibrary::State& library = m_parts.adobe.adobeLibrary();
    if (!library.isLoaded()) {
        QString description = library.message();
        // Where the list was looked for, so a user can tell which folder is meant.
        if (!library.listPath().isEmpty())
            description += QLatin1Char('\n') + library.listPath();
        m_unavailable->setDescription(description);
        m_model->setFamilies({});
        showContent(Content::unavailable);
        return;
    }

    const QList<AdobeFontFamily> shown = AdobeFilter::shown(library.families(), m_scope, m_filter->text());
    m_model->setFamilies(shown);
    publish(shown);
    if (shown.isEmpty()) {
        m_noFamily->setDescription(noFamilyDescription(m_scope));
        showContent(Content::noFamily);
        return;
    }
    // PaneFrame turns the effective view mode into the page to show.
    showContent(PaneFrame::contentFor<Content>(m_parts.browsing.effectiveViewMode()));
}

// The names are compared with the last published list. A family that only turns active keeps the
// same names and publishes nothing. The first call always publishes, an empty list included.
void AdobeFontsView::publish(const QList<AdobeFontFamily>& shown)
{
    // Only a change of the names: a change of active state alone keeps the stepping list.
    QStringList names = m_model->keys();
    if (m_published && *m_published == names)
        return;
    m_published = std::move(names);
    m_parts.adobe.setAdobeArrowFamilies(shown);
}

// The frame is told the view for every content and returns its widget. Grid and list are placed in
// the inner stack, then the outer stack shows the scrolled page. The note is hidden in the active
// scope.
void AdobeFontsView::showContent(Content content)
{
    m_content = content;
    QWidget* view = m_frame->show(PaneFrame::viewOf(content));
    switch (content) {
    case Content::unavailable:
        m_contents->setCurrentWidget(m_unavailable);
        break;
    case Content::noFamily:
        m_contents->setCurrentWidget(m_noFamily);
        break;
    case Content::grid:
    case Content::list:
        m_scrolledViews->setCurrentWidget(view);
        m_note->setVisible(m_scope != Scope::active);
        m_contents->setCurrentWidget(m_scrolled);
        break;
    case Content::waterfall:
    case Content::compare:
        m_contents->setCurrentWidget(view);
        break;
    }
}
