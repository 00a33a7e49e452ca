/*
 * The library management sheet: a fixed-size window-modal dialog with a header, a divider and a
 * scroll area whose content is thrown away and rebuilt from scratch each time the manager, the
 * library or the activation state signals a change. The content starts with the last report or
 * error, then shows exactly one of four sections (work in progress, unreadable move record,
 * migrated library, library still under the system), and `m_section` records which. A move plan is
 * computed off the main thread when the sheet is shown and when work ends; numbered requests let a
 * late, outdated plan be dropped. Each rebuild forgets the progress, warning and start-button
 * pointers that only some sections recreate, then `updateProgress` and `updateBackupChoice` push
 * current values into whichever exist. The move and the restore each start only from the accept
 * button of a confirmation box.
 */
#include "ui/maintenance/LibraryManagerView.h"

#include "app/CountTexts.h"
#include "app/LibraryManager.h"
#include "app/LibraryState.h"
#include "library/ActivationManager.h"
#include "platform/ByteCount.h"
#include "platform/Localization.h"
#include "platform/Paths.h"
#include "platform/WorkPools.h"
#include "ui/inspector/Field.h"
#include "ui/inspector/Section2.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/FilledBox.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/SelectableText.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// Point sizes for the small captions and the sheet's headline, and the pixel size of the symbols
// drawn beside texts.
constexpr qreal kManagerCaption = 9.0;
constexpr qreal kManagerHeadline = 13.0;
constexpr int kManagerSymbolSize = 12;
constexpr int kManagerProgressSteps = 1000;

#define KEY(text)                                                                                                      \
    TextKey                                                                                                            \
    {                                                                                                                  \
        "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", text)                                            \
    }

// Plain text format, so a file name such as "<b>x.ttf" shows its brackets instead of turning bold.
// Wrapping is the default; the header labels pass false so they stay on one line.
QLabel* textLabel(const QString& text, qreal size, const QColor& colour, QWidget* parent, bool wraps = true)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Styles::font(size));
    label->setWordWrap(wraps);
    Styles::setTextColour(label, colour);
    return label;
}

// A text that names files: a file name is one word of up to 255 bytes, wider than the sheet, which a label
// would not break and would widen the sheet's content with, cutting the sentence at its right edge. This one
// breaks such a word anywhere, so the sentence reads whole, down to the reason at its end.
SelectableText* namingText(const QString& text, qreal size, const QColor& colour, QWidget* parent)
{
    auto* label = new SelectableText(parent);
    label->setText(text);
    label->setFont(Styles::font(size));
    Styles::setTextColour(label, colour);
    return label;
}

// The same for a message box, whose label breaks only between words: each long file name the text holds
// may break between any two of its characters. A name that fits any line stays whole.
QString breakingLongNames(QString text, const QList<LibraryMover::NotMoved>& files)
{
    // Names of 40 characters or fewer are left alone. Longer ones are walked grapheme by grapheme,
    // so a zero-width space never splits a base letter from its accent or a surrogate pair. For a
    // long name starting "abc", the boundaries come at 1, 2 and 3, giving "a", break, "b", break,
    // "c"; no break goes before the first grapheme because `from` is still 0 then.
    constexpr qsizetype kLongName = 40;
    constexpr QChar kZeroWidthSpace(0x200B);
    for (const LibraryMover::NotMoved& file : files) {
        if (file.file.size() <= kLongName)
            continue;
        QString breaking;
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, file.file);
        qsizetype from = 0;
        // `toNextBoundary` returns -1 once the end has been passed, which ends the loop after the
        // last grapheme is appended.
        for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
            if (from > 0)
                breaking += kZeroWidthSpace;
            breaking += QStringView(file.file).mid(from, at - from);
            from = at;
        }
        // Replaces every case-sensitive occurrence of the name in the text with its breakable
        // form.
        text.replace(file.file, breaking);
    }
    return text;
}

// A symbol and a text side by side, both in one colour.
QWidget* symbolLabel(const QString& symbol, const QString& text, qreal size, const QColor& colour, QWidget* parent)
{
    // The icon is aligned to the top, so when the text wraps it stays beside the first line
    // instead of centring on the block.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* icon = new QLabel(row);
    Symbols::setSymbol(icon, symbol, kManagerSymbolSize, colour);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, size, colour, row), 1);
    return row;
}

