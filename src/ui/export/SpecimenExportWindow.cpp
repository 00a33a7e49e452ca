/*
 * A modal progress dialog for a long specimen export. start() runs SpecimenExporter::exportTo on
 * the user-initiated pool; the worker reports pages and reads cancellation through a shared Job of
 * atomics. A timer copies the page count into the bar on the GUI thread, and the watcher's
 * finished signal calls end(). end() stops the timer, shows the last count, emits finished and
 * closes the dialog with a result. Cancel, Escape, the close button and destruction only set the
 * cancelled flag; the dialog closes from end().
 */
#include "ui/export/SpecimenExportWindow.h"

#include "platform/WorkPools.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

SpecimenExportWindow::SpecimenExportWindow(
    const QList<FontFamily>& families, const QString& path, const SpecimenExporter::Options& options, QWidget* parent)
    : QDialog(parent)
    , m_families(families)
    , m_path(path)
    , m_options(options)
    , m_total(SpecimenExporter::outputKind(path) == SpecimenExporter::OutputKind::png
              ? 1
              : static_cast<int>(families.size()))
    , m_job(std::make_shared<Job>())
    , m_message(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(tr("Annuler"), this))
    , m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("SpecimenExportWindow"));
    setWindowTitle(QCoreApplication::translate("SpecimenSavePanel", "Enregistrer la planche de spécimen"));
    // Blocks input to the parent's window only; start() shows the dialog with open(), which
    // returns at once.
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(kWidth);

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // %n picks the plural form from m_total; %1 is the file name alone, without its folder.
    m_message->setText(tr("Exportation de %n familles vers « %1 »…", nullptr, m_total).arg(QFileInfo(path).fileName()));
    m_progress->setObjectName(QStringLiteral("progress"));
    // The maximum is at least 1, so a total of 0 never leaves a 0..0 range, which QProgressBar
    // draws as a busy indicator.
    m_progress->setRange(0, std::max(1, m_total));
    m_progress->setValue(0);
    // Shows the count over the total, e.g. "3 / 12".
    m_progress->setFormat(QStringLiteral("%v / %m"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Keeps the button from becoming the default one, so Enter does not cancel the export.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &SpecimenExportWindow::cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(10);
    layout->addWidget(m_message);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &SpecimenExportWindow::showProgress);
    // Connected before start() sets the future, so an export already over when the watcher
    // receives it still reaches end(); the result is read on the GUI thread.
    connect(
        &m_watcher, &QFutureWatcher<SpecimenExporter::Written>::finished, this, [this] { end(m_watcher.result()); });
}

SpecimenExportWindow::~SpecimenExportWindow()
{
    // The worker keeps its own copy of the job and of what it writes: it stops before its next page and
    // takes its temporary away, whenever that is.
    m_job->cancelled = true;
}

void SpecimenExportWindow::start()
{
    // The job pointer and the families, path and options are captured by value, so the worker
    // never touches the window's members, which may be gone before it returns.
    const std::shared_ptr<Job> job = m_job;
    m_watcher.setFuture(QtConcurrent::run(
        &WorkPools::userInitiated(), [job, families = m_families, path = m_path, options = m_options] {
            SpecimenExporter::Progress progress;
            // Only the page count is kept; the total is ignored, since m_total was fixed at
            // construction.
            progress.onPage = [job](int done, int) { job->done = done; };
            progress.cancelled = [job] { return job->cancelled.load(); };
            return SpecimenExporter::exportTo(families, path, options, progress);
        }));
    // The timer starts before the dialog shows, so the bar updates from the first interval.
    m_poll->start();
    open();
}

void SpecimenExportWindow::cancel()
{
    m_job->cancelled = true;
    // The flag is read only between pages, so the dialog stays until the worker returns; disabling
    // the button shows the request was taken.
    m_cancel->setEnabled(false);
}

int SpecimenExportWindow::pagesDone() const
{
    return m_job->done.load();
}

void SpecimenExportWindow::reject()
{
    // Escape and the window's close button cancel; the window goes when the worker has stopped.
    cancel();
}

void SpecimenExportWindow::showProgress()
{
    // Clamped so a page count above the expected total never exceeds the bar's maximum.
    m_progress->setValue(std::min(pagesDone(), m_total));
}

void SpecimenExportWindow::end(const SpecimenExporter::Written& written)
{
    m_poll->stop();
    showProgress();
    // A cancel that came after the last page was written does not undo the sheet: it is reported written.
    emit finished(written.outcome, m_path, written.error);
    // Written's truth value chooses Accepted or Rejected; done() hides the dialog, which
    // presentWithProgress has set to delete on close.
    done(written ? QDialog::Accepted : QDialog::Rejected);
}
