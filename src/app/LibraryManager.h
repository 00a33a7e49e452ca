#pragma once

#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"

#include "core/FontFamily.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;

// The operations of the library manager sheet and the state they leave: moving the user's fonts into
// the managed library and back, with the activation, watched-folder and index work around each move.
// It lives as long as the application, not the sheet: closing the sheet mid-move loses nothing, and
// the sheet opened again shows the operation still running.
//
// One operation at a time: a move or restore asked for while one runs is ignored, and so is a second
// "Tout activer" or "Tout désactiver" while one of them runs. The file work runs on the user-initiated
// pool; everything else, and every change of this object, on the main thread.
//
// Each operation ends by activating what is away from its original path and deactivating what came
// back, then settling the manifest's journal: a journal still there at the next start means those steps
// did not run, and start-up does them (LibraryMover::recover). A result that is partial or a failure is
// told in `error` (the warning style), with its count and first reason; a whole success in `report`. A
// move whose record (the manifest) or whose set of active files could not be saved is no whole success:
// it says what was not saved, where, and what was kept.
class LibraryManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(std::optional<QString> report READ report NOTIFY reportChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(int installedCopiesLeftOut READ installedCopiesLeftOut NOTIFY installedCopiesLeftOutChanged)

public:
    // What the operations call. The program's own come from the application state.
    struct Services {
        // Called on a worker thread; the callback may be called from there.
        // counted: the files the user agreed to move (LibraryMover::migrate); nothing for every file.
        std::function<LibraryMover::MigrationResult(
            bool backup, std::optional<QStringList> counted, LibraryMover::ProgressCallback)>
            migrate;
        std::function<LibraryMover::RestoreResult(LibraryMover::ProgressCallback)> restoreAll;
        // The manifest with its journal applied, and whether either is there but unreadable.
        std::function<MigrationManifest::Loaded()> loadManifest;
        std::function<QCoro::Task<bool>(QStringList)> activate;
        // The activation of many files at once, which leaves the copies of installed fonts unlinked and
        // answers the files it left out; without it, `activate` links them all.
        std::function<QCoro::Task<QStringList>(QStringList)> activateLeavingOutCopies;
        std::function<QCoro::Task<bool>(QStringList)> deactivate;
        // Called on a worker thread. A failure keeps the journal and the manifest file as they were.
        std::function<FileOps::Outcome()> settle;
        // While the set of active files could not be saved: what, where and why.
        std::function<std::optional<QString>()> activationSaveError;
        // Told whether the library still holds moved files, as this object knows it.
        std::function<void(bool holdsMovedFiles)> refreshManagedLibraryEntry;
        std::function<QCoro::Task<>()> rescanAll;
        std::function<QCoro::Task<>()> rebuildIndex;
    };

    explicit LibraryManager(AppState& state, QObject* parent = nullptr);
    explicit LibraryManager(Services services, QObject* parent = nullptr);

    // The manifest as last read or returned by a move; the library counts as migrated while it holds entries.
    const MigrationManifest& manifest() const { return m_manifest; }
    bool isMigrated() const { return !m_manifest.entries.isEmpty(); }
    // The manifest file or its journal, when the last read found it there but unreadable: what was moved,
    // and so whether the library is managed at all, is then unknown.
    const std::optional<QString>& unreadableManifest() const { return m_unreadableManifest; }
    bool working() const { return m_working; }
    const QString& progressText() const { return m_progressText; }
    double progressValue() const { return m_progressValue; }
    const std::optional<QString>& report() const { return m_report; }
    const std::optional<QString>& error() const { return m_error; }
    // How many copies of installed fonts the last "Tout activer" left unlinked; forgotten when the sheet
    // opens again. A move says it in its report.
    int installedCopiesLeftOut() const { return m_installedCopiesLeftOut; }

    // The sheet comes on screen: unless an operation runs, the manifest is read anew and the last
    // operation's progress and result are forgotten.
    void sheetOpened();

    // Return at once; false when another operation runs and nothing was started. A take-over moves the
    // files the user agreed to move, as counted when they agreed, or every file of the fonts folder.
    bool runMigration(bool backup, std::optional<QStringList> counted = std::nullopt);
    bool runRestore();
    bool activateAll();
    bool deactivateAll();

    static QStringList managedPaths(const MigrationManifest& manifest);

    // The texts and rules the sheet shows.
    static QString progressText(const LibraryMover::Progress& progress, bool restoring);
    static double progressValue(const LibraryMover::Progress& progress);
    // leftOut: the copies of installed fonts the move's activation left unlinked.
    static QString migrationReport(const LibraryMover::MigrationResult& result, int leftOut = 0);
    // The files a move left where they were, each by its path under the fonts folder with its reason; the
    // first kNamedFiles of them, then how many more.
    static QString notMovedText(const QList<LibraryMover::NotMoved>& files);
    static constexpr int kNamedFiles = 20;
    // The font files a take-over of the plan leaves where they are, named as notMovedText() names them, for
    // its question; empty when it takes every one.
    static QString leftOutText(const LibraryMover::Plan& plan);
    // What the end of an operation could not save, one sentence each; empty when everything was saved.
    static QStringList unsavedRecords(const std::optional<QString>& manifestNotSaved, const FileOps::Outcome& settled,
        const std::optional<QString>& activation);
    // Fewer files moved than planned.
    static bool isPartial(const LibraryMover::MigrationResult& result);
    static QString restoreReport(const LibraryMover::RestoreReport& report);
    // Some file is not back, or not where it was recorded.
    static bool isPartial(const LibraryMover::RestoreReport& report);
    // A backup needs as much room again as the files: twice the total must stay below the free space.
    // Nothing to copy needs no room.
    static bool isShortOfSpace(const LibraryMover::Plan& plan);
    // The families that hold at least one of the files.
    static int familiesHolding(const QList<FontFamily>& families, const QStringList& files);

signals:
    void manifestChanged();
    void workingChanged();
    void progressChanged();
    void reportChanged();
    void errorChanged();
    void installedCopiesLeftOutChanged();

private:
    QCoro::Task<> migration(bool backup, std::optional<QStringList> counted);
    QCoro::Task<> restoration();
    QCoro::Task<> massActivation(bool activate);
    LibraryMover::ProgressCallback progressRelay(bool restoring);
    void setInstalledCopiesLeftOut(int count);
    void start();
    void setManifest(const MigrationManifest& manifest, const std::optional<QString>& unreadable = std::nullopt);
    void setManifest(const MigrationManifest::Loaded& loaded);
    // A move or restore that could not start says why and ends the work; answers whether it did.
    bool stopsOn(const std::optional<LibraryMover::MigrationError>& error);
    // Work that failed on the pool ends the run with its words as the error.
    void stopOnFailure(const QString& text);
    void setWorking(bool working);
    void setOutcome(const QString& text, bool partial);
    void setProgress(const QString& text, double value);
    void setReport(const std::optional<QString>& report);
    void setError(const std::optional<QString>& error);

    Services m_services;
    MigrationManifest m_manifest;
    // Managed paths whose font a restore brought back while the manifest on disk could not drop them: the
    // disk's record still names them until a later save, the sheet no longer does.
    QSet<QString> m_backInPlace;
    std::optional<QString> m_unreadableManifest;
    bool m_working = false;
    bool m_massActivationRunning = false;
    QString m_progressText;
    double m_progressValue = 0;
    std::optional<QString> m_report;
    std::optional<QString> m_error;
    int m_installedCopiesLeftOut = 0;
};