// A column with no margins of its own, so nested sections line up with their parents' edges and
// only the spacing differs.
QVBoxLayout* managerColumn(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Converts to local time first, then writes the day, the locale's abbreviated month and the
// four-digit year, followed by the locale's short time format.
QString dateText(const QDateTime& date)
{
    const QLocale locale = Localization::locale();
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat);
}

// The planner used when the constructor is given none; callers may pass their own planner to
// change how the plan is made.
LibraryMover::Plan defaultPlan()
{
    return LibraryMover::plan();
}

} // namespace

// The plan stays empty until the first `showEvent`, so the first rebuild shows the analysing state
// (or the migrated state without a remaining section). `m_subtitle` starts as null and is created
// below, before the first `rebuild` reads it in `updateHeader`.
LibraryManagerView::LibraryManagerView(
    LibraryManager& manager, LibraryState& library, ActivationManager& activation, QWidget* parent, Planner planner)
    : QDialog(parent)
    , m_manager(manager)
    , m_library(library)
    , m_activation(activation)
    , m_planner(planner ? std::move(planner) : Planner(defaultPlan))
    , m_subtitle(nullptr)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("LibraryManagerView"));
    setWindowTitle(tr("Bibliothèque"));
    // Window-modal: only the parent window is blocked while the sheet is open, not the whole
    // application.
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 14, 14, 14);
    auto* titles = new QWidget(header);
    auto* titlesLayout = managerColumn(titles, 2);
    auto* title = textLabel(tr("Bibliothèque"), kManagerHeadline, Styles::primaryLabel(palette()), titles, false);
    title->setFont(Styles::font(kManagerHeadline, QFont::DemiBold));
    m_subtitle = textLabel(QString(), Styles::kCaption, Styles::secondaryLabel(palette()), titles, false);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titlesLayout->addWidget(title);
    titlesLayout->addWidget(m_subtitle);
    headerLayout->addWidget(titles, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    auto* close = new QPushButton(tr("Fermer"), header);
    close->setObjectName(QStringLiteral("closeButton"));
    // Not auto-default, so pressing Return in another control of the sheet does not close it
    // through this button.
    close->setAutoDefault(false);
    // Escape closes the sheet as the dialog's own key; Ctrl+Escape too, though some desktops take it.
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape));
    // `accept` closes the sheet; no state is saved on close, since every change runs through the
    // manager as it happens.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    headerLayout->addWidget(close, 0, Qt::AlignVCenter);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The vertical bar is always shown, so the content width is the same whether or not the
    // content overflows. There is no horizontal bar, so every text must fit the width; that is why
    // long file names are made breakable.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(divider);
    layout->addWidget(m_scroll, 1);

    // `computePlan` is asynchronous: the `rebuild` just below still uses the previous plan, and
    // `setPlan` rebuilds again when the new one arrives. The scroll to the report happens only
    // once work has stopped.
    connect(&m_manager, &LibraryManager::workingChanged, this, [this] {
        // What is left to move changed: the figures and the take-over follow the folder as it is now.
        if (!m_manager.working() && isVisible())
            computePlan();
        rebuild();
        if (!m_manager.working())
            showReport();
    });
    connect(&m_manager, &LibraryManager::manifestChanged, this, &LibraryManagerView::rebuild);
    // Both signals share one handler: the report and the error each appear at the top of the
    // content, so after either the view scrolls back up to show it.
    for (auto changed : { &LibraryManager::reportChanged, &LibraryManager::errorChanged }) {
        connect(&m_manager, changed, this, [this] {
            rebuild();
            showReport();
        });
    }
    connect(&m_manager, &LibraryManager::progressChanged, this, &LibraryManagerView::updateProgress);
    connect(&m_manager, &LibraryManager::installedCopiesLeftOutChanged, this, &LibraryManagerView::rebuild);
    connect(&m_library, &LibraryState::familiesChanged, this, &LibraryManagerView::rebuild);
    connect(&m_activation, &ActivationManager::activePathsChanged, this, &LibraryManagerView::rebuild);
    connect(&m_activation, &ActivationManager::lastErrorChanged, this, &LibraryManagerView::rebuild);

    // Called before the first `rebuild`, so the first content is built from the state the manager
    // has once it knows the sheet is open.
    m_manager.sheetOpened();
    rebuild();
}

// Only non-spontaneous shows, which the program itself triggers, start a plan. A show sent by the
// window system, such as un-minimising, does not start a new scan of the disk.
void LibraryManagerView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        computePlan();
}

