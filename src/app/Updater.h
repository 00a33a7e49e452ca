#pragma once

#include "app/UpdateController.h"

#include <QObject>
#include <QString>

#include <memory>

class BundleInfo;
class Settings;

// The update checker of the process, created once by the application. The checks belong to an update
// controller that exists only when the build names an update feed; without one the program offers no
// updates and `canCheckForUpdates` stays false for the life of the process.
//
// `canCheckForUpdates` mirrors the controller's flag one main-loop turn late: the controller may announce
// a change on any thread, and the new value always reaches this object on the main thread, by a queued
// call that does nothing once the updater is gone. So it is false right after construction.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // The program's: the build's feed and version, the user defaults, the system's clock and authorities.
    explicit Updater(Settings& settings, QObject* parent = nullptr);
    // A controller over these dependencies when the bundle names a feed.
    Updater(const BundleInfo& bundle, UpdateController::Dependencies dependencies, QObject* parent = nullptr);
    // Over a controller made elsewhere (none: no updates, whatever the bundle says).
    Updater(const BundleInfo& bundle, std::unique_ptr<UpdateController> controller, QObject* parent = nullptr);
    ~Updater() override;

    // The build's feed address, spaces and tabs removed at both ends (line breaks stay); empty when the
    // address is missing, not a text or blank, and updates are then off.
    static QString feedURL();
    static QString feedURL(const BundleInfo& bundle);
    // "<short version> (<build>)", "?" standing for a part that is missing or not a text.
    static QString currentVersion();
    static QString currentVersion(const BundleInfo& bundle);

    // feedURL() and currentVersion() of the bundle this updater was made from.
    const QString& bundleFeedURL() const { return m_feedURL; }
    const QString& bundleVersion() const { return m_version; }

    UpdateController* controller() const { return m_controller.get(); }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

signals:
    void canCheckForUpdatesChanged();

private:
    void observe();
    // Any thread.
    void mirrorControllerFlag();
    void setCanCheckForUpdates(bool can);

    QString m_feedURL;
    QString m_version;
    std::unique_ptr<UpdateController> m_controller;
    bool m_canCheckForUpdates = false;
};
