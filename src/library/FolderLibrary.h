#pragma once

#include "library/WatchedFolder.h"
#include "platform/FontRegistry.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class ActivationManager;
class FolderMonitor;

// The folders of font files the user asked the program to watch, outside the system's font folders.
// Their files are registered for this process only (previews), and activated for every application
// through the activation manager when a folder's automatic activation is on. The list is kept in
// "watched-folders.json" (without the managed library's entry, which follows the move manifest).
//
// Scanning runs off the main thread; everything else runs on the main thread and may interleave at its
// awaits, except rescans, which run one at a time: a rescan requested while one runs makes it go round
// once more, and the request completes after that round. The library owns its file-system monitor.
class FolderLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<WatchedFolder> folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QHash<QString, QStringList> files READ files NOTIFY filesChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
public:
    struct AddError {
        enum class Kind { nested, alreadyWatched, systemFolder, empty };
        Kind kind = Kind::empty;
        QString name; // nested: the display name of the folder that already covers the new one

        QString description() const;
        bool operator==(const AddError& other) const = default;
    };
    struct AddResult {
        int fileCount = 0; // font files found in the added folder
        std::optional<AddError> error;
        bool ok() const { return !error; }
    };

    FolderLibrary(ActivationManager& activation, FontRegistry& previews, Scheduler& scheduler = realScheduler(),
        QObject* parent = nullptr);
    ~FolderLibrary() override;

    // Lower-case extensions that count as font files.
    static const QSet<QString>& fontExtensions();

    QList<WatchedFolder> folders() const { return m_folders; }
    QHash<QString, QStringList> files() const { return m_files; }
    bool isScanning() const { return m_isScanning; }
    qint64 revision() const { return m_revision; }
    // Files asked to be registered for this process and not asked to be unregistered since.
    QSet<QString> previewRegistered() const { return m_previewRegistered; }

    QCoro::Task<AddResult> add(QString path);
    QCoro::Task<> remove(QString id);
    QCoro::Task<> setAutoActivate(QString id, bool on);
    std::optional<WatchedFolder> folder(const QString& id) const;
    std::optional<WatchedFolder> folderContaining(const QString& path) const;
    void refreshManagedLibraryEntry();

    // Rescans every existing watched folder, one after another.
    QCoro::Task<> rescanAll();
    // (Re)starts monitoring the watched folders that exist now.
    void startMonitoring();
    bool isMonitoring() const;
    QStringList monitoredFolders() const;
    // The debounced rescan, 1.5 s after the last request; the monitor's reports land here.
    void scheduleRescan();

    // The font files below a folder, sorted in plain text order; hidden and symbolically linked folders
    // are not entered. scan() walks off the main thread.
    static QCoro::Task<QStringList> scan(QString path);
    static QStringList scanSync(const QString& path);

    static QString stateFilePath();
    // Absolute, "." and ".." removed, symbolic links resolved (as far as the path exists).
    static QString normalizedPath(const QString& path);

signals:
    void foldersChanged();
    void filesChanged();
    void isScanningChanged();
    void revisionChanged();

private:
    QCoro::Task<> rescanPass();
    QCoro::Task<> apply(QStringList newFiles, WatchedFolder folder);
    QCoro::Task<> unregisterPreview(QStringList paths);
    void load();
    void save() const;
    bool isListed(const QString& id) const;
    void setFolders(const QList<WatchedFolder>& folders);
    void setIsScanning(bool scanning);
    void bumpRevision();

    ActivationManager* m_activation;
    FontRegistry* m_previews;
    Scheduler* m_scheduler;
    QList<WatchedFolder> m_folders;
    QHash<QString, QStringList> m_files;
    bool m_isScanning = false;
    qint64 m_revision = 0;
    QSet<QString> m_previewRegistered;
    FolderMonitor* m_monitor;
    DebouncedAction m_rescanDebounce;
    bool m_rescanRunning = false;
    bool m_rescanAgain = false;
};
