/*
 * Builds the identify dialog around an IdentifySession, which it owns through Qt parenting. A
 * stacked widget holds three pages (drop zone, working view, results scroll), and the session's
 * content() picks which one shows. Images come in by drag and drop, the paste button or Ctrl+V, or
 * a file dialog, and each is handed straight to the session. The session's change signals, wired
 * in the constructor, drive the update methods. The Google Fonts scope box is rebuilt from the
 * session's searchGoogle flag and the GoogleIdentifyIndex state whenever either changes, and the
 * session starts with appear() on the first show the application asks for.
 */
#include "ui/identify/IdentifyView.h"

#include "app/GoogleFontsState.h"
#include "platform/ImageFiles.h"
#include "platform/Paths.h"
#include "similarity/GoogleIdentifyIndex.h"
#include "ui/identify/IdentifyResultsPanel.h"
#include "ui/identify/IdentifyWidgets.h"
#include "ui/widgets/MiniSwitch.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace IdentifyWidgets;

namespace {

// Resolution of both progress bars: a fraction in 0..1 is scaled to 0..1000, so 0.4567 shows as
// 457.
constexpr int kProgressSteps = 1000;
constexpr int kDropSymbolSize = 42;

// These values are the stack indices passed to insertWidget and setCurrentIndex, so the pages must
// be inserted in this order.
enum Page { dropPage, workingPage, resultsPage };

// Paints the viewport with fill. A fully transparent colour turns auto-fill off so the parent
// shows through. The content widget's own fill is switched off so it cannot cover the viewport's
// tint.
void setFill(QScrollArea* area, const QColor& fill)
{
    QPalette palette = area->viewport()->palette();
    palette.setColor(QPalette::Window, fill);
    area->viewport()->setPalette(palette);
    area->viewport()->setAutoFillBackground(fill.alpha() > 0);
    if (QWidget* widget = area->widget())
        widget->setAutoFillBackground(false);
}

// The content is stretched to the area's width and scrolls only vertically. setWidget makes the
// area the content's parent.
QScrollArea* scrollArea(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace

// The session leaves its unique_ptr here and becomes a Qt child of the dialog below, so it is
// deleted with the dialog.
IdentifyView::IdentifyView(std::unique_ptr<IdentifySession> session, GoogleFontsState& google,
    std::function<void(const QUrl&)> openWebPage, FaceRenderer& renderer, QWidget* parent)
    : QDialog(parent)
    , m_google(google)
    , m_session(session.release())
    , m_content(new QStackedWidget(this))
{
    m_session->setParent(this);
    setObjectName(QStringLiteral("IdentifyView"));
    setWindowTitle(tr("Identifier une police"));
    setWindowModality(Qt::WindowModal);
    // The sheet never resizes. A drop zone taller than the space left under the header scrolls
    // inside its own area.
    setFixedSize(kWidth, kHeight);
    // Drops are taken on the whole dialog, not just the drop page, so an image can be dropped
    // while results or an analysis show.
    setAcceptDrops(true);
    ImageFiles::allowLargeImages();

    m_content->setObjectName(QStringLiteral("content"));
    m_content->insertWidget(dropPage, buildDropZone());
    m_content->insertWidget(workingPage, buildWorkingView());
    // The panel gets no parent here; the scroll area built just below adopts it through setWidget.
    m_results = new IdentifyResultsPanel(*m_session, renderer);
    // Whoever opens the page says when no browser takes it.
    m_results->setUrlOpener([openWebPage = std::move(openWebPage)](const QUrl& url) {
        openWebPage(url);
        return true;
    });
    m_resultsScroll = scrollArea(m_results, m_content);
    m_resultsScroll->setObjectName(QStringLiteral("resultsScroll"));
    m_content->insertWidget(resultsPage, m_resultsScroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    // The drop zone shows the message in its column; over the other states (a paste that failed while a
    // result or an analysis shows) it comes under the header, where the paste was asked.
    m_headerError = textLabel(QString(), Styles::kCaption, Styles::readable(Styles::orange(), palette()), this);
    m_headerError->setObjectName(QStringLiteral("headerError"));
    m_headerError->setAlignment(Qt::AlignCenter);
    m_headerError->setContentsMargins(14, 0, 14, 10);
    layout->addWidget(m_headerError);
    layout->addWidget(divider(this));
    // Stretch 1: the page stack takes all the height left under the header, the error line and the
    // divider.
    layout->addWidget(m_content, 1);

    // A new list starts at its top. It arrives while the results page is hidden behind the working page,
    // where the scroll area keeps the previous list's position: nothing would clamp it.
    for (auto changed : { &IdentifySession::readingChanged, &IdentifySession::matchesChanged })
        connect(m_session, changed, this, [this] { m_resultsScroll->verticalScrollBar()->setValue(0); });
    // updateContent handles both signals because the page depends on working and reading together.
    // It also refreshes the error, whose header copy depends on the page.
    connect(m_session, &IdentifySession::workingChanged, this, &IdentifyView::updateContent);
    connect(m_session, &IdentifySession::readingChanged, this, &IdentifyView::updateContent);
    connect(m_session, &IdentifySession::errorChanged, this, &IdentifyView::updateError);
    // Progress only redraws the working page's bar and count; it never switches pages.
    connect(m_session, &IdentifySession::progressChanged, this, &IdentifyView::updateWorking);
    connect(m_session, &IdentifySession::searchGoogleChanged, this, &IdentifyView::updateScopeBox);
    // A dismissal asked by the session closes the sheet the same way as the close button.
    connect(m_session, &IdentifySession::dismissRequested, this, &QDialog::accept);
    GoogleIdentifyIndex& index = m_google.googleIdentify();
    // Every change of the index (building, progress, ready count, error) or of the catalogue
    // rebuilds the scope box wholesale.
    connect(&index, &GoogleIdentifyIndex::isBuildingChanged, this, &IdentifyView::updateScopeBox);
    connect(&index, &GoogleIdentifyIndex::progressChanged, this, &IdentifyView::updateScopeBox);
    connect(&index, &GoogleIdentifyIndex::readyCountChanged, this, &IdentifyView::updateScopeBox);
    connect(&index, &GoogleIdentifyIndex::lastErrorChanged, this, &IdentifyView::updateScopeBox);
    connect(&m_google, &GoogleFontsState::googleCatalogChanged, this, &IdentifyView::updateScopeBox);
    // The session may already hold content or an error before any signal fires, so every view is
    // drawn once from the current state.
    updateContent();
    updateDropZone();
    updateScopeBox();
}

IdentifyView::~IdentifyView() = default;

// Two title lines on the left, a stretch, then the paste and close buttons. autoDefault is off on
// both so Return in the dialog presses neither.
QWidget* IdentifyView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(14, 14, 14, 14);
    auto* titles = new QWidget(header);
    auto* titlesLayout = new QVBoxLayout(titles);
    titlesLayout->setContentsMargins(0, 0, 0, 0);
    titlesLayout->setSpacing(2);
    titlesLayout->addWidget(textLabel(
        tr("Identifier une police"), kHeadline, Styles::primaryLabel(palette()), titles, false, QFont::DemiBold));
    titlesLayout->addWidget(textLabel(tr("Depuis une capture d'écran ou une image"), Styles::kCaption,
        Styles::secondaryLabel(palette()), titles, false));
    layout->addWidget(titles, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    auto* paste = new QPushButton(tr("Coller"), header);
    paste->setObjectName(QStringLiteral("pasteButton"));
    paste->setAutoDefault(false);
    // A button shortcut, so Ctrl+V pastes from any page, as the drop page's hint promises.
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(paste, &QPushButton::clicked, this, &IdentifyView::pasteFromClipboard);
    layout->addWidget(paste, 0, Qt::AlignVCenter);
    auto* close = new QPushButton(tr("Fermer"), header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    // Ctrl+Escape, not Escape alone: a stray Escape never closes the sheet.
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignVCenter);
    return header;
}

// Builds the zone without a parent and returns it wrapped in m_dropScroll, which insertWidget then
// adopts. It also sets the members that updateDropZone, updateError and updateScopeBox use, so it
// must run before them, as the constructor ensures.
QWidget* IdentifyView::buildDropZone()
{
    auto* zone = new QWidget;
    zone->setObjectName(QStringLiteral("dropZone"));
    auto* layout = new QVBoxLayout(zone);
    layout->setContentsMargins(0, 26, 0, 20);
    layout->setSpacing(14);

    // Left empty here; updateDropZone draws the symbol, whose tint depends on whether a drag
    // hovers.
    m_dropSymbol = new QLabel(zone);
    m_dropSymbol->setObjectName(QStringLiteral("dropSymbol"));
    m_dropSymbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_dropSymbol, 0, Qt::AlignHCenter);
    auto* title = textLabel(tr("Déposez une image ici"), kTitle3, Styles::primaryLabel(palette()), zone, false);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(textLabel(tr("ou Ctrl+V pour coller une capture du presse-papier"), Styles::kCaption,
                          Styles::secondaryLabel(palette()), zone, false),
        0, Qt::AlignHCenter);
    QPushButton* choose = smallButton(tr("Choisir un fichier…"), zone);
    choose->setObjectName(QStringLiteral("chooseFileButton"));
    connect(choose, &QPushButton::clicked, this, &IdentifyView::openFile);
    layout->addWidget(choose, 0, Qt::AlignHCenter);

    // The in-column copy of the session's error, shown by updateError.
    m_error = textLabel(QString(), Styles::kCaption, Styles::readable(Styles::orange(), palette()), zone);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(m_error);

    auto* scopeHolder = new QWidget(zone);
    auto* holderLayout = new QVBoxLayout(scopeHolder);
    holderLayout->setContentsMargins(30, 10, 30, 0);
    // A translucent box. m_scopeLayout is kept so updateScopeBox can append its detail panel under
    // the toggle row.
    auto* scope = new FilledBox(withAlpha(Styles::quaternaryFill(palette()), 0.35), 8, scopeHolder);
    scope->setObjectName(QStringLiteral("scopeBox"));
    m_scopeBox = scope;
    m_scopeLayout = new QVBoxLayout(scope);
    m_scopeLayout->setContentsMargins(12, 12, 12, 12);
    m_scopeLayout->setSpacing(8);

    auto* toggleRow = new QWidget(scope);
    auto* toggleLayout = new QHBoxLayout(toggleRow);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    toggleLayout->setSpacing(8);
    m_googleSwitch = new MiniSwitch(toggleRow);
    m_googleSwitch->setObjectName(QStringLiteral("googleSwitch"));
    // The switch writes to the session. The session's searchGoogleChanged then calls
    // updateScopeBox, which sets the switch back under a signal blocker, so the round trip stops
    // there.
    connect(m_googleSwitch, &QAbstractButton::toggled, m_session, &IdentifySession::setSearchGoogle);
    toggleLayout->addWidget(m_googleSwitch, 0, Qt::AlignTop);
    auto* toggleTexts = new QWidget(toggleRow);
    auto* textsLayout = new QVBoxLayout(toggleTexts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(2);
    textsLayout->addWidget(textLabel(
        tr("Chercher aussi dans Google Fonts"), Styles::kCallout, Styles::primaryLabel(palette()), toggleTexts, false));
    m_catalogueCount = textLabel(QString(), kCaption2, Styles::secondaryLabel(palette()), toggleTexts, false);
    m_catalogueCount->setObjectName(QStringLiteral("catalogueCount"));
    textsLayout->addWidget(m_catalogueCount);
    toggleLayout->addWidget(toggleTexts, 1);
    m_scopeLayout->addWidget(toggleRow);
    holderLayout->addWidget(scope);
    layout->addWidget(scopeHolder);

    auto* notes = new QWidget(zone);
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(30, 0, 30, 0);
    notesLayout->setSpacing(5);
    notesLayout->addWidget(symbolLabel(QStringLiteral("checkmark.circle"),
        tr("Fonctionne bien sur un texte net, horizontal et contrasté."), kCaption2,
        Styles::readable(Styles::green(), palette()), notes, false));
    notesLayout->addWidget(symbolLabel(QStringLiteral("exclamationmark.circle"),
        tr("Moins fiable sur un texte très petit, incliné, ou posé sur une photo."), kCaption2,
        Styles::secondaryLabel(palette()), notes, false));
    layout->addWidget(notes, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // m_dropScroll is kept because updateDropZone tints its viewport during a drag.
    m_dropScroll = scrollArea(zone, nullptr);
    m_dropScroll->setObjectName(QStringLiteral("dropScroll"));
    return m_dropScroll;
}

// The stretches above and below centre the bar, the count and the note vertically on the page.
QWidget* IdentifyView::buildWorkingView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("workingView"));
    auto* layout = new QVBoxLayout(view);
    layout->setSpacing(12);
    layout->addStretch(1);
    m_workingProgress = new QProgressBar(view);
    m_workingProgress->setObjectName(QStringLiteral("workingProgress"));
    m_workingProgress->setRange(0, kProgressSteps);
    m_workingProgress->setTextVisible(false);
    m_workingProgress->setFixedWidth(220);
    layout->addWidget(m_workingProgress, 0, Qt::AlignHCenter);
    m_workingText = textLabel(QString(), Styles::kCallout, Styles::secondaryLabel(palette()), view, false);
    m_workingText->setObjectName(QStringLiteral("workingText"));
    layout->addWidget(m_workingText, 0, Qt::AlignHCenter);
    auto* note = textLabel(tr("Glyphora rend le mot lu dans chaque police, lettre par lettre, et compare les formes."),
        kCaption2, Styles::secondaryLabel(palette()), view);
    note->setAlignment(Qt::AlignCenter);
    note->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(note);
    layout->addStretch(1);
    return view;
}

// The working page's bar and count are refreshed before that page becomes current, so it never
// shows a previous run's values. The error follows because its header copy's visibility depends on
// the page just chosen.
void IdentifyView::updateContent()
{
    switch (m_session->content()) {
    case IdentifySession::Content::working:
        updateWorking();
        m_content->setCurrentIndex(workingPage);
        break;
    case IdentifySession::Content::results:
        m_content->setCurrentIndex(resultsPage);
        break;
    case IdentifySession::Content::drop:
        m_content->setCurrentIndex(dropPage);
        break;
    }
    updateError();
}

// Both labels get the same text. The column copy is visible whenever there is an error but lives
// on the drop page, while the header copy shows only off that page. Thus exactly one copy is on
// screen: an error while results show appears under the header.
void IdentifyView::updateError()
{
    const std::optional<QString>& error = m_session->error();
    const bool inDropZone = m_session->content() == IdentifySession::Content::drop;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_headerError->setText(error.value_or(QString()));
    m_headerError->setVisible(error.has_value() && !inDropZone);
}

void IdentifyView::updateWorking()
{
    // Clamped, then scaled: a progress of 1.2 fills the bar at 1000, -0.1 gives 0, and 0.25 gives
    // 250.
    m_workingProgress->setValue(int(std::lround(std::clamp(m_session->progress(), 0.0, 1.0) * kProgressSteps)));
    // tr with %n picks the plural form from the comparison count.
    m_workingText->setText(tr("Comparaison avec %n polices…", nullptr, int(m_session->comparisonCount())));
}

// While a drag hovers, the symbol takes the accent colour and the viewport a wash of it at 8%
// alpha. Otherwise the symbol is tertiary grey and the fill transparent.
void IdentifyView::updateDropZone()
{
    const QColor tint = m_isTargeted ? Styles::accent(palette()) : Styles::tertiaryLabel(palette());
    Symbols::setSymbol(m_dropSymbol, QStringLiteral("photo.badge.arrow.down"), kDropSymbolSize, tint);
    setFill(m_dropScroll, m_isTargeted ? withAlpha(Styles::accent(palette()), 0.08) : QColor(Qt::transparent));
}

// Syncs the switch and the catalogue count, then discards and rebuilds the detail panel. With the
// switch on there are three states: building (bar and ready count), some families ready (a check
// line, plus a button when the catalogue holds more), or none ready (an explanation and a prepare
// button). The index's last error is appended in each state.
void IdentifyView::updateScopeBox()
{
    const bool on = m_session->searchGoogle();
    {
        // setChecked would emit toggled, which would call setSearchGoogle back on the session.
        const QSignalBlocker blocker(m_googleSwitch);
        m_googleSwitch->setChecked(on);
    }
    const qsizetype catalogue = m_google.googleCatalog().size();
    m_catalogueCount->setText(tr("%n familles que vous n'avez pas forcément.", nullptr, int(catalogue)));

    // Deleting a widget also removes it from m_scopeLayout. The pointer is cleared so a call with
    // the switch off does not delete it twice. The first call deletes null, which does nothing.
    delete m_scopeDetail;
    m_scopeDetail = nullptr;
    // Switch off: only the toggle row and the catalogue count remain.
    if (!on)
        return;
    const GoogleIdentifyIndex& index = m_google.googleIdentify();
    auto* detail = new QWidget(m_scopeBox);
    detail->setObjectName(QStringLiteral("scopeDetail"));
    auto* layout = new QVBoxLayout(detail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (index.isBuilding()) {
        auto* row = new QWidget(detail);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* bar = new QProgressBar(row);
        bar->setObjectName(QStringLiteral("indexProgress"));
        bar->setRange(0, kProgressSteps);
        bar->setTextVisible(false);
        bar->setFixedWidth(150);
        bar->setValue(int(std::lround(std::clamp(index.progress(), 0.0, 1.0) * kProgressSteps)));
        rowLayout->addWidget(bar);
        rowLayout->addWidget(textLabel(tr("%n familles prêtes", nullptr, int(index.readyCount())), kCaption2,
            Styles::secondaryLabel(palette()), row, false));
        rowLayout->addStretch(1);
        layout->addWidget(row);
    } else if (index.readyCount() > 0) {
        auto* row = new QWidget(detail);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"),
            tr("%n familles prêtes à comparer", nullptr, int(index.readyCount())), kCaption2,
            Styles::readable(Styles::green(), palette()), row, false));
        rowLayout->addStretch(1);
        // For example, 1200 families ready out of 1500 in the catalogue shows the button; at 1500
        // of 1500 it is left out.
        if (index.readyCount() < catalogue) {
            QPushButton* complete = smallButton(tr("Compléter"), row, true);
            complete->setObjectName(QStringLiteral("completeButton"));
            connect(complete, &QPushButton::clicked, m_session, &IdentifySession::buildGoogleIndex);
            rowLayout->addWidget(complete);
        }
        layout->addWidget(row);
    } else {
        layout->addWidget(textLabel(tr("Glyphora doit d'abord télécharger un échantillon de chaque famille : "
                                       "l'alphabet seul, environ 40 Ko par police, soit à peu près 80 Mo en tout. "
                                       "Comptez quelques minutes, une seule fois : le catalogue est ensuite gardé "
                                       "sur cet ordinateur."),
            kCaption2, Styles::secondaryLabel(palette()), detail));
        QPushButton* prepare = smallButton(tr("Préparer le catalogue…"), detail);
        prepare->setObjectName(QStringLiteral("prepareButton"));
        // With an empty catalogue there is nothing to download, so the button stays disabled.
        prepare->setEnabled(catalogue > 0);
        connect(prepare, &QPushButton::clicked, m_session, &IdentifySession::buildGoogleIndex);
        layout->addWidget(prepare, 0, Qt::AlignLeft);
    }
    // The index error is listed whichever of the three states is shown.
    if (const std::optional<QString>& error = index.lastError()) {
        auto* label = textLabel(*error, kCaption2, Styles::readable(Styles::orange(), palette()), detail);
        label->setObjectName(QStringLiteral("indexError"));
        layout->addWidget(label);
    }
    // Remembered so the next call can remove it. Added last, so it sits under the toggle row.
    m_scopeDetail = detail;
    m_scopeLayout->addWidget(detail);
}

// Spontaneous show events come from the window system, such as a restore after minimising.
// m_appeared makes appear() run once, on the first show the application requested, even if the
// dialog is shown again.
void IdentifyView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !m_appeared) {
        m_appeared = true;
        m_session->appear();
    }
}

