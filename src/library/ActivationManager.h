#pragma once

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class FontRegistry;

// The single owner of the set of font files the program activated for every application. The set is
// kept in "activation.json" in the data folder, rewritten whole after every change, and registered again
// at each launch. The set takes every requested path whether or not the registry accepted the file;
// lastError keeps the description of the last failure that reached the registry.
class ActivationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QString> activePaths READ activePaths NOTIFY activePathsChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
public:
    explicit ActivationManager(FontRegistry& registry, QObject* parent = nullptr);

    QSet<QString> activePaths() const { return m_activePaths; }
    void setActivePaths(const QSet<QString>& paths);
    std::optional<QString> lastError() const { return m_lastError; }

    // Registers the given paths that are not active yet and adds them to the set; true when no file failed.
    QCoro::Task<bool> activate(QStringList paths);
    // Unregisters the given paths that are active and removes them from the set; true when no file failed.
    QCoro::Task<bool> deactivate(QStringList paths);
    // At start-up: forgets the paths whose file is gone and registers the others again.
    QCoro::Task<> reapplyOnLaunch();

    static QString stateFilePath();
    // The saved set; empty when the file is missing or unreadable.
    static QSet<QString> loadSavedPaths();

signals:
    void activePathsChanged();
    void lastErrorChanged();

private:
    QCoro::Task<bool> registerPaths(QStringList paths);
    QCoro::Task<bool> unregisterPaths(QStringList paths);
    void setLastError(const std::optional<QString>& error);
    void saveState() const;

    FontRegistry* m_registry;
    QSet<QString> m_activePaths;
    std::optional<QString> m_lastError;
};