void LibraryManagerView::computePlan()
{
    // Listing the folders and asking for free space touch the disk: off the main thread. A plan that
    // arrives after a newer request was made is dropped.
    struct Planned {
        LibraryMover::Plan plan;
        QList<LibraryMover::Backup> backups;
    };
    // Each call takes a new number, so only the latest request is applied. If a slow scan finishes
    // after a newer one has started, its number no longer matches `m_planRequest` and its result
    // is thrown away.
    const qint64 request = ++m_planRequest;
    QPointer<LibraryManagerView> self(this);
    auto* watcher = new QFutureWatcher<Planned>(this);
    connect(watcher, &QFutureWatcher<Planned>::finished, this, [self, watcher, request] {
        // The watcher is released on every path, including the dropped ones, so stale requests do
        // not pile up as children of the view.
        watcher->deleteLater();
        if (!self || request != self->m_planRequest)
            return;
        const Planned planned = watcher->result();
        self->m_backups = planned.backups;
        self->setPlan(planned.plan);
    });
    // The planner is copied into the task and the recorded backup path is read now, on the main
    // thread, so the worker never touches the view or the manager. The pool is the program's pool
    // for work the user asked for.
    watcher->setFuture(QtConcurrent::run(
        &WorkPools::userInitiated(), [planner = m_planner, recorded = m_manager.manifest().backupPath] {
            return Planned { planner(), LibraryMover::backups(recorded) };
        }));
}

// Storing the plan and rebuilding lets the sections that depend on it (file counts, remaining
// files, take-over controls) appear, and the rebuild's `updateBackupChoice` then applies the new
// space figures.
void LibraryManagerView::setPlan(const LibraryMover::Plan& plan)
{
    m_plan = plan;
    rebuild();
}

// An unreadable record comes before the migrated state in the subtitle, matching the section
// `rebuild` picks.
void LibraryManagerView::updateHeader()
{
    if (m_manager.unreadableManifest())
        m_subtitle->setText(tr("Registre des déplacements illisible"));
    else
        m_subtitle->setText(m_manager.isMigrated() ? tr("Gérée par Glyphora") : tr("Gérée par le système"));
}

// The four pointers are cleared first because only some sections recreate them. A section without
// a start button would otherwise leave `m_startButton` pointing into content that is about to be
// deleted, and the update calls at the end would then write to it.
void LibraryManagerView::rebuild()
{
    updateHeader();
    m_progressBar = nullptr;
    m_progressText = nullptr;
    m_spaceWarning = nullptr;
    m_startButton = nullptr;

    // Built without a parent: `setWidget` below makes the scroll area its owner.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(18);
    // The outcome of the last operation comes first, above whatever the sheet offers next: a report below
    // the fold would let the user start again without reading it.
    if (const std::optional<QString>& report = m_manager.report())
        layout->addWidget(resultBox(*report, false));
    if (const std::optional<QString>& error = m_manager.error())
        layout->addWidget(resultBox(*error, true));
    // Precedence of the sections: running work first, then an unreadable record, then the migrated
    // library, and otherwise the library still under the system.
    if (m_manager.working()) {
        m_section = Section::progress;
        layout->addWidget(progressSection());
    } else if (const std::optional<QString>& unreadable = m_manager.unreadableManifest()) {
        m_section = Section::unreadableManifest;
        layout->addWidget(unreadableManifestSection(*unreadable));
    } else if (m_manager.isMigrated()) {
        m_section = Section::migrated;
        layout->addWidget(migratedSection());
    } else {
        m_section = Section::notMigrated;
        layout->addWidget(notMigratedSection());
    }
    layout->addStretch(1);

    // The old content may hold the widget whose signal got us here: it goes once that signal is done.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // The section builders run before this line, so while they run `m_content` still refers to the
    // old content.
    m_content = content;
    m_scroll->setWidget(content);
    // These calls fill in the freshly made bar and controls at once, instead of leaving them blank
    // until the next progress or checkbox signal.
    updateProgress();
    updateBackupChoice();
}

// Scrolls to the top only when there is something to read there; other rebuilds leave the scroll
// position to Qt.
void LibraryManagerView::showReport()
{
    if (m_manager.report() || m_manager.error())
        m_scroll->verticalScrollBar()->setValue(0);
}

void LibraryManagerView::updateProgress()
{
    // The clamp keeps a value outside 0–1 on the bar: 1.2 shows as 1000 and -0.1 as 0.
    if (m_progressBar)
        m_progressBar->setValue(
            int(std::lround(std::clamp(m_manager.progressValue(), 0.0, 1.0) * kManagerProgressSteps)));
    if (m_progressText)
        m_progressText->setText(m_manager.progressText());
}