// Plain Escape is swallowed so QDialog never rejects on it. Every other key, Escape with a
// modifier included, goes on to QDialog.
void IdentifyView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void IdentifyView::pasteFromClipboard()
{
    // The clipboard is read at click time and its data handed over as it is;
    // IdentifySession::paste decides what it holds.
    m_session->paste(QGuiApplication::clipboard()->mimeData());
}

QString IdentifyView::imageFileFilter()
{
    // The raster formats identification reads (ImageFiles::rasterFormat), where this Qt decodes them: a
    // drawing offered here would only be refused once chosen.
    static const std::pair<const char*, const char*> formats[]
        = { { "png", "*.png" }, { "jpeg", "*.jpg *.jpeg *.jpe" }, { "gif", "*.gif" }, { "bmp", "*.bmp *.dib" },
              { "pgm", "*.pgm" }, { "ppm", "*.ppm" }, { "webp", "*.webp" }, { "tiff", "*.tif *.tiff" } };
    // A format is offered only if this Qt's image readers report it. For example, without a webp
    // reader the filter lists every pattern but *.webp.
    const QList<QByteArray> decoded = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const auto& [format, globs] : formats) {
        if (decoded.contains(QByteArray(format)))
            patterns.append(QLatin1String(globs));
    }
    // Patterns are joined with spaces inside one filter, as QFileDialog expects.
    return tr("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// open() shows the chooser window-modal and returns at once. WA_DeleteOnClose frees it once it
// closes, and ExistingFile allows a single file that exists.
void IdentifyView::openFile()
{
    auto* dialog = new QFileDialog(this, tr("Choisir une image"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(Paths::picturesFolder());
    dialog->setNameFilter(imageFileFilter());
    QPointer<IdentifyView> self(this);
    // The view may be gone by the time a file is chosen; the QPointer check and the empty path
    // check both drop the selection.
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->analyzeFile(path);
    });
    dialog->open();
}

void IdentifyView::analyzeFile(const QString& path)
{
    m_session->analyzeFile(path);
}

void IdentifyView::load(const QMimeData* mimeData)
{
    // Null mime data is ignored; anything else goes to the session to sort out.
    if (mimeData)
        m_session->analyzeData(*mimeData);
}

void IdentifyView::setTargeted(bool targeted)
{
    // Repeated enters or leaves change nothing, so the redraw and the signal follow real changes
    // only.
    if (targeted == m_isTargeted)
        return;
    m_isTargeted = targeted;
    updateDropZone();
    emit isTargetedChanged();
}

// Only drags carrying URLs or an image are accepted and highlighted. Others are ignored, so the
// cursor shows no drop.
void IdentifyView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mimeData = event->mimeData();
    if (!mimeData || (!mimeData->hasUrls() && !mimeData->hasImage())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void IdentifyView::dragMoveEvent(QDragMoveEvent* event)
{
    // Move events follow the enter's decision, kept in m_isTargeted.
    if (m_isTargeted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void IdentifyView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    QDialog::dragLeaveEvent(event);
}

void IdentifyView::dropEvent(QDropEvent* event)
{
    // The highlight is cleared before loading, so it is gone before the session can switch pages.
    setTargeted(false);
    // Accepted whatever it holds; what is no image is then ignored.
    event->acceptProposedAction();
    load(event->mimeData());
}
