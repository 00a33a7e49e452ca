#pragma once

#include "platform/DataFile.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FontRegistry;

// The single owner of the set of font files the program activated for every application. The set is
// kept in "activation.json" in the data folder, rewritten whole after every change, and registered again
// at each launch. The registry's links are the truth the set follows: only a registration or a removal
// the registry accepted changes the set, a file that is missing keeps its entry and its link (it is active
// again when its disk returns) unless it was deleted, and at launch the set takes in every file the
// registry still holds, and drops the saved files whose links went after the last save (a change the
// disk refused to record stays as the user saw it).
// lastError keeps the description of the last failure that reached the registry; saveError, while the
// last write of "activation.json" failed, what could not be saved and why (the file keeps its previous
// content).
class ActivationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QString> activePaths READ activePaths NOTIFY activePathsChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(std::optional<QString> saveError READ saveError NOTIFY saveErrorChanged)
public:
    explicit ActivationManager(FontRegistry& registry, QObject* parent = nullptr);

    QSet<QString> activePaths() const { return m_activePaths; }
    void setActivePaths(const QSet<QString>& paths);
    std::optional<QString> lastError() const { return m_lastError; }
    const std::optional<QString>& saveError() const { return m_saveError; }

    // Whether a missing file lies on a disk that is away, whatever its folder holds now (the directory a disk
    // is mounted on may hold files of its own): such a file is never taken for deleted.
    using AwayTest = std::function<bool(const QString& path)>;
    void setAwayTest(AwayTest test) { m_awayTest = std::move(test); }

    // Registers the given paths that are not active yet and adds them to the set; true when no file failed.
    QCoro::Task<bool> activate(QStringList paths);
    // Unregisters the given paths that are active and removes them from the set; true when no file failed.
    QCoro::Task<bool> deactivate(QStringList paths);
    // At start-up: takes in the files the registry holds, registers again the present files whose links
    // were lost before the last save (those removed after it stay removed), drops the files deleted while the program
    // was closed (gone from a folder that still lists other entries) with their links, and keeps the other missing ones
    // as they are.
    QCoro::Task<> reapplyOnLaunch();
    // The active files among these that changed since they were registered (replaced in place) are
    // registered anew, so other programs read them again instead of what they cached; the set stays.
    QCoro::Task<> renewChanged(QStringList paths);

    static QString stateFilePath();
    // The saved set; empty when the file is missing. A file that does not read as a list of paths (not a
    // regular file, too large, not JSON, an element of another type) is kept aside as
    // "activation.json.unreadable-<time>" and the set starts empty: reapplyOnLaunch() rebuilds it from
    // the registry's links, which name their targets. Such a file is told in `unreadable`, when given.
    static QSet<QString> loadSavedPaths(std::optional<DataFile::KeptAside>* unreadable = nullptr);
    // The paths of a saved file's bytes; nothing unless they are a JSON array of texts.
    static std::optional<QSet<QString>> parseSavedPaths(const QByteArray& bytes);

signals:
    void activePathsChanged();
    void lastErrorChanged();
    // Also when a failed save fails again: each failed change is told.
    void saveErrorChanged();

private:
    void setLastError(const std::optional<QString>& error);
    void retryFailedSave();
    void saveState();
    // When "activation.json" was last written, in nanoseconds since the epoch.
    static std::optional<qint64> savedAt();

    FontRegistry* m_registry;
    QSet<QString> m_activePaths;
    std::optional<QString> m_lastError;
    std::optional<QString> m_saveError;
    AwayTest m_awayTest;
};