// Without a plan neither the warning nor the button can be judged, so they keep their defaults.
// Space counts only when a backup is asked for: with the backup off, a plan with files enables the
// button even if the disk is short. With it on and space short, the warning shows and the button
// is disabled.
void LibraryManagerView::updateBackupChoice()
{
    if (!m_plan)
        return;
    const bool shortOfSpace = m_makeBackup && LibraryManager::isShortOfSpace(*m_plan);
    if (m_spaceWarning)
        m_spaceWarning->setVisible(shortOfSpace);
    if (m_startButton)
        m_startButton->setEnabled(!m_plan->files.isEmpty() && !shortOfSpace);
}

// Sets the two members that `updateProgress` writes to. The bar has its text hidden because the
// label below it carries the manager's progress text.
QWidget* LibraryManagerView::progressSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("progressSection"));
    auto* layout = managerColumn(section, 10);
    m_progressBar = new QProgressBar(section);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, kManagerProgressSteps);
    m_progressBar->setTextVisible(false);
    m_progressText = textLabel(QString(), Styles::kCaption, Styles::secondaryLabel(palette()), section);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    layout->addWidget(m_progressBar);
    layout->addWidget(m_progressText);
    layout->addWidget(textLabel(tr("Ne quittez pas Glyphora pendant l'opération."), kManagerCaption,
        Styles::secondaryLabel(palette()), section));
    return section;
}

