/*
 * Owns one fake for each service, a temporary folder, and a Settings over defaults.json in that
 * folder, and fills a Dependencies record with pointers to them. Each with method replaces one or
 * two entries and returns the builder, so calls chain. build hands the current record to a new
 * AppState. The builder keeps owning its fakes even after an override, so the builder and every
 * service handed in must outlive the states built. Repeated builds reuse the same services.
 */
#include "StateBuilder.h"

#include "platform/Settings.h"

#include "FakeDesktopOpener.h"
#include "FakeFontRegistry.h"
#include "FakeHostScriptRunner.h"
#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"

#include <QDir>
#include <QTemporaryDir>

#include <utility>

// m_settings uses m_folder, so m_folder must stay declared before it in the header. m_dependencies
// is declared last, so the body below fills it only after every fake exists.
StateBuilder::StateBuilder()
    : m_folder(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/state-builder-XXXXXX")))
    , m_scheduler(std::make_unique<FakeScheduler>())
    , m_settings(std::make_unique<Settings>(m_folder->filePath(QStringLiteral("defaults.json"))))
    , m_userRegistry(std::make_unique<FakeFontRegistry>())
    , m_processRegistry(std::make_unique<FakeFontRegistry>())
    , m_httpClient(std::make_shared<FakeHttpClient>())
    , m_workspace(std::make_unique<FakeWorkspace>())
    , m_hostScriptRunner(std::make_unique<FakeHostScriptRunner>())
    , m_desktop(std::make_unique<FakeDesktopOpener>())
{
    m_dependencies.scheduler = m_scheduler.get();
    m_dependencies.settings = m_settings.get();
    // Only a path: nothing is created here.
    m_dependencies.storePath = m_folder->filePath(QStringLiteral("index.sqlite"));
    m_dependencies.userRegistry = m_userRegistry.get();
    m_dependencies.processRegistry = m_processRegistry.get();
    // The state shares ownership of the web client through the shared_ptr; every other service is
    // passed as a plain pointer.
    m_dependencies.httpClient = m_httpClient;
    m_dependencies.workspace = m_workspace.get();
    m_dependencies.hostScriptRunner = m_hostScriptRunner.get();
    m_dependencies.bridgeResourcesFolder = QStringLiteral(GLYPHORA_RESOURCES_DIR);
    m_dependencies.desktop = m_desktop.get();
}

// Defaulted here, where the fake types are complete, because the header only forward-declares the
// types its unique_ptr members destroy.
StateBuilder::~StateBuilder() = default;

StateBuilder& StateBuilder::withScheduler(Scheduler* scheduler)
{
    m_dependencies.scheduler = scheduler;
    return *this;
}

StateBuilder& StateBuilder::withSettings(Settings* settings)
{
    m_dependencies.settings = settings;
    return *this;
}

StateBuilder& StateBuilder::withStorePath(const QString& path)
{
    m_dependencies.storePath = path;
    return *this;
}

StateBuilder& StateBuilder::withIndexWriteAccess(FontIndexStore::WriteAccess mayWrite)
{
    m_dependencies.indexWriteAccess = std::move(mayWrite);
    return *this;
}

// Leaves the userInitiated pool as it was; withPools sets both.
StateBuilder& StateBuilder::withUtilityPool(QThreadPool* pool)
{
    m_dependencies.utilityPool = pool;
    return *this;
}

StateBuilder& StateBuilder::withPools(QThreadPool* userInitiated, QThreadPool* utility)
{
    m_dependencies.userInitiatedPool = userInitiated;
    m_dependencies.utilityPool = utility;
    return *this;
}

// Replaces only the process registry; withRegistries also replaces the user registry.
StateBuilder& StateBuilder::withProcessRegistry(FontRegistry* registry)
{
    m_dependencies.processRegistry = registry;
    return *this;
}

StateBuilder& StateBuilder::withRegistries(FontRegistry* user, FontRegistry* process)
{
    m_dependencies.userRegistry = user;
    m_dependencies.processRegistry = process;
    return *this;
}

StateBuilder& StateBuilder::withHttpClient(std::shared_ptr<HttpClient> client)
{
    m_dependencies.httpClient = std::move(client);
    return *this;
}

StateBuilder& StateBuilder::withWorkspace(Workspace* workspace)
{
    m_dependencies.workspace = workspace;
    return *this;
}

StateBuilder& StateBuilder::withHostScriptRunner(HostScriptRunner* runner)
{
    m_dependencies.hostScriptRunner = runner;
    return *this;
}

StateBuilder& StateBuilder::withDesktop(DesktopOpener* desktop)
{
    m_dependencies.desktop = desktop;
    return *this;
}

// Const: building does not change the record, so later builds see the same overrides.
std::unique_ptr<AppState> StateBuilder::build() const
{
    return std::make_unique<AppState>(m_dependencies);
}
