#include "platform/NetworkHttpClient.h"

#include <QCoro/QCoroNetworkReply>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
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

} // namespace

NetworkHttpClient::NetworkHttpClient(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

NetworkHttpClient::~NetworkHttpClient() = default;

QCoro::Task<HttpClient::Response> NetworkHttpClient::get(Request request)
{
    Response response;
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        response.error = tr("Adresse refusée : %1").arg(request.url.toDisplayString());
        co_return response;
    }

    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(std::max<qint64>(1, request.timeout.count())));
    for (const auto& [name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_manager->get(networkRequest));
    // Shared with the connection, which may outlive this frame until the reply is deleted.
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 cap = std::max<qint64>(0, request.maxBytes);
    QNetworkReply* raw = reply.get();
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, tooLarge, cap](qint64 received, qint64 total) {
        if (*tooLarge || (received <= cap && total <= cap))
            return;
        *tooLarge = true;
        raw->abort();
    });

    co_await raw;

    if (*tooLarge || raw->bytesAvailable() > cap) {
        response.error = tr("La réponse dépasse la taille permise (%1 Mo).").arg(QString::number(cap / kMegabyte));
        co_return response;
    }
    // The status first: Qt also reports an HTTP error status as error(), and that is an answer, not a failure.
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = raw->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && describesStatus(error))) {
        response.error = raw->errorString();
        co_return response;
    }
    response.isHttp = status.isValid();
    response.status = status.toInt();
    response.body = raw->readAll();
    co_return response;
}