// The migrated library: its status, the activation controls, the way back, and the files still
// left to take over if the plan finds any.
QWidget* LibraryManagerView::migratedSection()
{
    const MigrationManifest& manifest = m_manager.manifest();
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("migratedSection"));
    auto* layout = managerColumn(section, 16);

    auto* status
        = new Section2(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "État") }, section);
    // Summed as 64-bit values, so a library of many large files does not overflow the total.
    qint64 size = 0;
    for (const MigrationManifest::Entry& entry : manifest.entries)
        size += entry.size;
    status->addWidget(
        new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Fichiers gérés") },
            QString::number(manifest.entries.size()), false, false, status));
    status->addWidget(new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Taille") },
        ByteCount::text(size), false, false, status));
    status->addWidget(new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Actives") },
        QString::number(m_activation.activePaths().size()), false, false, status));
    // Every take-over with a backup made its own folder; until the disk was looked at, the recorded one.
    QList<LibraryMover::Backup> backups = m_backups;
    if (backups.isEmpty() && manifest.backupPath)
        backups.append({ *manifest.backupPath, {} });
    if (!backups.isEmpty())
        status->addWidget(backupRows(backups));
    // Later take-overs keep the record's date: it is that of the first one.
    status->addWidget(new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Migrée le") },
        tr("%1 (première prise en main)").arg(dateText(manifest.createdAt)), false, false, status));
    layout->addWidget(status);

    auto* activation = new Section2(
        TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Activation") }, section);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* activateAll = new QPushButton(tr("Tout activer"), activation);
    activateAll->setObjectName(QStringLiteral("activateAllButton"));
    auto* deactivateAll = new QPushButton(tr("Tout désactiver"), activation);
    deactivateAll->setObjectName(QStringLiteral("deactivateAllButton"));
    for (QPushButton* button : { activateAll, deactivateAll }) {
        button->setAutoDefault(false);
        button->setFont(Styles::font(Styles::kCaption));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(activateAll, &QPushButton::clicked, this, [this] { m_manager.activateAll(); });
    connect(deactivateAll, &QPushButton::clicked, this, [this] { m_manager.deactivateAll(); });
    activation->addLayout(buttons);
    activation->addWidget(textLabel(tr("Activez une collection depuis la barre latérale pour ne garder que les polices "
                                       "d'un projet. Les polices désactivées restent visibles dans Glyphora, dans « "
                                       "Bibliothèque Glyphora »."),
        kManagerCaption, Styles::secondaryLabel(palette()), activation));
    // The line appears only when some installed copies were left out, with the count worded by
    // `CountTexts`.
    if (const int leftOut = m_manager.installedCopiesLeftOut(); leftOut > 0) {
        QLabel* line = textLabel(CountTexts::installedCopiesNotActivated(leftOut), kManagerCaption,
            Styles::secondaryLabel(palette()), activation);
        line->setObjectName(QStringLiteral("copiesLeftOut"));
        activation->addWidget(line);
    }
    // The last activation error is shown in the readable orange, and is rebuilt away when
    // `lastErrorChanged` fires again.
    if (const std::optional<QString> error = m_activation.lastError()) {
        QLabel* line = textLabel(*error, kManagerCaption, Styles::readable(Styles::orange(), palette()), activation);
        line->setObjectName(QStringLiteral("activationError"));
        activation->addWidget(line);
    }
    layout->addWidget(activation);

    // The way back comes before the files left to take over, whose controls would push it below the
    // sheet's visible part.
    auto* divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    auto* back = new Section2(
        TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Revenir en arrière") }, section);
    back->addWidget(textLabel(tr("Remet chaque fichier dans %1 et redonne la main au système.")
                                  .arg(Paths::displayPath(Paths::userFontsFolder())),
        Styles::kCaption, Styles::secondaryLabel(palette()), back));
    auto* restore = new QPushButton(tr("Tout restaurer"), back);
    restore->setObjectName(QStringLiteral("restoreButton"));
    restore->setAutoDefault(false);
    Symbols::setSymbol(restore, QStringLiteral("arrow.uturn.backward"), kManagerSymbolSize, Styles::red());
    QPalette destructive = restore->palette();
    destructive.setColor(QPalette::ButtonText, Styles::red());
    restore->setPalette(destructive);
    connect(restore, &QPushButton::clicked, this, &LibraryManagerView::confirmRestore);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(restore);
    restoreRow->addStretch(1);
    back->addLayout(restoreRow);
    layout->addWidget(back);

    // Files still in the fonts folder (a move that stopped, or fonts added since) can be taken over too.
    if (m_plan && !m_plan->files.isEmpty()) {
        auto* remaining = new Section2(
            TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Reste à déplacer") }, section);
        remaining->setObjectName(QStringLiteral("remainingSection"));
        QLabel* count = textLabel(tr("%n fichiers de police restent dans %1.", nullptr, int(m_plan->files.size()))
                                      .arg(Paths::displayPath(Paths::userFontsFolder())),
            Styles::kCaption, Styles::secondaryLabel(palette()), remaining);
        count->setObjectName(QStringLiteral("remainingText"));
        remaining->addWidget(count);
        auto* controls = new QWidget(remaining);
        addTakeOverControls(managerColumn(controls, 16), controls);
        remaining->addWidget(controls);
        layout->addWidget(remaining);
    }
    return section;
}

// One field per backup, giving the path and, when the date is valid, the date after a dash. At
// most `kShownBackups` rows are laid out directly; past that the column goes into a scroll area of
// its own.
QWidget* LibraryManagerView::backupRows(const QList<LibraryMover::Backup>& backups)
{
    auto* rows = new QWidget;
    auto* layout = managerColumn(rows, Section2::kSpacing);
    for (const LibraryMover::Backup& backup : backups) {
        const QString path = Paths::displayPath(backup.path);
        layout->addWidget(
            new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Sauvegarde") },
                backup.madeAt.isValid() ? tr("%1 — %2").arg(path, dateText(backup.madeAt)) : path, true, false, rows));
    }
    if (backups.size() <= kShownBackups)
        return rows;
    // Each take-over with a backup adds a row: past a few, they scroll in a box of their own, so the rows
    // below and the sheet's actions stay where the user sees them. A row wraps its path to two lines.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("backupList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int line = QFontMetrics(Styles::monospaceFont(Field::kMonoSize)).lineSpacing();
    // The height fits `kShownBackups` rows of two lines plus the gaps between them. With three
    // rows, 15-pixel lines and 4-pixel spacing, that is 3×2×15 + 2×4 = 98 pixels.
    scroll->setFixedHeight(kShownBackups * 2 * line + (kShownBackups - 1) * Section2::kSpacing);
    scroll->setWidget(rows);
    return scroll;
}

// Neither a move nor a restore can be offered: a move would set the file aside and start a new record
// without the files it names, and a restore needs those very entries.
QWidget* LibraryManagerView::unreadableManifestSection(const QString& path)
{
    // Shown as an error box naming the unreadable record's path and the managed folder. No other
    // controls are added, so neither a move nor a restore can start from this state.
    QWidget* box = resultBox(tr("Le registre des déplacements « %1 » est illisible : Glyphora ne sait plus quels "
                                "fichiers il a déplacés dans %2, ni où les remettre. Ils y sont toujours, rien n'a "
                                "été supprimé. Gardez ce fichier : réparé ou remplacé par une copie, il permettra de "
                                "tout restaurer.")
                                 .arg(path, Paths::displayPath(LibraryMover::managedLibraryURL())),
        true);
    box->setObjectName(QStringLiteral("unreadableManifestSection"));
    return box;
}

// The fill is the quaternary fill with its alpha scaled to 35%: a fill at alpha 0.2 is painted at
// 0.07, making the box fainter than the theme's own fill.
QWidget* LibraryManagerView::explainer()
{
    const QColor fill = Styles::quaternaryFill(palette());
    auto* box = new FilledBox(Styles::withAlpha(fill, fill.alphaF() * 0.35), 8);
    box->setObjectName(QStringLiteral("explainer"));
    auto* layout = managerColumn(box, 7);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* heading = textLabel(tr("Pourquoi déplacer les fichiers ?"), 12, Styles::primaryLabel(palette()), box);
    heading->setFont(Styles::font(12, QFont::Medium));
    layout->addWidget(heading);
    // The families of the files a move would take, not every family the system shows.
    const int families = m_plan ? LibraryManager::familiesHolding(m_library.families(), m_plan->files) : 0;
    QLabel* why = textLabel(tr("Le système active automatiquement tout ce qui se trouve dans %1. Vos %n familles "
                               "apparaissent donc dans le menu de chaque application. En les déplaçant vers un "
                               "dossier géré, Glyphora peut n'activer que celles dont vous avez besoin.",
                                nullptr, families)
                                .arg(Paths::displayPath(Paths::userFontsFolder())),
        Styles::kCaption, Styles::secondaryLabel(palette()), box);
    why->setObjectName(QStringLiteral("explainerText"));
    layout->addWidget(why);
    layout->addWidget(symbolLabel(QStringLiteral("checkmark.shield"),
        tr("Aucun fichier n'est supprimé. Chaque déplacement est journalisé avec son empreinte, et réversible en un "
           "clic."),
        Styles::kCaption, Styles::readable(Styles::green(), palette()), box));
    layout->addWidget(symbolLabel(QStringLiteral("info.circle"),
        tr("Les applications déjà ouvertes (DaVinci Resolve, par exemple) peuvent demander un redémarrage pour voir "
           "les changements."),
        Styles::kCaption, Styles::secondaryLabel(palette()), box));
    return box;
}

// Reads `m_plan` without a check, so it must only be called when a plan exists, as in
// `notMigratedSection` after its early return. It lists the first `kListedFiles` names and then a
// count of the rest: with a limit of 100 and 130 files, 100 rows and "… et 30 autres".
QWidget* LibraryManagerView::fileList()
{
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("fileList"));
    auto* layout = managerColumn(list, 1);
    layout->setContentsMargins(0, 4, 0, 0);
    const QStringList& files = m_plan->files;
    const int shown = std::min<int>(int(files.size()), kListedFiles);
    for (int i = 0; i < shown; ++i) {
        // Cut in the middle when too long for the sheet: a name's start and its extension both show.
        auto* row = new ElidedLabel(Qt::ElideMiddle, list);
        row->setText(m_plan->nameOf(files.at(i)));
        row->setFont(Styles::monospaceFont(9.5));
        Styles::setTextColour(row, Styles::secondaryLabel(palette()));
        layout->addWidget(row);
    }
    if (files.size() > kListedFiles) {
        QLabel* more = textLabel(tr("… et %n autres", nullptr, int(files.size()) - kListedFiles), kManagerCaption,
            Styles::secondaryLabel(palette()), list, false);
        more->setObjectName(QStringLiteral("moreFiles"));
        layout->addWidget(more);
    }
    return list;
}

QWidget* LibraryManagerView::notMigratedSection()
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("notMigratedSection"));
    auto* layout = managerColumn(section, 16);
    layout->addWidget(explainer());
    // Without a plan the section shows an indeterminate bar (range 0 to 0) and returns early. No
    // take-over controls are made, so the start button stays null until `setPlan` rebuilds.
    if (!m_plan) {
        auto* analysing = new QWidget(section);
        analysing->setObjectName(QStringLiteral("analysing"));
        auto* row = new QHBoxLayout(analysing);
        row->setContentsMargins(0, 0, 0, 0);
        auto* busy = new QProgressBar(analysing);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setMaximumWidth(80);
        row->addWidget(busy);
        row->addWidget(textLabel(tr("Analyse de %1…").arg(Paths::displayPath(Paths::userFontsFolder())),
                           Styles::kCaption, Styles::secondaryLabel(palette()), analysing, false),
            1);
        layout->addWidget(analysing);
        return section;
    }

    auto* planned = new Section2(
        TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Ce qui serait déplacé") }, section);
    planned->addWidget(new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Fichiers") },
        QString::number(m_plan->files.size()), false, false, planned));
    planned->addWidget(new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Taille") },
        ByteCount::text(m_plan->totalSize), false, false, planned));
    planned->addWidget(
        new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Espace libre") },
            ByteCount::text(m_plan->freeSpace), false, false, planned));
    planned->addWidget(
        new Field(TextKey { "LibraryManagerView", QT_TRANSLATE_NOOP("LibraryManagerView", "Destination") },
            LibraryMover::managedLibraryURL(), true, false, planned));
    // Said here too: with nothing else to move, the question that says it never opens.
    if (const QString leftOut = LibraryManager::leftOutText(*m_plan); !leftOut.isEmpty()) {
        SelectableText* staying = namingText(leftOut, Styles::kCaption, Styles::secondaryLabel(palette()), planned);
        staying->setObjectName(QStringLiteral("leftOutFonts"));
        planned->addWidget(staying);
    }
    auto* disclosure = new QToolButton(planned);
    disclosure->setObjectName(QStringLiteral("listDisclosure"));
    disclosure->setText(tr("Voir la liste complète"));
    disclosure->setFont(Styles::font(Styles::kCaption));
    disclosure->setCheckable(true);
    // `m_listExpanded` outlives rebuilds, so an open list stays open and is built again with the
    // new content.
    disclosure->setChecked(m_listExpanded);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(m_listExpanded ? Qt::DownArrow : Qt::RightArrow);
    planned->addWidget(disclosure);
    auto* listHolder = new QWidget(planned);
    auto* holderLayout = managerColumn(listHolder, 0);
    if (m_listExpanded)
        holderLayout->addWidget(fileList());
    planned->addWidget(listHolder);
    // The rows are made when the list first opens, not for a list nobody looks at.
    connect(disclosure, &QToolButton::toggled, this, [this, disclosure, listHolder, holderLayout](bool open) {
        m_listExpanded = open;
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        if (open && holderLayout->count() == 0)
            holderLayout->addWidget(fileList());
        listHolder->setVisible(open);
    });
    listHolder->setVisible(m_listExpanded);
    layout->addWidget(planned);

    addTakeOverControls(layout, section);
    return section;
}

