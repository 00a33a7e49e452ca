#include "platform/NetworkHttpClient.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {

HttpClient::Response fetch(NetworkHttpClient& client, const QUrl& url, qint64 maxBytes = 1024 * 1024)
{
    HttpClient::Request request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.timeout = 20s;
    request.headers = { { QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Glyphora") } };
    return QCoro::waitFor(client.get(request));
}

} // namespace

TEST(NetworkHttpClient, anHttpErrorStatusIsAnAnswerNotATransportFailure)
{
    LoopbackHttpServer server;
    NetworkHttpClient client;
    const int statuses[] = { 200, 204, 299, 300, 304, 400, 404, 418, 500, 503 };
    for (const int status : statuses) {
        SCOPED_TRACE(status);
        const QByteArray body
            = status == 204 || status == 304 ? QByteArray() : QByteArrayLiteral("corps ") + QByteArray::number(status);
        server.route(QStringLiteral("/status"), { status, body, "text/plain", -1 });
        const HttpClient::Response response = fetch(client, server.url(QStringLiteral("/status")));
        EXPECT_FALSE(response.error.has_value()) << response.error.value_or(QString()).toStdString();
        EXPECT_TRUE(response.isHttp);
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, body);
    }
    ASSERT_FALSE(server.received.isEmpty());
    EXPECT_EQ(server.received.last().headers.value("user-agent"), QByteArrayLiteral("Glyphora"));
}

TEST(NetworkHttpClient, failedTransfersAreErrorsWithoutAnAnswer)
{
    LoopbackHttpServer server;
    NetworkHttpClient client;
    const QByteArray big(4096, 'x');
    server.route(QStringLiteral("/big"), { 200, big, "application/octet-stream", -1 });
    server.route(QStringLiteral("/cut"), { 200, big, "application/octet-stream", 1000 });

    // A body over the cap, whether the header announces it or not.
    HttpClient::Response response = fetch(client, server.url(QStringLiteral("/big")), 1000);
    ASSERT_TRUE(response.error);
    EXPECT_TRUE(response.error->contains(QStringLiteral("taille permise"))) << response.error->toStdString();
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_FALSE(fetch(client, server.url(QStringLiteral("/big")), big.size()).error);

    // A connection closed half-way through the body.
    response = fetch(client, server.url(QStringLiteral("/cut")));
    EXPECT_TRUE(response.error);
    EXPECT_TRUE(response.body.isEmpty());

    // Schemes other than http and https are refused without a request.
    const qsizetype before = server.received.size();
    for (const char* address : { "file:///etc/hostname", "data:text/plain,bonjour", "qrc:/symbols/x.svg" }) {
        SCOPED_TRACE(address);
        response = fetch(client, QUrl(QString::fromLatin1(address)));
        EXPECT_TRUE(response.error);
        EXPECT_FALSE(response.isHttp);
    }
    EXPECT_EQ(server.received.size(), before);

    // Nobody listening any more.
    const QUrl gone = server.url(QStringLiteral("/big"));
    server.stop();
    response = fetch(client, gone);
    EXPECT_TRUE(response.error);
    EXPECT_FALSE(response.isHttp);
}
