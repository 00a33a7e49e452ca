/*
 * Tests the update checker against two loopback servers, one speaking HTTPS and one plain HTTP,
 * with a fake scheduler whose virtual time also drives the checker's clock. The fixture builds a
 * controller over shared settings and scheduler, and collects every outcomeReady signal into
 * outcomes. check() starts a check, runs the event loop until canCheckForUpdates is true again,
 * and expects exactly one outcome. The cases cover a redirected HTTPS feed, feeds that must be
 * refused, a feed sent too slowly, a controller destroyed mid-check, and the daily automatic
 * schedule kept in settings.
 */
#include "app/UpdateController.h"

#include "platform/Settings.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "LoopbackHttpServer.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Kind = UpdateController::Outcome::Kind;

namespace {

// Fixed start of virtual time: the controller's "now" is this instant plus the scheduler's elapsed
// milliseconds, so last-check dates can be compared exactly.
const QDateTime kLaunch(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

QByteArray feedOf(const QByteArray& items)
{
    // Wraps the given items in one RSS 2.0 channel.
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + items + "</channel></rss>";
}

QByteArray release(const QByteArray& version, const QByteArray& extra = {})
{
    // One release item with the same version in its title, version element and link, plus optional
    // extra markup such as an enclosure placed inside the item.
    return "<item><title>Glyphora " + version + "</title><version>" + version
        + "</version><link>https://glyphora.example/releases/" + version
        + "</link><description>Quoi de neuf</description>" + extra + "</item>";
}

LoopbackHttpServer::Answer xml(const QByteArray& body)
{
    return { 200, body, "application/rss+xml" };
}

LoopbackHttpServer::Answer redirect(const QUrl& to)
{
    // A 302 whose Location header carries the encoded target, so the controller has to follow it
    // or refuse it.
    return { 302, {}, "text/plain", -1, { { "Location", to.toEncoded() } } };
}

class UpdateControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<UpdateController> make(const QString& feed, bool trustTestAuthority = true,
        std::optional<std::chrono::milliseconds> longestWait = std::nullopt)
    {
        UpdateController::Dependencies dependencies;
        // Left empty, the controller uses its own limit; only the trickle test passes a value.
        dependencies.longestWait = longestWait;
        dependencies.settings = &settings;
        dependencies.scheduler = &scheduler;
        dependencies.now = [this] { return kLaunch.addMSecs(scheduler.nowMs()); };
        // Without this the HTTPS server's certificate is not trusted, which is the "a certificate
        // nobody trusts" case.
        if (trustTestAuthority)
            dependencies.trustedAuthorities = LoopbackHttpServer::testAuthority();
        // The current version is given as 1.0.0, so each feed is compared against it.
        auto controller = std::make_unique<UpdateController>(feed, QStringLiteral("1.0.0"), dependencies);
        // The controller is the context object, so the connection goes away with it; the
        // destruction test relies on no late outcome reaching the list.
        QObject::connect(controller.get(), &UpdateController::outcomeReady, controller.get(),
            [this](const UpdateController::Outcome& outcome) { outcomes.append(outcome); });
        return controller;
    }

    // Runs the event loop until the running check has ended.
    static bool finishes(UpdateController& controller)
    {
        // canCheckForUpdates is false while a check runs; qWaitFor spins the event loop and
        // returns false if kEventuallyMs runs out first.
        return QTest::qWaitFor([&] { return controller.canCheckForUpdates(); }, kEventuallyMs);
    }

    UpdateController::Outcome check(UpdateController& controller)
    {
        // Cleared first so the size check counts only this call's outcome; value(0) gives a
        // default Outcome when none came, letting the test go on after the failed expectation.
        outcomes.clear();
        controller.checkForUpdates();
        EXPECT_TRUE(finishes(controller));
        EXPECT_EQ(outcomes.size(), 1);
        return outcomes.value(0);
    }

    void setLastCheck(const QDateTime& date)
    {
        // Written as ISO text, the form the controller itself stores (compare the expected string
        // checked after the first check).
        settings.setValue(QLatin1String(UpdateController::kLastCheckDateKey), date.toString(Qt::ISODate));
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    LoopbackHttpServer https { LoopbackHttpServer::tlsConfiguration() };
    LoopbackHttpServer http;
    QList<UpdateController::Outcome> outcomes;
};

TEST_F(UpdateControllerTest, aCheckOverHttpsReportsTheNewerReleaseOrThatWeAreUpToDate)
{
    // Only the feed is fetched: the enclosure names a file on the same server that nobody asks for.
    const QByteArray enclosure = "<enclosure url=\"" + https.url("/Glyphora-1.1.0.tar.gz").toEncoded()
        + "\" length=\"10\" type=\"application/octet-stream\"/>";
    // The feed lists the older release first; the result picks 1.1.0 anyway, since it is newer
    // than 1.0.0.
    https.route("/feed.xml", xml(feedOf(release("0.9.0") + release("1.1.0", enclosure))));
    https.route("/moved.xml", redirect(https.url("/feed.xml")));
    // The controller is pointed at the redirecting path; a redirect to the same HTTPS host is
    // followed.
    auto controller = make(https.url("/moved.xml").toString());
    EXPECT_FALSE(controller->lastUpdateCheckDate());

    // check() goes through checkForUpdates, which is why userInitiated is expected to be true.
    UpdateController::Outcome outcome = check(*controller);
    ASSERT_EQ(outcome.kind, Kind::updateAvailable) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.userInitiated);
    EXPECT_EQ(outcome.currentVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(outcome.release.version, QStringLiteral("1.1.0"));
    EXPECT_EQ(outcome.release.title, QStringLiteral("Glyphora 1.1.0"));
    EXPECT_EQ(outcome.release.link, QUrl("https://glyphora.example/releases/1.1.0"));
    EXPECT_EQ(outcome.release.notes, QStringLiteral("Quoi de neuf"));
    // No virtual time has passed, so the stored date is exactly kLaunch.
    EXPECT_EQ(controller->lastUpdateCheckDate(), kLaunch);
    EXPECT_EQ(
        settings.string(QLatin1String(UpdateController::kLastCheckDateKey)), QStringLiteral("2026-03-01T09:30:00Z"));
    // Only the redirect and its target were requested: the enclosure's URL was never fetched.
    QStringList paths;
    for (const LoopbackHttpServer::Received& request : std::as_const(https.received))
        paths.append(request.url().path());
    EXPECT_EQ(paths, (QStringList { "/moved.xml", "/feed.xml" }));
    EXPECT_TRUE(https.received.last().headers.value("user-agent").startsWith("Glyphora/1.0.0"));

    // The newest release now equals the current 1.0.0, so after one virtual hour the result is
    // upToDate and the date moves to kLaunch plus 3600 s.
    https.route("/feed.xml", xml(feedOf(release("1.0.0") + release("0.9.0"))));
    scheduler.advance(1h);
    outcome = check(*controller);
    EXPECT_EQ(outcome.kind, Kind::upToDate) << outcome.error.toStdString();
    EXPECT_EQ(controller->lastUpdateCheckDate(), kLaunch.addSecs(3600));
}

TEST_F(UpdateControllerTest, refusedFeedsFailWithoutReachingWhatTheyPointAtAndKeepTheDate)
{
    http.route("/feed.xml", xml(feedOf(release("9.0"))));
    // A redirect from HTTPS to the plain server: refusing it must happen before any connection, as
    // the checks at the end show.
    https.route("/to-http.xml", redirect(http.url("/feed.xml")));
    QUrl otherHost = https.url("/feed.xml");
    otherHost.setHost(QStringLiteral("localhost"));
    https.route("/to-other-host.xml", redirect(otherHost));
    // The release plus kMaxFeedBytes of spaces is larger than the cap by at least the item and
    // wrapper.
    https.route("/large.xml", xml(feedOf(release("9.0") + QByteArray(UpdateController::kMaxFeedBytes, ' '))));
    https.route("/garbled.xml", xml("<rss><channel><item>"));
    // A valid feed, reached only by the untrusted-certificate case, so that its failure can come
    // only from the certificate.
    https.route("/feed.xml", xml(feedOf(release("9.0"))));
    struct Case {
        const char* name;
        QString feed;
        bool trusted;
        // An empty fragment matches any message, so the separate non-empty check is the only text
        // check for the certificate case.
        const char* error; // a part of the message
    };
    const Case cases[] = {
        { "an http address", http.url("/feed.xml").toString(), true, "https" },
        { "not an address", QStringLiteral("https://glyphora.example/feed.xml\n"), true, "glyphora.example/feed.xml" },
        { "a redirect to http", https.url("/to-http.xml").toString(), true, "redirection" },
        { "a redirect to another host", https.url("/to-other-host.xml").toString(), true, "redirection" },
        { "over the size cap", https.url("/large.xml").toString(), true, "1 Mo" },
        { "not found", https.url("/missing.xml").toString(), true, "404" },
        { "not a feed", https.url("/garbled.xml").toString(), true, "illisible" },
        { "a certificate nobody trusts", https.url("/feed.xml").toString(), false, "" },
    };
    // A date stored beforehand: every failed check must leave it unchanged.
    const QString previous = QStringLiteral("2026-02-01T08:00:00Z");
    settings.setValue(QLatin1String(UpdateController::kLastCheckDateKey), previous);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller per case, since each case uses its own feed address and trust setting.
        auto controller = make(c.feed, c.trusted);
        const UpdateController::Outcome outcome = check(*controller);
        EXPECT_EQ(outcome.kind, Kind::failed);
        EXPECT_TRUE(outcome.error.contains(QLatin1String(c.error))) << outcome.error.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
        EXPECT_EQ(settings.string(QLatin1String(UpdateController::kLastCheckDateKey)), previous);
    }
    // Nothing ever reached the plain http server, neither directly nor through the redirect.
    EXPECT_EQ(http.connections, 0);
    EXPECT_TRUE(http.received.isEmpty());
}

// A feed that trickled one byte a second kept the check running, and the menu item disabled, for ever.
TEST_F(UpdateControllerTest, aTricklingFeedEndsTheCheckWithTheTimeOutText)
{
    LoopbackHttpServer::Answer trickle = xml(feedOf(release("9.0")));
    // Sends the answer slowly while keeping the connection open; the 300 ms longestWait below is
    // shorter than the time needed, so only that limit can end the check.
    trickle.trickle = 50ms;
    https.route("/feed.xml", trickle);
    auto controller = make(https.url("/feed.xml").toString(), true, 300ms);
    const UpdateController::Outcome outcome = check(*controller);
    EXPECT_EQ(outcome.kind, Kind::failed);
    EXPECT_EQ(outcome.error, QStringLiteral("le serveur des mises à jour n'a pas répondu à temps."));
    // After the timeout the controller is idle again and a new check can start.
    EXPECT_TRUE(controller->canCheckForUpdates());
}

TEST_F(UpdateControllerTest, aControllerDestroyedDuringACheckEndsItQuietly)
{
    // Accepts connections and never answers: the TLS handshake waits.
    QTcpServer silent;
    // Port 0 lets the system pick a free port; the server accepts connections and never replies.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto controller = make(QStringLiteral("https://127.0.0.1:%1/feed.xml").arg(silent.serverPort()));
    controller->checkForUpdates();
    EXPECT_FALSE(controller->canCheckForUpdates());
    // Waiting for the connection guarantees that the controller is destroyed while its request is
    // in flight, not before it starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, kEventuallyMs));
    controller.reset();
    // Gives any queued signal from the cancelled request a chance to arrive; none may produce an
    // outcome.
    QCoreApplication::processEvents();
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(UpdateControllerTest, automaticChecksRunOnlyWhenTurnedOnEveryDayAndShowOnlyNewerVersions)
{
    https.route("/feed.xml", xml(feedOf(release("1.0.0"))));
    const QString feed = https.url("/feed.xml").toString();

    // Off by default: no request, however long the program runs.
    {
        // With the setting absent, automatic checks stay off: nothing is scheduled and 72 virtual
        // hours bring no request.
        auto controller = make(feed);
        EXPECT_FALSE(controller->automaticallyChecksForUpdates());
        EXPECT_EQ(scheduler.pendingCount(), 0);
        scheduler.advance(72h);
        EXPECT_TRUE(controller->canCheckForUpdates());
    }
    EXPECT_TRUE(https.received.isEmpty());

    struct Case {
        const char* name;
        // Hours before kLaunch; a negative value puts the stored date after the clock.
        std::optional<std::chrono::hours> lastCheckAgo; // before launch; negative: ahead of the clock
        std::chrono::milliseconds firstCheckAfter;
    };
    // Worked cases: never checked or 25 h ago is overdue, so the check runs at once; 1 h ago
    // leaves 23 h of the day; a date 5 h ahead is not taken as recent and waits a full 24 h.
    const Case cases[] = {
        { "never checked", std::nullopt, 0ms },
        { "checked 25 h ago", 25h, 0ms },
        { "checked an hour ago", 1h, 23h },
        { "a date ahead of the clock", -5h, 24h },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scheduler drops the earlier case's tasks, so only this case's controller runs
        // checks.
        scheduler = FakeScheduler();
        https.received.clear();
        outcomes.clear();
        settings.setValue(QLatin1String(UpdateController::kAutomaticChecksKey), true);
        settings.remove(QLatin1String(UpdateController::kLastCheckDateKey));
        if (c.lastCheckAgo)
            setLastCheck(kLaunch.addSecs(-std::chrono::seconds(*c.lastCheckAgo).count()));
        auto controller = make(feed);
        if (c.firstCheckAfter > 0ms) {
            // One millisecond before the due time the controller must still be idle.
            scheduler.advance(c.firstCheckAfter - 1ms);
            EXPECT_TRUE(controller->canCheckForUpdates());
            scheduler.advance(1ms);
        } else {
            // Advancing by zero runs the tasks due at once, which starts the overdue check.
            scheduler.advance(0ms);
        }
        EXPECT_FALSE(controller->canCheckForUpdates());
        ASSERT_TRUE(finishes(*controller));
        EXPECT_EQ(https.received.size(), 1);
        // Up to date: an automatic check says nothing.
        EXPECT_TRUE(outcomes.isEmpty());
        EXPECT_EQ(controller->lastUpdateCheckDate(), kLaunch.addMSecs(scheduler.nowMs()));

        // The next one a day later, even when the feed then fails; a newer version is shown.
        https.route("/feed.xml", xml("not a feed"));
        // The next check is due 24 h after the one just finished, and a feed that fails to parse
        // is also silent for an automatic check.
        scheduler.advance(24h - 1ms);
        EXPECT_TRUE(controller->canCheckForUpdates());
        scheduler.advance(1ms);
        ASSERT_TRUE(finishes(*controller));
        EXPECT_TRUE(outcomes.isEmpty());
        https.route("/feed.xml", xml(feedOf(release("1.2.0"))));
        // The schedule goes on after the failure; 1.2.0 is newer, so this automatic check does
        // emit an outcome, with userInitiated false, after three requests in all.
        scheduler.advance(24h);
        ASSERT_TRUE(finishes(*controller));
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes[0].kind, Kind::updateAvailable);
        EXPECT_FALSE(outcomes[0].userInitiated);
        EXPECT_EQ(https.received.size(), 3);
        https.route("/feed.xml", xml(feedOf(release("1.0.0"))));

        // Turning them off stops them.
        controller->setAutomaticallyChecksForUpdates(false);
        EXPECT_EQ(scheduler.pendingCount(), 0);
        scheduler.advance(72h);
        EXPECT_TRUE(controller->canCheckForUpdates());
    }
}

} // namespace
