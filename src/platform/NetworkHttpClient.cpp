#include "platform/NetworkHttpClient.h"

#include "platform/Cancellation.h"

#include <QCoro/QCoroNetworkReply>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// What one transfer has received and why it was stopped, shared with the reply's connections, which may
// outlive the request's frame until the reply is deleted.
struct Transfer {
    std::optional<HttpClient::Failure> stopped;
    QString detail;
    QByteArray body;
    QElapsedTimer started;
    QElapsedTimer lastActivity;
};

// The errors Qt derives from an HTTP status (404 → ContentNotFoundError, 500 → InternalServerError, ...):
// with a status at hand they describe the answer, not a failed transfer. Connection, proxy and protocol
// errors (a connection closed half-way, a broken chunk) stay failures even after a status arrived.
bool describesStatus(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

HttpClient::Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpClient::Failure::refused;
    case QNetworkReply::HostNotFoundError:
        return HttpClient::Failure::hostNotFound;
    // Every abort of ours names its own reason: a cancelled operation left unexplained is Qt's own wait
    // giving up.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return HttpClient::Failure::timedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpClient::Failure::secureChannel;
    case QNetworkReply::RemoteHostClosedError:
        return HttpClient::Failure::closed;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpClient::Failure::redirected;
    default:
        return HttpClient::Failure::other;
    }
}

int defaultPort(const QString& scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

} // namespace

NetworkHttpClient::NetworkHttpClient(QObject* parent)
    : NetworkHttpClient(Options {}, parent)
{
}

NetworkHttpClient::NetworkHttpClient(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_manager(new QNetworkAccessManager(this))
{
}

NetworkHttpClient::~NetworkHttpClient() = default;

bool NetworkHttpClient::followsRedirect(const QUrl& from, const QUrl& to)
{
    if (!to.isValid() || to.host().isEmpty())
        return false;
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (toScheme != QLatin1String("https") && toScheme != QLatin1String("http"))
        return false;
    if (fromScheme == QLatin1String("https") && toScheme != QLatin1String("https"))
        return false;
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return false;
    return fromScheme != toScheme || from.port(defaultPort(fromScheme)) == to.port(defaultPort(toScheme));
}

QCoro::Task<HttpClient::Response> NetworkHttpClient::get(Request request)
{
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return Response::failed(Failure::refusedAddress, request.service, request.url.toDisplayString());
    if (request.cancellation && request.cancellation->isCancelled())
        co_return Response::failed(Failure::cancelled, request.service);

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(kMaxRedirects);
    if (!m_options.trustedAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        tls.setCaCertificates(m_options.trustedAuthorities);
        networkRequest.setSslConfiguration(tls);
    }
    for (const auto& [name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);

    qint64 silence = std::max<qint64>(1, request.timeout.count());
    qint64 deadline = std::max<qint64>(1, request.deadline.count());
    qint64 longest = std::numeric_limits<qint64>::max();
    if (m_options.longestWait) {
        longest = std::max<qint64>(1, m_options.longestWait->count());
        silence = std::min(silence, longest);
        deadline = std::min(deadline, longest);
    }
    const qint64 bytesPerExtraSecond = std::max<qint64>(0, request.bytesPerExtraSecond);
    const qint64 cap = std::max<qint64>(0, request.maxBytes);
    const QUrl origin = request.url;

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_manager->get(networkRequest));
    QNetworkReply* raw = reply.get();
    // Unbounded, Qt's network thread reads a body as fast as the peer sends it, ahead of the count below
    // (over plain http nothing else slows it): bounded, it waits until this thread has taken what it holds.
    raw->setReadBufferSize(kReadBufferSize);
    auto transfer = std::make_shared<Transfer>();
    transfer->started.start();
    transfer->lastActivity.start();
    // Aborting finishes the reply at once, which may resume this request before stop() returns.
    const auto stop = [raw, transfer](Failure reason, const QString& detail = {}) {
        if (transfer->stopped)
            return;
        transfer->stopped = reason;
        transfer->detail = detail;
        raw->abort();
    };
    // Everything that arrives is taken at once and counted against the cap, announced or not.
    const auto take = [raw, transfer, cap, stop, onReceived = request.onReceived] {
        if (transfer->stopped)
            return;
        const qint64 available = raw->bytesAvailable();
        if (available <= 0)
            return;
        if (transfer->body.size() + available > cap) {
            transfer->body.clear();
            stop(Failure::tooLarge, QString::number(cap));
            return;
        }
        transfer->body += raw->read(available);
        transfer->lastActivity.restart();
        if (onReceived) {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            onReceived(transfer->body.size(), length.isValid() ? length.toLongLong() : -1);
        }
    };

    connect(raw, &QNetworkReply::redirected, raw, [raw, origin, stop](const QUrl& target) {
        if (followsRedirect(origin, target))
            emit raw->redirectAllowed();
        else
            stop(Failure::redirected, target.toDisplayString());
    });
    connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, transfer, cap, stop] {
        transfer->lastActivity.restart();
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            stop(Failure::tooLarge, QString::number(cap));
    });
    connect(raw, &QIODevice::readyRead, raw, take);
    connect(raw, &QNetworkReply::encrypted, raw, [transfer] { transfer->lastActivity.restart(); });
    if (request.cancellation) {
        connect(request.cancellation.get(), &Cancellation::cancelled, raw, [stop] { stop(Failure::cancelled); });
    }

    auto* watchdog = new QTimer(raw);
    watchdog->setSingleShot(true);
    connect(
        watchdog, &QTimer::timeout, raw, [watchdog, transfer, silence, deadline, longest, bytesPerExtraSecond, stop] {
            if (transfer->stopped)
                return;
            const qint64 quiet = transfer->lastActivity.elapsed();
            qint64 allowed = deadline;
            if (bytesPerExtraSecond > 0)
                allowed = std::min(longest, deadline + transfer->body.size() * 1000 / bytesPerExtraSecond);
            const qint64 running = transfer->started.elapsed();
            if (quiet >= silence || running >= allowed) {
                stop(Failure::timedOut);
                return;
            }
            watchdog->start(
                static_cast<int>(std::clamp<qint64>(std::min(silence - quiet, allowed - running), 1, 60000)));
        });
    watchdog->start(static_cast<int>(std::clamp<qint64>(std::min(silence, deadline), 1, 60000)));

    co_await raw;
    watchdog->stop();
    take();

    if (transfer->stopped)
        co_return Response::failed(*transfer->stopped, request.service, transfer->detail);
    // The status first: Qt also reports an HTTP error status as error(), and that is an answer, not a failure.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && describesStatus(error))) {
        const Failure failure = failureOf(error);
        QString detail;
        if (failure == Failure::other)
            detail = raw->errorString();
        else if (failure == Failure::redirected)
            detail = raw->url().toDisplayString();
        co_return Response::failed(failure, request.service, detail);
    }
    Response response;
    response.isHttp = status.isValid();
    response.status = status.toInt();
    response.body = std::move(transfer->body);
    co_return response;
}