// Needs `m_plan`, for its total size. The checkbox starts from `m_makeBackup`, which outlives
// rebuilds, and each toggle updates the warning and the start button at once.
void LibraryManagerView::addTakeOverControls(QVBoxLayout* layout, QWidget* parent)
{
    auto* backup = new QWidget(parent);
    auto* backupLayout = managerColumn(backup, 1);
    auto* toggle = new QCheckBox(tr("Faire une copie de sauvegarde d'abord"), backup);
    toggle->setObjectName(QStringLiteral("backupToggle"));
    toggle->setChecked(m_makeBackup);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
        m_makeBackup = on;
        updateBackupChoice();
    });
    // A backup needs as much extra space as the files being moved, so the figure shown is the
    // plan's total size.
    QLabel* extra = textLabel(tr("%1 supplémentaires. Vivement recommandé.").arg(ByteCount::text(m_plan->totalSize)),
        kManagerCaption, Styles::secondaryLabel(palette()), backup);
    // Indented by the checkbox indicator's width plus 6 pixels, so the note lines up under the
    // checkbox text and not under its box.
    extra->setContentsMargins(toggle->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6, 0, 0, 0);
    backupLayout->addWidget(toggle);
    backupLayout->addWidget(extra);
    layout->addWidget(backup);

    QWidget* warning
        = symbolLabel(QStringLiteral("exclamationmark.triangle"), tr("Espace disque insuffisant pour la sauvegarde."),
            Styles::kCaption, Styles::readable(Styles::orange(), palette()), parent);
    warning->setObjectName(QStringLiteral("spaceWarning"));
    layout->addWidget(warning);
    // The warning is created visible; `updateBackupChoice`, which runs at the end of each rebuild,
    // hides it unless a backup was asked for and space is short.
    m_spaceWarning = warning;

    auto* start
        = new ProminentButton(tr("Prendre la main sur la bibliothèque…"), ProminentButton::Size::regular, parent);
    start->setObjectName(QStringLiteral("startButton"));
    start->setSymbol(QStringLiteral("arrow.right.doc.on.clipboard"));
    m_startButton = start;
    connect(m_startButton, &QPushButton::clicked, this, &LibraryManagerView::confirmMigration);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_startButton);
    startRow->addStretch(1);
    layout->addLayout(startRow);
}

