/*
 * Drives the duplicates maintenance pane: a stacked layout holds an intro page, a scanning page, a
 * scrolling results page and a failure page, and showCurrent picks one after the model's shown()
 * state. The model's signals steer everything: scanningChanged switches the page, reportChanged
 * rebuilds the results, stageChanged and failureChanged refresh single labels, and expandedChanged
 * makes every GroupRow follow the model's open state. A rebuild throws away the old rows and
 * clears the sample queue before it builds a summary band, the sections the model lists and, if
 * any, the unreadable files. A group head never opens itself: a press asks the model to toggle,
 * and the row builds or deletes its file list when the model reports back. Each file row draws a
 * sample through the view's own SampleRenderQueue and reveals its path through the view's Reveal
 * callback.
 */
#include "ui/maintenance/DuplicatesView.h"

#include "platform/ByteCount.h"
#include "platform/FileManager.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/NarrowRow.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = DuplicatesPaneModel::Kind;
using Group = DuplicatesPaneModel::Group;

namespace {

// Point sizes for the pane's own text; kDuplicatesCaption is also used as a pixel size, for the
// chevron (9) and for the folder symbol (9 + 2 = 11).
constexpr qreal kDuplicatesCaption = 9.0;
constexpr qreal kHeadline = 13.0;
constexpr qreal kKeySize = 11.5;
constexpr qreal kPathSize = 9.0;
constexpr qreal kDetailSize = 8.5;
// Samples are drawn at 13 points in a fixed box 130 wide and int(13 * 1.5) = 19 high.
constexpr double kSampleSize = 13;
constexpr int kSampleWidth = 130;
constexpr int kDuplicatesSymbolSize = 13;
constexpr int kDuplicatesExplanationWidth = 680;

// One line of text cut in the middle when it does not fit, so both ends of a path stay readable.
class MiddleElidedLabel final : public QLabel {
public:
    MiddleElidedLabel(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        // An ignored horizontal policy lets the layout give the label less than its text's width;
        // paintEvent then fits the text to whatever width it got.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // A zero minimum width keeps a long path from forcing its row wider, while the height stays
    // that of one line.
    QSize minimumSizeHint() const override { return { 0, QLabel::minimumSizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        // The text is re-elided on every paint from the current width, so a resize shows more or
        // less of the path with the ellipsis in the middle.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

// Plain text format stops Qt from taking a key or path that looks like markup for rich text.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    Styles::setTextColour(label, colour);
    return label;
}

QLabel* pathLabel(const QString& path, const QColor& colour, QWidget* parent)
{
    auto* label = new MiddleElidedLabel(path, parent);
    label->setObjectName(QStringLiteral("path"));
    label->setFont(Styles::monospaceFont(kPathSize));
    Styles::setTextColour(label, colour);
    return label;
}

QLabel* symbolLabel(const QString& symbol, const QColor& tint, QWidget* parent)
{
    auto* label = new QLabel(parent);
    Symbols::setSymbol(label, symbol, kDuplicatesSymbolSize, tint);
    return label;
}

// Puts a margin-free layout on the widget; callers that want margins set them afterwards.
QHBoxLayout* row(QWidget* widget, int spacing)
{
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A plain frame line draws in the WindowText colour, so the separator's colour is set through that
// palette role.
QFrame* divider(Qt::Orientation orientation, const QColor& colour, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, colour);
    line->setPalette(palette);
    return line;
}

struct KindSymbol {
    const char* symbol;
    bool orange;
};

// Only a PostScript name conflict gets the orange symbol; the return after the switch covers a
// value outside the three cases with the identical-file symbol.
KindSymbol symbolOf(Kind kind)
{
    switch (kind) {
    case Kind::psNameConflict:
        return { "exclamationmark.triangle.fill", true };
    case Kind::identical:
        return { "doc.on.doc.fill", false };
    case Kind::versionDrift:
        return { "clock.arrow.circlepath", false };
    }
    return { "doc.on.doc.fill", false };
}

// The pressable head of a group row: its children only draw, the whole rectangle takes the press.
class GroupToggle final : public QAbstractButton {
public:
    // Tab focus only: a mouse press does not give focus, so the focus frame appears only for
    // keyboard users.
    explicit GroupToggle(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    // The button has no content of its own, so its size is its layout's; with no layout it reports
    // an empty size.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    // Only a focus rectangle is painted here; the labels laid over the button draw the rest.
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(Styles::withAlpha(Styles::accent(palette()), 0.6));
        // Shrinking by one pixel keeps the right and bottom edges of the rectangle inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

// One group: its head, and while open, its files and the reminder that nothing is deleted.
class DuplicatesView::GroupRow final : public QWidget {
public:
    // `reclaimable`: the group's share of the report's figure.
    GroupRow(const Group& group, qint64 reclaimable, DuplicatesView& view, QWidget* parent)
        : QWidget(parent)
        , m_group(group)
        , m_view(view)
    {
        setObjectName(QStringLiteral("groupRow"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(11, 7, 11, 7);
        layout->setSpacing(5);

        m_toggle = new GroupToggle(this);
        m_toggle->setObjectName(QStringLiteral("groupToggle"));
        auto* head = row(m_toggle, 7);
        m_chevron = new QLabel(m_toggle);
        m_chevron->setObjectName(QStringLiteral("chevron"));
        head->addWidget(m_chevron);
        auto* key
            = textLabel(group.key, Styles::font(kKeySize, QFont::Medium), Styles::primaryLabel(palette()), m_toggle);
        key->setObjectName(QStringLiteral("key"));
        head->addWidget(key);
        auto* count = textLabel(DuplicatesPaneModel::fileCountText(group.entries.size()),
            Styles::font(kDuplicatesCaption), Styles::secondaryLabel(palette()), m_toggle);
        count->setObjectName(QStringLiteral("fileCount"));
        head->addWidget(count);
        head->addStretch(1);
        // The reclaimable figure is left out of the head when the group frees nothing.
        if (reclaimable > 0) {
            auto* size = textLabel(ByteCount::text(reclaimable), Styles::font(kDuplicatesCaption),
                Styles::secondaryLabel(palette()), m_toggle);
            size->setObjectName(QStringLiteral("reclaimable"));
            head->addWidget(size);
        }
        layout->addWidget(m_toggle);
        // The press does not open the row directly: the model flips the group and its
        // expandedChanged makes the view call follow on every row, this one included.
        connect(m_toggle, &QAbstractButton::clicked, this, [this] { m_view.model().toggle(m_group.id); });
        // Following once at construction means a group the model already holds open comes back
        // open after a rebuild, such as the one a palette change causes.
        follow();
    }

    const Group& group() const { return m_group; }
    QAbstractButton* toggle() const { return m_toggle; }
    QWidget* files() const { return m_files; }

    // Opens or closes after the model; the file list exists only while open.
    void follow()
    {
        // The chevron is drawn afresh on each call at the widget's device pixel ratio and turned
        // 90 degrees when open; the "open" property mirrors the state for styling or lookup.
        const bool open = m_view.model().isExpanded(m_group.id);
        QPixmap chevron = Symbols::pixmap(QStringLiteral("chevron.right"), int(kDuplicatesCaption),
            Styles::tertiaryLabel(palette()), devicePixelRatioF());
        if (open)
            chevron = chevron.transformed(QTransform().rotate(90));
        m_chevron->setPixmap(chevron);
        m_chevron->setProperty(Symbols::kProperty, QStringLiteral("chevron.right"));
        m_chevron->setProperty("open", open);
        // The file list changes only when the state changes, so repeated follow calls with the
        // same state leave it untouched.
        if (open && !m_files)
            buildFiles();
        else if (!open && m_files) {
            // Deleting the list widget takes its file rows, sample labels and note with it.
            delete m_files;
            m_files = nullptr;
        }
    }

private:
    void buildFiles()
    {
        // The list goes below the head in the row's QVBoxLayout; the static_cast relies on the
        // constructor having installed that layout.
        m_files = new QWidget(this);
        m_files->setObjectName(QStringLiteral("files"));
        auto* list = column(m_files, 4);
        list->setContentsMargins(18, 0, 0, 4);
        // One row per file in the group, in the group's order, with the reminder note last.
        for (const DuplicateScanner::FileEntry& entry : m_group.entries)
            list->addWidget(fileRow(entry));
        auto* note = textLabel(
            DuplicatesView::tr(
                "Glyphora ne supprime jamais de fichier. Ouvrez-les dans le gestionnaire de fichiers pour décider."),
            Styles::font(kDuplicatesCaption), Styles::secondaryLabel(palette()), m_files);
        note->setObjectName(QStringLiteral("note"));
        note->setWordWrap(true);
        note->setContentsMargins(0, 2, 0, 0);
        list->addWidget(note);
        static_cast<QVBoxLayout*>(layout())->addWidget(m_files);
    }

    QWidget* fileRow(const DuplicateScanner::FileEntry& entry)
    {
        auto* fileRow = new QWidget(m_files);
        fileRow->setObjectName(QStringLiteral("fileRow"));
        fileRow->setProperty("path", entry.path);
        auto* layout = row(fileRow, 8);

        // Samples render through the view's queue, which rebuildResults clears before these labels
        // are deleted.
        auto* sample = new QueuedSampleLabel(*m_view.m_samples, fileRow);
        sample->setObjectName(QStringLiteral("family"));
        sample->setFixedSize(kSampleWidth, int(kSampleSize * 1.5));
        // The key joins the group id and the path, so a file listed in two groups gets two keys;
        // face index 0 is drawn, a file whose stamp cannot be read gets a default stamp, and a
        // file with no PostScript name passes an empty one.
        sample->setContent({ m_group.id.toString() + entry.path, FaceLocation { entry.path, 0 },
            FileStamp::of(entry.path).value_or(FileStamp {}), entry.postScriptNames.value(0), entry.family, kSampleSize,
            1, QueuedSampleLabel::Tone::primary });
        layout->addWidget(sample);

        auto* texts = new QWidget(fileRow);
        auto* textsLayout = column(texts, 0);
        textsLayout->addWidget(pathLabel(entry.path, Styles::secondaryLabel(palette()), texts));
        // The version line is added only for entries that carry a version.
        if (entry.version) {
            auto* version
                = textLabel(*entry.version, Styles::font(kDetailSize), Styles::secondaryLabel(palette()), texts);
            version->setObjectName(QStringLiteral("version"));
            textsLayout->addWidget(version);
        }
        // The text column takes all spare width, so the path is elided before the size and reveal
        // button are squeezed.
        layout->addWidget(texts, 1);

        auto* size = textLabel(
            ByteCount::text(entry.size), Styles::font(kDetailSize), Styles::secondaryLabel(palette()), fileRow);
        size->setObjectName(QStringLiteral("size"));
        layout->addWidget(size);

        auto* reveal = new QToolButton(fileRow);
        reveal->setObjectName(QStringLiteral("revealButton"));
        reveal->setAutoRaise(true);
        reveal->setCursor(Qt::PointingHandCursor);
        Symbols::setSymbol(
            reveal, QStringLiteral("folder"), int(kDuplicatesCaption) + 2, Styles::tertiaryLabel(palette()));
        // The design hands this title over as it stands, without a lookup.
        HoverHelp::attachVerbatim(reveal, QStringLiteral("Afficher dans le gestionnaire de fichiers"));
        // The lambda captures its own copy of the path, so a click needs nothing but that string.
        const QString path = entry.path;
        // m_reveal is FileManager::reveal unless the view was given another callback.
        connect(reveal, &QToolButton::clicked, this, [this, path] { m_view.m_reveal(path); });
        layout->addWidget(reveal);
        return fileRow;
    }

    Group m_group;
    DuplicatesView& m_view;
    GroupToggle* m_toggle;
    QLabel* m_chevron;
    QWidget* m_files = nullptr;
};

// Builds the pane's slot entry: a kept pane whose factory makes a view with the default model; the
// renderer is captured by reference, so it must outlive the factory.
PaneSlot::Pane DuplicatesView::pane(Reveal reveal, FaceRenderer& renderer)
{
    return { SidebarSelection::Kind::duplicates, QStringLiteral("DuplicatesSlot"), PaneSlot::Lifetime::kept,
        [reveal = std::move(reveal), &renderer](
            QWidget* parent) { return new DuplicatesView(renderer, parent, nullptr, reveal); } };
}

// A null model is replaced by a fresh DuplicatesPaneModel and an empty Reveal by
// FileManager::reveal.
DuplicatesView::DuplicatesView(
    FaceRenderer& renderer, QWidget* parent, std::unique_ptr<DuplicatesPaneModel> model, Reveal reveal)
    : QWidget(parent)
    , m_model(model ? std::move(model) : std::make_unique<DuplicatesPaneModel>())
    , m_reveal(reveal ? std::move(reveal) : Reveal(FileManager::reveal))
    , m_samples(std::make_unique<SampleRenderQueue>(renderer))
    , m_panes(new QStackedLayout(this))
    , m_intro(new ContentUnavailableView(QStringLiteral("doc.on.doc"), tr("Ménage de la bibliothèque"), this))
    , m_scanningView(new QWidget(this))
    , m_failed(
          new ContentUnavailableView(QStringLiteral("exclamationmark.triangle"), tr("Ménage de la bibliothèque"), this))
    , m_results(new QScrollArea(this))
{
    setObjectName(QStringLiteral("DuplicatesView"));

    m_intro->setObjectName(QStringLiteral("intro"));
    m_intro->setDescription(
        tr("Glyphora lit directement les fichiers de vos dossiers de polices, et non l'index, pour trouver les "
           "conflits de nom PostScript, les fichiers identiques et les versions qui se chevauchent. Le système "
           "masque ces doublons : c'est pourquoi ils sont invisibles ailleurs."));
    // The start button, the retry button and the results' rescan button all run the same model
    // scan.
    auto* start = new ProminentButton(tr("Lancer l'analyse"), ProminentButton::Size::regular);
    start->setObjectName(QStringLiteral("startButton"));
    start->setDefault(true);
    m_intro->addAction(start);
    connect(start, &QPushButton::clicked, m_model.get(), &DuplicatesPaneModel::runScan);

    m_scanningView->setObjectName(QStringLiteral("scanningView"));
    auto* scanning = column(m_scanningView, 14);
    scanning->addStretch(1);
    auto* spinner = new QProgressBar(m_scanningView);
    // A 0..0 range turns the progress bar into an indeterminate busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    scanning->addWidget(spinner, 0, Qt::AlignHCenter);
    m_stage = textLabel(QString(), Styles::font(Styles::kCallout), Styles::secondaryLabel(palette()), m_scanningView);
    m_stage->setObjectName(QStringLiteral("stage"));
    scanning->addWidget(m_stage, 0, Qt::AlignHCenter);
    m_scanNote = textLabel(tr("Les fichiers de même taille sont comparés par empreinte SHA-256."),
        Styles::font(Styles::kCaption), Styles::secondaryLabel(palette()), m_scanningView);
    scanning->addWidget(m_scanNote, 0, Qt::AlignHCenter);
    scanning->addStretch(1);

    // A failed scan says why and offers the scan again.
    m_failed->setObjectName(QStringLiteral("failed"));
    auto* retry = new ProminentButton(tr("Relancer"), ProminentButton::Size::regular);
    retry->setObjectName(QStringLiteral("retryButton"));
    m_failed->addAction(retry);
    connect(retry, &QPushButton::clicked, m_model.get(), &DuplicatesPaneModel::runScan);

    m_results->setObjectName(QStringLiteral("results"));
    m_results->setWidgetResizable(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Adding a widget does not decide the page shown; showCurrent does, at the end of the
    // constructor's rebuildResults and on each scanningChanged.
    m_panes->addWidget(m_intro);
    m_panes->addWidget(m_scanningView);
    m_panes->addWidget(m_results);
    m_panes->addWidget(m_failed);

    connect(m_model.get(), &DuplicatesPaneModel::scanningChanged, this, &DuplicatesView::showCurrent);
    connect(m_model.get(), &DuplicatesPaneModel::reportChanged, this, &DuplicatesView::rebuildResults);
    connect(m_model.get(), &DuplicatesPaneModel::stageChanged, this, [this] { m_stage->setText(m_model->stage()); });
    connect(m_model.get(), &DuplicatesPaneModel::expandedChanged, this, [this] {
        // as_const keeps the loop from detaching the shared row list.
        for (GroupRow* groupRow : std::as_const(m_rows))
            groupRow->follow();
    });
    connect(m_model.get(), &DuplicatesPaneModel::failureChanged, this,
        [this] { m_failed->setDescription(m_model->failure().value_or(QString())); });
    // Signals report only later changes, so the stage text and results are brought up to the
    // model's present state here.
    m_stage->setText(m_model->stage());
    rebuildResults();
}

DuplicatesView::~DuplicatesView() = default;

void DuplicatesView::changeEvent(QEvent* event)
{
    // The base handler runs first so the widget's own palette is already updated when the colours
    // are read.
    QWidget::changeEvent(event);
    // Colours are set when the results are built; a new palette (dark or light) builds them again.
    if (event->type() == QEvent::PaletteChange && m_stage && m_scanNote) {
        Styles::setTextColour(m_stage, Styles::secondaryLabel(palette()));
        Styles::setTextColour(m_scanNote, Styles::secondaryLabel(palette()));
        rebuildResults();
    }
}

void DuplicatesView::showCurrent()
{
    switch (m_model->shown()) {
    case DuplicatesPaneModel::Shown::intro:
        m_panes->setCurrentWidget(m_intro);
        break;
    case DuplicatesPaneModel::Shown::scanning:
        m_panes->setCurrentWidget(m_scanningView);
        break;
    case DuplicatesPaneModel::Shown::results:
        m_panes->setCurrentWidget(m_results);
        break;
    case DuplicatesPaneModel::Shown::failed:
        m_panes->setCurrentWidget(m_failed);
        break;
    }
}

void DuplicatesView::rebuildResults()
{
    // The row pointers go first because their widgets die with the old content below, and
    // expandedChanged must not reach them.
    m_rows.clear();
    // The queue is emptied before the sample labels that used it are deleted.
    m_samples->clear();
    // takeWidget hands back the old content, which is deleted; with none it returns null and the
    // delete does nothing.
    delete m_results->takeWidget();
    // Without a report the scroll area stays empty; showCurrent still chooses the page from the
    // model's state.
    if (const std::optional<DuplicatesPaneModel::Report>& report = m_model->report()) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("resultsContent"));
        auto* layout = column(content, 20);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(summary(*report, content));
        for (const DuplicatesPaneModel::Section& kindSection : DuplicatesPaneModel::sections(*report))
            layout->addWidget(section(kindSection, content));
        // The unreadable-files section appears only when the report lists at least one.
        if (!report->broken.isEmpty())
            layout->addWidget(brokenSection(*report, content));
        layout->addStretch(1);
        m_results->setWidget(content);
    }
    // Ending with showCurrent makes the first rebuild also pick the starting page.
    showCurrent();
}

QWidget* DuplicatesView::summary(const DuplicatesPaneModel::Report& report, QWidget* parent)
{
    // The band's fill is the quaternary fill colour at 0.1 × 0.35 = 0.035 of its alpha.
    auto* band = new FilledBox(Styles::withAlpha(Styles::quaternaryFill(palette()), 0.1 * 0.35), 9, parent);
    band->setObjectName(QStringLiteral("summary"));
    auto* layout = row(band, 22);
    layout->setContentsMargins(16, 16, 16, 16);
    // One cell per summary entry; a flagged count is drawn in orange made readable on the current
    // palette.
    for (const DuplicatesPaneModel::SummaryCell& cell : DuplicatesPaneModel::summaryCells(report)) {
        auto* box = new QWidget(band);
        box->setObjectName(QStringLiteral("summaryCell"));
        box->setProperty("kind", Group::rawValue(cell.kind));
        auto* cellLayout = column(box, 1);
        auto* count = textLabel(QString::number(cell.count), Styles::font(Styles::kTitle2, QFont::Medium),
            cell.flagged ? Styles::readable(Styles::orange(), palette()) : Styles::primaryLabel(palette()), box);
        count->setObjectName(QStringLiteral("count"));
        count->setProperty("flagged", cell.flagged);
        cellLayout->addWidget(count);
        cellLayout->addWidget(
            textLabel(cell.label, Styles::font(kDuplicatesCaption), Styles::secondaryLabel(palette()), box));
        layout->addWidget(box, 0, Qt::AlignVCenter);
    }
    // The divider and reclaimable box appear only when the report's total is above zero.
    if (report.totalReclaimable() > 0) {
        QFrame* line = divider(Qt::Vertical, Styles::separator(palette()), band);
        line->setFixedHeight(30);
        layout->addWidget(line, 0, Qt::AlignVCenter);
        auto* box = new QWidget(band);
        box->setObjectName(QStringLiteral("reclaimable"));
        auto* boxLayout = column(box, 1);
        boxLayout->addWidget(textLabel(ByteCount::text(report.totalReclaimable()),
            Styles::font(Styles::kTitle2, QFont::Medium), Styles::primaryLabel(palette()), box));
        boxLayout->addWidget(
            textLabel(tr("récupérables"), Styles::font(kDuplicatesCaption), Styles::secondaryLabel(palette()), box));
        layout->addWidget(box, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    auto* again = new QPushButton(tr("Relancer"), band);
    again->setObjectName(QStringLiteral("rescanButton"));
    again->setFont(Styles::font(Styles::kCaption));
    // The rescan button sits at the band's right end, pushed there by the stretch before it.
    connect(again, &QPushButton::clicked, m_model.get(), &DuplicatesPaneModel::runScan);
    layout->addWidget(again, 0, Qt::AlignVCenter);
    return band;
}

QWidget* DuplicatesView::section(const DuplicatesPaneModel::Section& kindSection, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("section"));
    box->setProperty("kind", Group::rawValue(kindSection.kind));
    auto* layout = column(box, 9);

    auto* header = new QWidget(box);
    auto* headerLayout = row(header, 6);
    const KindSymbol symbol = symbolOf(kindSection.kind);
    // The kind's symbol is orange or secondary after symbolOf, beside the kind's label and its
    // total.
    headerLayout->addWidget(symbolLabel(
        QLatin1String(symbol.symbol), symbol.orange ? Styles::orange() : Styles::secondaryLabel(palette()), header));
    headerLayout->addWidget(textLabel(Group::label(kindSection.kind), Styles::font(kHeadline, QFont::DemiBold),
        Styles::primaryLabel(palette()), header));
    auto* total = textLabel(
        QString::number(kindSection.total), Styles::font(Styles::kCaption), Styles::secondaryLabel(palette()), header);
    total->setObjectName(QStringLiteral("total"));
    headerLayout->addWidget(total);
    headerLayout->addStretch(1);
    layout->addWidget(header);

    auto* explanation = textLabel(
        Group::explanation(kindSection.kind), Styles::font(Styles::kCaption), Styles::secondaryLabel(palette()), box);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    explanation->setMaximumWidth(kDuplicatesExplanationWidth);
    addNarrowRow(layout, explanation);

    // The group list uses a lighter fill than the summary band: 0.1 × 0.2 = 0.02 of the colour's
    // alpha.
    auto* list = new FilledBox(Styles::withAlpha(Styles::quaternaryFill(palette()), 0.1 * 0.2), 7, box);
    list->setObjectName(QStringLiteral("groups"));
    auto* listLayout = column(list, 0);
    // listed and reclaimable are read as parallel lists by index, so reclaimable needs an entry
    // for each listed group; every row, the last too, is followed by a divider.
    for (qsizetype i = 0; i < kindSection.listed.size(); ++i) {
        auto* groupRow = new GroupRow(kindSection.listed.at(i), kindSection.reclaimable.at(i), *this, list);
        // Rows are recorded so expandedChanged can reach each of them.
        m_rows.append(groupRow);
        listLayout->addWidget(groupRow);
        listLayout->addWidget(divider(Qt::Horizontal, Styles::separator(palette()), list));
    }
    layout->addWidget(list);

    // A "more" line appears only when the section carries one.
    if (kindSection.more) {
        auto* more
            = textLabel(*kindSection.more, Styles::font(kDuplicatesCaption), Styles::secondaryLabel(palette()), box);
        more->setObjectName(QStringLiteral("more"));
        layout->addWidget(more);
    }
    return box;
}

QWidget* DuplicatesView::brokenSection(const DuplicatesPaneModel::Report& report, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("brokenSection"));
    auto* layout = column(box, 7);

    auto* header = new QWidget(box);
    auto* headerLayout = row(header, 6);
    headerLayout->addWidget(symbolLabel(QStringLiteral("xmark.octagon"), Styles::red(), header));
    headerLayout->addWidget(textLabel(
        tr("Fichiers illisibles"), Styles::font(kHeadline, QFont::DemiBold), Styles::primaryLabel(palette()), header));
    // The header counts every unreadable file in the report, while the rows below come from
    // listedBroken.
    auto* total = textLabel(QString::number(report.broken.size()), Styles::font(Styles::kCaption),
        Styles::secondaryLabel(palette()), header);
    total->setObjectName(QStringLiteral("total"));
    headerLayout->addWidget(total);
    headerLayout->addStretch(1);
    layout->addWidget(header);

    layout->addWidget(textLabel(tr("Ces fichiers sont déclarés par le système mais ne peuvent plus être lus."),
        Styles::font(Styles::kCaption), Styles::secondaryLabel(palette()), box));
    // Each unreadable path gets a middle-elided line, so its folder and file name stay visible.
    for (const QString& path : DuplicatesPaneModel::listedBroken(report))
        layout->addWidget(pathLabel(path, Styles::secondaryLabel(palette()), box));
    return box;
}
