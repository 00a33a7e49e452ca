#pragma once

#include <QObject>
#include <QString>

// The update checker of the process, created once by the application. The check itself belongs to an
// update controller that exists only when the build names an update feed; without one the program
// offers no updates and `canCheckForUpdates` stays false for the life of the process.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    explicit Updater(QObject* parent = nullptr);

    // The build's feed address, spaces and tabs removed at both ends; empty when updates are off.
    static QString feedURL();

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

signals:
    void canCheckForUpdatesChanged();

private:
    bool m_canCheckForUpdates = false;
};