// Orange for an error and green otherwise, drawn on a 10% alpha fill of the same colour. The kind
// is also stored as the dynamic property `isError` on the box.
QWidget* LibraryManagerView::resultBox(const QString& text, bool isError)
{
    const QColor colour = isError ? Styles::orange() : Styles::green();
    auto* box = new FilledBox(Styles::withAlpha(colour, 0.1), 7);
    box->setObjectName(QStringLiteral("resultBox"));
    box->setProperty("isError", isError);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(7);
    auto* icon = new QLabel(box);
    Symbols::setSymbol(icon,
        isError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle.fill"),
        kManagerSymbolSize, colour);
    layout->addWidget(icon, 0, Qt::AlignTop);
    SelectableText* label = namingText(text, Styles::kCaption, Styles::primaryLabel(palette()), box);
    label->setObjectName(QStringLiteral("resultText"));
    layout->addWidget(label, 1, Qt::AlignTop);
    return box;
}

// The backup choice and the file list are captured when the question opens. Toggling the checkbox
// or a new plan arriving afterwards does not change what the accept button runs.
void LibraryManagerView::confirmMigration()
{
    const bool backup = m_makeBackup;
    // The move takes the files the question counts, those the user agrees to move: fonts that arrive in the
    // folder meanwhile wait for the next take-over.
    const QStringList counted = m_plan ? m_plan->files : QStringList();
    // The box deletes itself once closed, so nothing else has to free it.
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("migrationConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    const QString title = tr("Déplacer %n fichiers de police ?", nullptr, int(counted.size()));
    box->setWindowTitle(title);
    box->setText(title);
    // Fonts that cannot move are said before the user agrees: the move's report would come too late.
    const QString leftOut
        = m_plan ? breakingLongNames(LibraryManager::leftOutText(*m_plan), m_plan->leftOut) : QString();
    box->setInformativeText(tr("Les fichiers quittent %1 pour %2. Aucun n'est supprimé, et « Tout restaurer » les "
                               "remettra exactement à leur place.")
                                .arg(Paths::wrappingDisplayPath(Paths::userFontsFolder()),
                                    Paths::wrappingDisplayPath(LibraryMover::managedLibraryURL()))
        + (leftOut.isEmpty() ? QString() : QLatin1Char(' ') + leftOut));
    // A file's name reads as it is, never as markup ("<i>Caf.ttf"): the box would take such a text for rich
    // text.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == box->informativeText())
            label->setTextFormat(Qt::PlainText);
    }
    QPushButton* move
        = box->addButton(backup ? tr("Déplacer (avec sauvegarde)") : tr("Déplacer"), QMessageBox::AcceptRole);
    move->setObjectName(QStringLiteral("confirmButton"));
    box->addButton(tr("Annuler"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(move);
    // `buttonClicked` fires for both buttons; only the move button starts the migration, with the
    // values captured above.
    connect(box, &QMessageBox::buttonClicked, this, [this, move, backup, counted](QAbstractButton* clicked) {
        if (clicked == move)
            m_manager.runMigration(backup, counted);
    });
    m_confirmation = box;
    // `open` shows the box window-modal and returns at once; the answer is handled by the
    // connection above.
    box->open();
}

// Unlike the move, this captures no state: `runRestore` works from whatever the manager holds when
// the button is pressed.
void LibraryManagerView::confirmRestore()
{
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("restoreConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Question);
    // The question names a folder and may be long: it wraps in the box, while the title bar, which the
    // window manager would cut short, names the action.
    box->setWindowTitle(tr("Tout restaurer"));
    box->setText(tr("Tout remettre dans %1 ?").arg(Paths::wrappingDisplayPath(Paths::userFontsFolder())));
    box->setInformativeText(
        tr("Chaque fichier retourne à son emplacement d'origine, et son empreinte SHA-256 est vérifiée au passage."));
    QPushButton* restore = box->addButton(tr("Tout restaurer"), QMessageBox::AcceptRole);
    restore->setObjectName(QStringLiteral("confirmButton"));
    box->addButton(tr("Annuler"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancelButton"));
    box->setDefaultButton(restore);
    connect(box, &QMessageBox::buttonClicked, this, [this, restore](QAbstractButton* clicked) {
        if (clicked == restore)
            m_manager.runRestore();
    });
    m_confirmation = box;
    box->open();
}
