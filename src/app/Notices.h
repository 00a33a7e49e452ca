#pragma once

#include "bridge/HostBridge.h"
#include "core/FontIndexStore.h"
#include "platform/DataFile.h"
#include "platform/Scheduler.h"
#include "platform/Text.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The main window's transient messages: the notice and the result of the last apply. A present value
// replaces the shown one at once and clears itself after its delay, counted from its last posting (4 s,
// 6 s for an error; 2.2 s for an applied result, 5 s otherwise). Assigning absent hides it at once
// without cancelling the pending dismissal.
// Notices posted in one turn of the event loop (those of a start, a write and its reread) reach the window
// before any of them is painted: they are shown together, one per line, an error if one of them is, and a
// notice of a later turn replaces them all.
class Notices : public QObject {
    Q_OBJECT

    Q_PROPERTY(std::optional<HostBridge::ApplyResult> applyFeedback READ applyFeedback WRITE setApplyFeedback NOTIFY
            applyFeedbackChanged)
    Q_PROPERTY(std::optional<Notices::Notice> notice READ notice WRITE setNotice NOTIFY noticeChanged)

public:
    // A transient message for the main window's toast; an error stays longer.
    struct Notice {
        QString text; // already localised
        bool isError = false;
        bool operator==(const Notice& other) const
        {
            return isError == other.isError && Text::canonicallyEqual(text, other.text);
        }
    };

    explicit Notices(Scheduler& scheduler);

    const std::optional<Notice>& notice() const { return m_notice; }
    void setNotice(std::optional<Notice> notice);
    // Where an action starts, for postOutcome: the error notices posted from now on may be its own (a
    // write it made that the disk refused, told by the writer where the user looks).
    quint64 errorMark() const { return m_errorCount; }
    // Posts the outcome of an action that began at `mark`. A success never hides a failure of the same
    // action: the error notices posted since `mark` follow the outcome, and the whole is an error.
    void postOutcome(Notice outcome, quint64 mark);
    const std::optional<HostBridge::ApplyResult>& applyFeedback() const { return m_applyFeedback; }
    // Results are compared by their message alone.
    void setApplyFeedback(std::optional<HostBridge::ApplyResult> result);

    // For the state's other parts.
    // Shows a failed write's error in the notice; true when there was one. Every user-list edit writes the
    // store first and changes the state only after the write succeeded. `what` says in a sentence what was
    // not saved ("« Alpha » n'a pas pu être ajouté aux favoris."); the error follows it.
    bool reportFailedWrite(const std::optional<FontIndexStore::StoreError>& error);
    bool reportFailedWrite(const QString& what, const std::optional<FontIndexStore::StoreError>& error);
    // Start-up may find several things to tell: they are shown together once the library is on screen.
    void addStartupNotice(const QString& text);
    void postStartupNotice();
    // Names, in an error notice, the folders of fontconfig left out of its reading because they hold what
    // is not a regular file, and says which come back once it is gone; said again only when what was
    // found changes.
    void noticeNonRegularFontFiles();
    static QString keptAsideText(const DataFile::KeptAside& kept);
    // The notice of an index found damaged and set aside, shown with the start-up notices.
    void noteDamagedIndex(const QString& damagedCopy);

signals:
    void applyFeedbackChanged();
    void noticeChanged();

private:
    void scheduleNoticeDismiss();
    // Marks the notices posted until the event loop turns as posted together.
    void holdTurn();
    void scheduleFeedbackDismiss();

    Scheduler& m_scheduler;
    std::optional<HostBridge::ApplyResult> m_applyFeedback;
    Scheduler::TimerId m_feedbackTask = 0; // the pending feedback dismissal; 0 for none
    std::optional<Notice> m_notice;
    // What opening found (a damaged index set aside), posted when the first load ends.
    std::optional<Notice> m_startupNotice;
    Scheduler::TimerId m_noticeTask = 0; // the pending notice dismissal; 0 for none
    // The notices posted in the current turn of the event loop, shown together; empty once it has turned.
    QList<Notice> m_turnNotices;
    bool m_turnPending = false; // the call that ends the turn is queued
    // The last error notices, each with its number in the count of errors posted so far.
    QList<std::pair<quint64, QString>> m_recentErrors;
    quint64 m_errorCount = 0;
    QStringList m_noticedNonRegularFiles;
    QStringList m_noticedLeftOutFolders;
};
