/*
 * Runs update checks against the feed and reports what they found. startCheck clears the can-check
 * flag, and runCheck awaits fetchFeed and reads the body with UpdateFeed::read. It stores the
 * check date only after a clean read, then re-arms the next automatic check and restores the flag
 * before emitting the outcome. The automatic schedule is re-armed on construction, when the
 * setting changes and after each finished check, and each time it fires it calls
 * startCheck(false). A shared cancellation object lets the destructor end a pending request, and
 * m_destroying tells the resumed coroutine to stop.
 */
#include "app/UpdateController.h"

#include "platform/Cancellation.h"
#include "platform/NetworkHttpClient.h"
#include "platform/Settings.h"

#include <algorithm>
#include <memory>

namespace {

// An address is usable only when it parses, uses the https scheme and names a host, so an https
// URL without a host is refused as well.
bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

// m_nextAutomaticCheck is built over m_scheduler, which the header declares earlier and so is
// already bound. The raw feed text is kept beside the strictly parsed URL so that an address that
// fails to parse can still be quoted in the error.
UpdateController::UpdateController(
    const QString& feed, const QString& currentVersion, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_feedText(feed)
    , m_feed(feed, QUrl::StrictMode)
    , m_currentVersion(currentVersion)
    , m_settings(*dependencies.settings)
    , m_scheduler(dependencies.scheduler ? *dependencies.scheduler : realScheduler())
    , m_now(std::move(dependencies.now))
    , m_client(std::make_unique<NetworkHttpClient>(
          NetworkHttpClient::Options { std::move(dependencies.trustedAuthorities), dependencies.longestWait }))
    , m_cancellation(std::make_shared<Cancellation>())
    , m_nextAutomaticCheck(m_scheduler)
{
    // Schedules from the stored last check date; with automatic checks off this only cancels.
    scheduleAutomaticCheck();
}

UpdateController::~UpdateController()
{
    // Cancelling ends the request at once, which resumes the check: it must find the controller going.
    m_destroying = true;
    m_nextAutomaticCheck.cancel();
    m_cancellation->cancel();
}

bool UpdateController::automaticallyChecksForUpdates() const
{
    return m_settings.boolean(QLatin1String(kAutomaticChecksKey)).value_or(false);
}

void UpdateController::setAutomaticallyChecksForUpdates(bool on)
{
    m_settings.setValue(QLatin1String(kAutomaticChecksKey), on);
    // Re-arms at once: turning checks on schedules from the last check date, or now when there is
    // none, and turning them off cancels the pending check.
    scheduleAutomaticCheck();
}

std::optional<QDateTime> UpdateController::lastUpdateCheckDate() const
{
    const std::optional<QString> stored = m_settings.string(QLatin1String(kLastCheckDateKey));
    if (!stored)
        return std::nullopt;
    // A stored string that is not an ISO date gives nothing rather than an invalid date, so
    // scheduling treats it as if no check had run.
    const QDateTime date = QDateTime::fromString(*stored, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

void UpdateController::checkForUpdates()
{
    startCheck(true);
}

void UpdateController::startCheck(bool userInitiated)
{
    // A request from the user or from the schedule is dropped while another check runs.
    if (!canCheckForUpdates())
        return;
    setCanCheck(false);
    // The task is not awaited; the check goes on by itself and sets the flag back when it
    // finishes, unless the controller is gone or being destroyed by then.
    runCheck(userInitiated);
}

QCoro::Task<> UpdateController::runCheck(bool userInitiated)
{
    // The controller can be deleted while the fetch is awaited, so the guarded pointer and
    // m_destroying are checked before any member is touched again.
    const QPointer<UpdateController> self(this);
    const Fetched fetched = co_await fetchFeed();
    if (!self || m_destroying)
        co_return;

    Outcome outcome;
    outcome.userInitiated = userInitiated;
    outcome.currentVersion = m_currentVersion;
    if (fetched.error) {
        outcome.error = *fetched.error;
    } else {
        const UpdateFeed::Reading reading = UpdateFeed::read(fetched.body, m_currentVersion);
        if (reading.error) {
            outcome.error = *reading.error;
        } else {
            // Stored only after a clean read, so a failing server leaves the previous date in
            // place and the start-up check stays due.
            m_settings.setValue(QLatin1String(kLastCheckDateKey), now().toUTC().toString(Qt::ISODate));
            emit lastUpdateCheckDateChanged();
            if (reading.update) {
                outcome.kind = Outcome::Kind::updateAvailable;
                outcome.release = *reading.update;
            } else {
                outcome.kind = Outcome::Kind::upToDate;
            }
        }
    }
    // Whatever the outcome, the next automatic check comes a whole interval later: a failing feed is not
    // asked again and again.
    scheduleAutomaticCheck(kCheckInterval);
    setCanCheck(true);
    // An automatic check that finds nothing new, or that fails, stays silent.
    if (userInitiated || outcome.kind == Outcome::Kind::updateAvailable)
        emit outcomeReady(outcome);
}

QCoro::Task<UpdateController::Fetched> UpdateController::fetchFeed()
{
    Fetched fetched;
    if (!isHttps(m_feed)) {
        const QString shown = m_feed.isValid() ? m_feed.toDisplayString() : m_feedText.trimmed();
        fetched.error = tr("l'adresse du flux n'est pas une adresse https (%1).").arg(shown);
        co_return fetched;
    }

    HttpClient::Request request;
    request.url = m_feed;
    request.headers = { { QByteArrayLiteral("User-Agent"), "Glyphora/" + m_currentVersion.toUtf8() } };
    request.service = tr("le serveur des mises à jour");
    request.timeout = kTimeout;
    request.deadline = kDeadline;
    request.maxBytes = kMaxFeedBytes;
    request.cancellation = m_cancellation;
    HttpClient::Response response = co_await m_client->get(std::move(request));
    if (response.error) {
        fetched.error = *response.error;
        co_return fetched;
    }
    // A response that is not HTTP, or any status outside 200–299, ends the check; for example, a
    // 404 is reported as "répondu 404".
    if (!response.isHttp || response.status < 200 || response.status > 299) {
        fetched.error = tr("le serveur des mises à jour a répondu %1.").arg(QString::number(response.status));
        co_return fetched;
    }
    fetched.body = std::move(response.body);
    co_return fetched;
}

void UpdateController::setCanCheck(bool can)
{
    // exchange returns the previous value, so the signal fires only on a real change; the flag is
    // atomic because other threads read it.
    if (m_canCheck.exchange(can) != can)
        emit canCheckForUpdatesChanged();
}

void UpdateController::scheduleAutomaticCheck(std::optional<std::chrono::milliseconds> delay)
{
    if (!automaticallyChecksForUpdates()) {
        m_nextAutomaticCheck.cancel();
        return;
    }
    if (!delay) {
        // Due an interval after the last check; never longer than an interval away, even when the stored
        // date lies ahead of the clock.
        delay = std::chrono::milliseconds(0);
        if (const std::optional<QDateTime> last = lastUpdateCheckDate()) {
            // For example, a last check 2 h ago gives due = 22 h; one 30 h ago gives −6 h, clamped
            // to 0, so it runs now; a stored date 5 h ahead gives 29 h, clamped to 24 h.
            const qint64 due = now().msecsTo(last->addMSecs(std::chrono::milliseconds(kCheckInterval).count()));
            delay = std::chrono::milliseconds(
                std::clamp<qint64>(due, 0, std::chrono::milliseconds(kCheckInterval).count()));
        }
    }
    m_nextAutomaticCheck.trigger(*delay, [this] { startCheck(false); });
}

QDateTime UpdateController::now() const
{
    // The injected clock when one was given (tests), else the system's UTC time.
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}
