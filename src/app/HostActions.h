#pragma once

#include "bridge/HostApp.h"
#include "bridge/HostBridge.h"
#include "bridge/MissingFontsWatcher.h"
#include "core/FontRecord.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class ActivationManager;
class AppleEventRunner;
class FolderLibrary;
class HostApps;
class LibraryState;
class Notices;
class Scheduler;
class Settings;
class UserLists;
class Workspace;

// What the state does with the host applications: font shuffle, the global hot key's apply, the host
// bridge's pre-apply hook and the missing-font watcher's handler.
class HostActions : public QObject {
    Q_OBJECT

    Q_PROPERTY(bool shuffleActive READ shuffleActive NOTIFY shuffleActiveChanged)
    Q_PROPERTY(std::optional<HostApp> shuffleTarget READ shuffleTarget NOTIFY shuffleTargetChanged)

public:
    // What the host actions are built over, all of it kept for longer than they are.
    struct Services {
        Notices* notices = nullptr;
        LibraryState* library = nullptr;
        UserLists* userLists = nullptr;
        ActivationManager* activation = nullptr;
        FolderLibrary* folderLibrary = nullptr;
        Workspace* workspace = nullptr;
        HostApps* hostApps = nullptr;
        AppleEventRunner* appleEvents = nullptr;
        HostBridge* hostBridge = nullptr;
        Scheduler* scheduler = nullptr;
        Settings* settings = nullptr;
    };

    // Creates the missing-font watcher over the host bridge; nothing is started yet.
    explicit HostActions(const Services& services);
    ~HostActions() override;

    // Font shuffle: while it is on, every family that stepping reaches is applied at once to a host.
    bool shuffleActive() const { return m_shuffleActive; }
    const std::optional<HostApp>& shuffleTarget() const { return m_shuffleTarget; }
    // Turns shuffle on with the best running host; without one the apply feedback says which hosts to
    // launch and shuffle stays off. Nothing is applied until the next step.
    void startShuffle();
    // Turns shuffle off and forgets the host; applies already started finish and report.
    void stopShuffle();
    // The global hot key: applies the active record (Browsing::activeRecord), when there is one, to the
    // host in front.
    void applyToFrontmost(std::optional<FontRecord> face);

    // The host bridge's pre-apply hook: makes sure the family of a face lying in a watched folder is
    // active before it is applied, with a notice when it had to activate it.
    QCoro::Task<HostBridge::Preflight> preflight(FontRecord record, HostApp host);
    // The missing-font watcher's handler: activates the used fonts that the library holds in watched
    // folders and reports the ones it does not know.
    QCoro::Task<> activateMissingFonts(QList<MissingFontsWatcher::UsedFont> fonts, QStringList documents, HostApp host);
    // Started by every load; lives as long as the state.
    MissingFontsWatcher& missingFonts() const { return *m_missingFonts; }

    // For the state's other parts.
    // With shuffle on, applies the face to the best running host (else to the last shuffle host) and
    // shows the result; the panes' stepping calls it for every family they reach.
    void applyShuffled(FontRecord face);
    // Installs the pre-apply hook and starts following the hosts brought to the front.
    void connectHostBridge();
    void startMissingFontsWatcher();

signals:
    void shuffleActiveChanged();
    void shuffleTargetChanged();

private:
    // Tests turn shuffle on without a running host through it.
    friend struct AppStateLibraryTestAccess;

    void setShuffleActive(bool active);
    void setShuffleTarget(const std::optional<HostApp>& target);

    Notices& m_notices;
    LibraryState& m_library;
    UserLists& m_userLists;
    ActivationManager& m_activation;
    FolderLibrary& m_folderLibrary;
    HostApps& m_hostApps;
    HostBridge& m_hostBridge;
    bool m_shuffleActive = false;
    std::optional<HostApp> m_shuffleTarget;
    // Uses the host bridge and its queue, which the state keeps for longer.
    std::unique_ptr<MissingFontsWatcher> m_missingFonts;
};
