// Every owner of work on a pool comes back from a failure of that work: its busy state clears, the failure
// is shown where the user looks, and a later request runs again. An owner that went while the work ran
// hears nothing. The work fails through the owner's own seam where it takes one, otherwise through
// Guarded's injected failure, which fails it where an exception thrown by the work would.
#include "app/AdobeFontsState.h"
#include "app/AppState.h"
#include "app/DuplicatesPaneModel.h"
#include "app/IdentifySession.h"
#include "app/LibraryManager.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "platform/Guarded.h"
#include "platform/Settings.h"
#include "platform/WorkPools.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "FakeTextRecognizer.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

QStringList g_warnings;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

struct Fixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QThreadPool identifyPool;
    StateBuilder builder;
    std::unique_ptr<AppState> state;

    Fixture()
    {
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .build();
    }
    ~Fixture()
    {
        WorkPools::userInitiated().waitForDone();
        WorkPools::utility().waitForDone();
        identifyPool.waitForDone();
    }
};

// One owner with its work started: how to look at it and how to make it go.
struct Started {
    std::function<bool()> busy;
    // What the owner shows of a failure, empty when it shows none.
    std::function<QString()> shownFailure;
    // Starts the work again; whether it was taken.
    std::function<bool()> again;
    std::function<void()> drop;
};

struct OwnerCase {
    const char* name;
    const char* ownerClass;
    // Whether the work fails through Guarded's injected failure rather than the owner's own seam.
    bool injected;
    std::function<Started(Fixture&)> start;
};

QImage picture()
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

const OwnerCase kOwners[] = {
    { "duplicatesPane", "DuplicatesPaneModel", false,
        [](Fixture&) {
            auto model = std::make_shared<std::unique_ptr<DuplicatesPaneModel>>(std::make_unique<DuplicatesPaneModel>(
                [](const DuplicateScanner::ProgressCallback&) -> DuplicateScanner::Report {
                    throw std::runtime_error("the disk went away");
                }));
            (*model)->runScan();
            return Started { [model] { return (*model)->scanning(); },
                [model] { return (*model)->failure().value_or(QString()); }, [model] { return (*model)->runScan(); },
                [model] { model->reset(); } };
        } },
    { "identify", "IdentifySession", true,
        [](Fixture& f) {
            IdentifySession::Services services;
            services.recognizer = std::make_shared<FakeTextRecognizer>();
            services.workPool = &f.identifyPool;
            services.matchPool = &f.identifyPool;
            services.scheduler = &f.scheduler;
            auto session = std::make_shared<std::unique_ptr<IdentifySession>>(
                std::make_unique<IdentifySession>(*f.state, f.settings, services));
            (*session)->analyze(picture());
            return Started { [session] { return (*session)->working(); },
                [session] { return (*session)->error().value_or(QString()); },
                [session] {
                    (*session)->analyze(picture());
                    return (*session)->working();
                },
                [session] { session->reset(); } };
        } },
    { "adobeLibrary", "AdobeFontsState", true,
        [](Fixture& f) {
            AppState* state = f.state.get();
            const QString reading = state->adobe().adobeLibrary().message();
            state->adobe().reloadAdobeLibrary();
            return Started { [state, reading] { return state->adobe().adobeLibrary().message() == reading; },
                [state, reading] {
                    const QString shown = state->adobe().adobeLibrary().message();
                    return shown == reading ? QString() : shown;
                },
                [state] {
                    state->adobe().reloadAdobeLibrary();
                    return true;
                },
                [&f] { f.state.reset(); } };
        } },
    { "libraryLoad", "LibraryState", true,
        [](Fixture& f) {
            AppState* state = f.state.get();
            state->library().load();
            return Started { [state] { return state->library().isIndexing(); },
                [state] {
                    const std::optional<Notices::Notice>& notice = state->notices().notice();
                    return notice && notice->isError ? notice->text : QString();
                },
                [state] {
                    state->library().load();
                    return state->library().isIndexing();
                },
                [&f] { f.state.reset(); } };
        } },
    { "libraryMove", "LibraryManager", true,
        [](Fixture&) {
            LibraryManager::Services services;
            services.migrate = [](bool, std::optional<QStringList>, LibraryMover::ProgressCallback) {
                return LibraryMover::MigrationResult();
            };
            services.loadManifest = [] { return MigrationManifest::Loaded(); };
            auto manager
                = std::make_shared<std::unique_ptr<LibraryManager>>(std::make_unique<LibraryManager>(services));
            (*manager)->runMigration(false);
            return Started { [manager] { return (*manager)->working(); },
                [manager] { return (*manager)->error().value_or(QString()); },
                [manager] { return (*manager)->runMigration(false); }, [manager] { manager->reset(); } };
        } },
};

class BackgroundFailure : public ::testing::TestWithParam<std::tuple<OwnerCase, bool>> {
protected:
    BackgroundFailure() { m_previous = qInstallMessageHandler(&collectWarning); }
    ~BackgroundFailure() override { qInstallMessageHandler(m_previous); }

    QtMessageHandler m_previous;
};

// Results the scheduler publishes (the identify sheet's) come out at each turn.
bool eventually(Fixture& f, const std::function<bool()>& condition)
{
    return QTest::qWaitFor(
        [&] {
            f.scheduler.advance(std::chrono::milliseconds(0));
            return condition();
        },
        kEventuallyMs);
}

TEST_P(BackgroundFailure, anOwnerLeavesItsBusyStateAndShowsWhatFailed)
{
    const auto& [owner, ownerGoes] = GetParam();
    g_warnings.clear();
    Fixture f;
    std::optional<Guarded::InjectedFailure> injected;
    if (owner.injected)
        injected.emplace(owner.ownerClass);
    const Started started = owner.start(f);

    if (ownerGoes) {
        // Nothing of the owner is touched once it has gone; the failure is still logged.
        started.drop();
        const QString logged = QStringLiteral("Background work of %1 failed").arg(QLatin1String(owner.ownerClass));
        EXPECT_TRUE(QTest::qWaitFor([&] { return g_warnings.filter(logged).size() > 0; }, kEventuallyMs));
        return;
    }
    ASSERT_TRUE(eventually(f, [&] { return !started.busy(); })) << owner.name << " stays busy";
    const QString shown = started.shownFailure();
    EXPECT_TRUE(shown.contains(QStringLiteral("impossible")) || shown.contains(QStringLiteral("interrompu")))
        << owner.name << " shows: " << shown.toStdString();
    EXPECT_TRUE(
        shown.contains(owner.injected ? QStringLiteral("injected failure") : QStringLiteral("the disk went away")))
        << owner.name << " shows: " << shown.toStdString();
    // The owner takes the next request.
    injected.reset();
    EXPECT_TRUE(started.again()) << owner.name << " refuses a new request";
    eventually(f, [&] { return !started.busy(); });
    started.drop();
}

INSTANTIATE_TEST_SUITE_P(Owners, BackgroundFailure, ::testing::Combine(::testing::ValuesIn(kOwners), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<OwnerCase, bool>>& caseInfo) {
        return std::string(std::get<0>(caseInfo.param).name) + (std::get<1>(caseInfo.param) ? "Gone" : "Alive");
    });

} // namespace
