#pragma once

#include "app/AppState.h"

#include <QString>

#include <memory>

class FakeDesktopOpener;
class FakeFontRegistry;
class FakeHostScriptRunner;
class FakeHttpClient;
class FakeScheduler;
class FakeWorkspace;
class QTemporaryDir;

// The one way a test builds the application state. Every service the state is built over is a fake the
// builder keeps: virtual time that only moves when told, registries that take every file, a web client
// that reaches nothing, a workspace where nothing runs, a host-script runner and a desktop that take
// everything, the bridge's scripts from the source tree, the user defaults and the index in a temporary
// folder of the builder's own. The work pools are the program's. A test hands in the services it drives
// or inspects, one override each; a null service is the program's own, as in AppState::Dependencies.
//
//     StateBuilder builder; // outlives every state it builds
//     state = builder.withScheduler(&scheduler).withSettings(&settings).build();
//
// Each build makes a new state over the same services, with the overrides given so far.
class StateBuilder {
public:
    StateBuilder();
    ~StateBuilder();
    StateBuilder(const StateBuilder&) = delete;
    StateBuilder& operator=(const StateBuilder&) = delete;

    StateBuilder& withScheduler(Scheduler* scheduler);
    StateBuilder& withSettings(Settings* settings);
    // The index "index.sqlite" of the data folder is FontIndexStore::defaultURL().
    StateBuilder& withStorePath(const QString& path);
    StateBuilder& withIndexWriteAccess(FontIndexStore::WriteAccess mayWrite);
    StateBuilder& withUtilityPool(QThreadPool* pool);
    StateBuilder& withPools(QThreadPool* userInitiated, QThreadPool* utility);
    StateBuilder& withProcessRegistry(FontRegistry* registry);
    StateBuilder& withRegistries(FontRegistry* user, FontRegistry* process);
    StateBuilder& withHttpClient(std::shared_ptr<HttpClient> client);
    StateBuilder& withWorkspace(Workspace* workspace);
    StateBuilder& withHostScriptRunner(HostScriptRunner* runner);
    StateBuilder& withDesktop(DesktopOpener* desktop);

    std::unique_ptr<AppState> build() const;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeScheduler> m_scheduler;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<FakeFontRegistry> m_userRegistry;
    std::unique_ptr<FakeFontRegistry> m_processRegistry;
    std::shared_ptr<FakeHttpClient> m_httpClient;
    std::unique_ptr<FakeWorkspace> m_workspace;
    std::unique_ptr<FakeHostScriptRunner> m_hostScriptRunner;
    std::unique_ptr<FakeDesktopOpener> m_desktop;
    AppState::Dependencies m_dependencies;
};
