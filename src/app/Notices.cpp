/*
 * Holds the main window's transient notice and apply feedback, merging the notices posted within
 * one turn of the event loop and timing when each disappears. setNotice numbers each error in a
 * short history, joins a new notice to the turn's earlier ones, stores the merged value through
 * ObservedValue and restarts the dismissal timer, while holdTurn queues the call that empties the
 * turn's list. postOutcome compares that history with a mark taken from errorMark to attach the
 * failures of the same action. Start-up texts build up in m_startupNotice until postStartupNotice
 * posts them once.
 */
#include "app/Notices.h"

#include "app/ObservedValue.h"
#include "platform/FontConfig.h"

#include <QPointer>

using namespace std::chrono_literals;

Notices::Notices(Scheduler& scheduler)
    : m_scheduler(scheduler)
{
}

void Notices::noteDamagedIndex(const QString& damagedCopy)
{
    // Queued with the other start-up notices, so nothing shows until postStartupNotice runs.
    addStartupNotice(tr("L'index était endommagé ou illisible : il a été mis de côté sous « %1 » et un nouvel "
                        "index a été construit. Les favoris, collections et tags qu'il contenait n'y sont plus.")
                         .arg(damagedCopy));
}

namespace {

// An action writes a few files at most: older errors than these are no action's own any more.
constexpr qsizetype kRecentErrorLimit = 8;

} // namespace

void Notices::setNotice(std::optional<Notice> notice)
{
    if (notice && notice->isError) {
        // The count rises for every error posted, repeated text included, so a mark separates
        // earlier errors from later ones: with mark 3, errors numbered 4 and 5 belong to the
        // action.
        m_recentErrors.append({ ++m_errorCount, notice->text });
        // Only the last kRecentErrorLimit errors are kept, so a ninth drops the oldest and
        // postOutcome can no longer find it.
        if (m_recentErrors.size() > kRecentErrorLimit)
            m_recentErrors.removeFirst();
    }
    // Hiding also forgets the turn's notices, so a notice posted later in the same turn starts a
    // new group instead of bringing the hidden ones back.
    if (!notice) {
        m_turnNotices.clear();
    } else if (!m_turnNotices.contains(*notice)) {
        // Another notice of this turn joins those already posted, which the window has not painted yet.
        m_turnNotices.append(*notice);
        // For example, an information "A" and then an error "B" in one turn give the text "A\nB",
        // shown as an error.
        Notice together;
        for (const Notice& posted : std::as_const(m_turnNotices)) {
            if (!together.text.isEmpty())
                together.text += QLatin1Char('\n');
            together.text += posted.text;
            together.isError = together.isError || posted.isError;
        }
        notice = together;
        holdTurn();
    } else {
        // A notice already in this turn's group keeps the merged text shown; it still goes through
        // the assignment so its delay restarts.
        notice = m_notice;
    }
    // noticeChanged fires only when the merged text differs canonically or the error flag changes.
    ObservedValue::assign(this, m_notice, notice, &Notices::noticeChanged);
    // An equal notice posted again restarts its delay without a visible change. Hiding it leaves the
    // pending dismissal alone: when it fires it clears nothing that is still shown.
    if (notice)
        scheduleNoticeDismiss();
}

void Notices::postOutcome(Notice outcome, quint64 mark)
{
    // Takes distinct texts numbered strictly after the mark; an error numbered equal to the mark
    // came before the action.
    QStringList failures;
    for (const auto& [number, text] : std::as_const(m_recentErrors)) {
        if (number > mark && !failures.contains(text))
            failures.append(text);
    }
    if (failures.isEmpty()) {
        setNotice(std::move(outcome));
        return;
    }
    // Those posted in this turn are not painted yet: they are said once, after the outcome.
    m_turnNotices.removeIf(
        [&failures](const Notice& posted) { return posted.isError && failures.contains(posted.text); });
    // A failure whose text is the outcome itself is not said twice.
    failures.removeAll(outcome.text);
    if (!failures.isEmpty())
        outcome.text += QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
    // The result is an error even when every failure matched the outcome text, because the action
    // still failed.
    outcome.isError = true;
    // Being an error, the outcome enters the recent errors with a number of its own, so a mark
    // taken afterwards leaves it out.
    setNotice(std::move(outcome));
}

void Notices::holdTurn()
{
    // One queued clear per turn is enough, whatever the number of notices posted.
    if (m_turnPending)
        return;
    m_turnPending = true;
    // Queued behind whatever this turn posted, the paint of the window among it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset first so that a notice posted in the next turn queues a new clear.
            m_turnPending = false;
            m_turnNotices.clear();
        },
        Qt::QueuedConnection);
}

