#include "app/UpdateController.h"

#include "platform/Settings.h"

#include <QCoro/QCoroNetworkReply>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <memory>

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

UpdateController::UpdateController(
    const QString& feed, const QString& currentVersion, Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_feedText(feed)
    , m_feed(feed, QUrl::StrictMode)
    , m_currentVersion(currentVersion)
    , m_settings(*dependencies.settings)
    , m_scheduler(dependencies.scheduler ? *dependencies.scheduler : realScheduler())
    , m_now(std::move(dependencies.now))
    , m_trustedAuthorities(std::move(dependencies.trustedAuthorities))
    , m_network(new QNetworkAccessManager(this))
    , m_nextAutomaticCheck(m_scheduler)
{
    scheduleAutomaticCheck();
}

UpdateController::~UpdateController()
{
    // Aborting finishes the reply at once, which resumes the check: it must find the controller going.
    m_destroying = true;
    m_nextAutomaticCheck.cancel();
    if (m_reply)
        m_reply->abort();
}

bool UpdateController::automaticallyChecksForUpdates() const
{
    return m_settings.boolean(QLatin1String(kAutomaticChecksKey)).value_or(false);
}

void UpdateController::setAutomaticallyChecksForUpdates(bool on)
{
    m_settings.setValue(QLatin1String(kAutomaticChecksKey), on);
    scheduleAutomaticCheck();
}

std::optional<QDateTime> UpdateController::lastUpdateCheckDate() const
{
    const std::optional<QString> stored = m_settings.string(QLatin1String(kLastCheckDateKey));
    if (!stored)
        return std::nullopt;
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
    if (!canCheckForUpdates())
        return;
    setCanCheck(false);
    runCheck(userInitiated);
}

QCoro::Task<> UpdateController::runCheck(bool userInitiated)
{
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

    QNetworkRequest request(m_feed);
    request.setTransferTimeout(static_cast<int>(std::chrono::milliseconds(kTimeout).count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Glyphora/") + m_currentVersion);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_trustedAuthorities.isEmpty())
        tls.setCaCertificates(m_trustedAuthorities);
    request.setSslConfiguration(tls);

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_network->get(request));
    QNetworkReply* raw = reply.get();
    m_reply = raw;
    // Shared with the connections, which may outlive this frame until the reply is deleted.
    struct Refusal {
        std::optional<QUrl> redirect;
        bool tooLarge = false;
    };
    auto refusal = std::make_shared<Refusal>();
    connect(raw, &QNetworkReply::redirected, raw, [raw, refusal](const QUrl& target) {
        if (isHttps(target)) {
            emit raw->redirectAllowed();
            return;
        }
        refusal->redirect = target;
        raw->abort();
    });
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, refusal](qint64 received, qint64 total) {
        if (refusal->tooLarge || (received <= kMaxFeedBytes && total <= kMaxFeedBytes))
            return;
        refusal->tooLarge = true;
        raw->abort();
    });

    co_await raw;

    if (refusal->redirect) {
        fetched.error = tr("redirection refusée vers une adresse qui n'est pas en https (%1).")
                            .arg(refusal->redirect->toDisplayString());
        co_return fetched;
    }
    if (refusal->tooLarge || raw->bytesAvailable() > kMaxFeedBytes) {
        fetched.error = tr("le flux des mises à jour dépasse la taille permise (1 Mo).");
        co_return fetched;
    }
    // A failed transfer is a failure even after a good status arrived (a connection cut in the body).
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool success = status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
    if (raw->error() != QNetworkReply::NoError && (success || !status.isValid())) {
        fetched.error = raw->errorString();
        co_return fetched;
    }
    if (!success) {
        fetched.error = tr("le serveur des mises à jour a répondu %1.").arg(QString::number(status.toInt()));
        co_return fetched;
    }
    fetched.body = raw->readAll();
    co_return fetched;
}

void UpdateController::setCanCheck(bool can)
{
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
            const qint64 due = now().msecsTo(last->addMSecs(std::chrono::milliseconds(kCheckInterval).count()));
            delay = std::chrono::milliseconds(
                std::clamp<qint64>(due, 0, std::chrono::milliseconds(kCheckInterval).count()));
        }
    }
    m_nextAutomaticCheck.trigger(*delay, [this] { startCheck(false); });
}

QDateTime UpdateController::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}