void Notices::scheduleNoticeDismiss()
{
    Scheduler& scheduler = m_scheduler;
    // Cancelling the earlier task makes each posting restart the delay rather than leave a second
    // timer running.
    if (m_noticeTask != 0)
        scheduler.cancel(m_noticeTask);
    // The delay follows the stored merged notice, so a group that contains one error stays for 6
    // s.
    const auto delay = m_notice && m_notice->isError ? 6000ms : 4000ms;
    // The task does nothing if the object is gone before it fires.
    QPointer<Notices> self(this);
    m_noticeTask = scheduler.schedule(delay, [self] {
        if (!self)
            return;
        // Cleared before hiding; setNotice with no notice schedules nothing, so no task is left
        // pending.
        self->m_noticeTask = 0;
        self->setNotice(std::nullopt);
    });
}

void Notices::setApplyFeedback(std::optional<HostBridge::ApplyResult> result)
{
    // What the user sees is the sentence, so two results with the same message are the same feedback.
    const bool differs = m_applyFeedback.has_value() != result.has_value()
        || (result && m_applyFeedback->message() != result->message());
    // Stored even when the message is the same, so the accessor returns the newest result, its
    // applied state included.
    m_applyFeedback = result;
    if (differs)
        emit applyFeedbackChanged();
    if (result)
        scheduleFeedbackDismiss();
}

void Notices::scheduleFeedbackDismiss()
{
    Scheduler& scheduler = m_scheduler;
    if (m_feedbackTask != 0)
        scheduler.cancel(m_feedbackTask);
    // A result that applied goes after 2.2 s, any other result after 5 s.
    const auto delay = m_applyFeedback && m_applyFeedback->isApplied() ? 2200ms : 5000ms;
    QPointer<Notices> self(this);
    m_feedbackTask = scheduler.schedule(delay, [self] {
        if (!self)
            return;
        self->m_feedbackTask = 0;
        self->setApplyFeedback(std::nullopt);
    });
}

bool Notices::reportFailedWrite(const std::optional<FontIndexStore::StoreError>& error)
{
    if (!error)
        return false;
    // As an error it enters the recent errors, so the postOutcome of the action that wrote the
    // file reports it.
    setNotice(Notice { tr("Modification non enregistrée : %1").arg(error->description()), true });
    return true;
}

bool Notices::reportFailedWrite(const QString& what, const std::optional<FontIndexStore::StoreError>& error)
{
    if (!error)
        return false;
    setNotice(Notice { what + QLatin1Char(' ') + error->description(), true });
    return true;
}

void Notices::addStartupNotice(const QString& text)
{
    // Later texts go on new lines of the same notice, which is always an error.
    if (m_startupNotice)
        m_startupNotice->text += QLatin1Char('\n') + text;
    else
        m_startupNotice = Notice { text, true };
}

void Notices::postStartupNotice()
{
    if (!m_startupNotice)
        return;
    setNotice(m_startupNotice);
    // Reset once posted, so a second call shows nothing.
    m_startupNotice.reset();
}

QString Notices::keptAsideText(const DataFile::KeptAside& kept)
{
    // An aside path means the unreadable file was moved away under that name.
    if (kept.aside)
        return tr("Le fichier « %1 » était illisible : il a été mis de côté sous « %2 ».").arg(kept.path, *kept.aside);
    return tr("Le fichier « %1 » est illisible et n'a pas pu être mis de côté.").arg(kept.path);
}

void Notices::noticeNonRegularFontFiles()
{
    const QStringList found = FontConfig::nonRegularFiles();
    const QStringList folders = FontConfig::leftOutFolders();
    // Nothing is said again when both lists match what was last seen.
    if (found == m_noticedNonRegularFiles && folders == m_noticedLeftOutFolders)
        return;
    QStringList back;
    // Folders that were left out before and are no longer on the list are read again.
    for (const QString& folder : std::as_const(m_noticedLeftOutFolders)) {
        if (!folders.contains(folder))
            back.append(folder);
    }
    m_noticedNonRegularFiles = found;
    m_noticedLeftOutFolders = folders;
    const auto quoted = [](const QStringList& paths) {
        QStringList names;
        for (const QString& path : paths)
            names.append(tr("« %1 »").arg(path));
        return names.join(QStringLiteral(", "));
    };
    QStringList texts;
    // With one file and one folder, the sentence names the file instead of listing folders.
    if (found.size() == 1 && folders.size() == 1) {
        texts.append(tr("« %1 » n'est pas un fichier ordinaire : son dossier est laissé de côté pour que "
                        "les polices se chargent.")
                         .arg(found.first()));
    } else if (!folders.isEmpty()) {
        texts.append(tr("%n dossiers sont laissés de côté pour que les polices se chargent, car ils "
                        "contiennent autre chose que des fichiers ordinaires : %1.",
            nullptr, int(folders.size()))
                         .arg(quoted(folders)));
    }
    if (!back.isEmpty())
        texts.append(
            tr("%n dossiers laissés de côté sont de nouveau lus : %1.", nullptr, int(back.size())).arg(quoted(back)));
    // The notice is an error only while some folder is still left out; a notice that only reports
    // returning folders is not. When the lists changed but there is nothing to report, only the
    // stored lists change.
    if (!texts.isEmpty())
        setNotice(Notice { texts.join(QLatin1Char(' ')), !folders.isEmpty() });
}
