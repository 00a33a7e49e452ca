/*
 * Exercises NetworkHttpClient against LoopbackHttpServer on this machine. Plain http is tested,
 * and so is https, using the server's TLS setup with the client trusting its test authority. A
 * request goes through get, a coroutine the helpers wait on. Its Response carries either an HTTP
 * status and body, with isHttp set, or a Failure kind with an error text that HttpClient::describe
 * builds around the request's service name. The tests cover statuses, size caps, redirects,
 * time-outs and deadlines, cancellation and certificates, often checked through the requests the
 * server recorded in received.
 */
#include "platform/NetworkHttpClient.h"

#include "platform/Cancellation.h"

#include "Eventually.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;
using Failure = HttpClient::Failure;

namespace {

// Defaults to a 1 MiB cap and a 20 s time-out; the service name is what error texts show, and the
// User-Agent is what the first test finds on the server.
HttpClient::Request requestFor(const QUrl& url, qint64 maxBytes = 1024 * 1024)
{
    HttpClient::Request request;
    request.url = url;
    request.maxBytes = maxBytes;
    request.timeout = 20s;
    request.service = QStringLiteral("Google Fonts");
    request.headers = { { QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Glyphora") } };
    return request;
}

HttpClient::Response fetch(NetworkHttpClient& client, const QUrl& url, qint64 maxBytes = 1024 * 1024)
{
    // waitFor runs the event loop until the coroutine has produced its response.
    return QCoro::waitFor(client.get(requestFor(url, maxBytes)));
}

NetworkHttpClient::Options trustingTheTestAuthority()
{
    // The first option is an authority to trust; the second, the client's longest wait, is left
    // unset here.
    return { LoopbackHttpServer::testAuthority(), std::nullopt };
}

LoopbackHttpServer::Answer redirectTo(const QUrl& target)
{
    // The -1 is the same value the answers sent whole carry; the Location header is the only extra
    // header.
    return { 302, {}, "text/plain", -1, { { "Location", target.toEncoded() } } };
}

} // namespace

TEST(NetworkHttpClient, anHttpErrorStatusIsAnAnswerNotATransportFailure)
{
    LoopbackHttpServer server;
    NetworkHttpClient client;
    // Covers success, no content, redirect codes without a Location, client errors and server
    // errors: each must come back as an answer with its status.
    const int statuses[] = { 200, 204, 299, 300, 304, 400, 404, 418, 500, 503 };
    for (const int status : statuses) {
        SCOPED_TRACE(status);
        // 204 and 304 answers carry no body under HTTP, so none is expected for them.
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
    // The server's record is looked up by the lower-case header name.
    EXPECT_EQ(server.received.last().headers.value("user-agent"), QByteArrayLiteral("Glyphora"));
}

TEST(NetworkHttpClient, failedTransfersAreErrorsWithoutAnAnswer)
{
    LoopbackHttpServer server;
    NetworkHttpClient client;
    const QByteArray big(4096, 'x');
    server.route(QStringLiteral("/big"), { 200, big, "application/octet-stream", -1 });
    // The same 4096 bytes, but with the connection closed after 1000 of them.
    server.route(QStringLiteral("/cut"), { 200, big, "application/octet-stream", 1000 });

    // A connection closed half-way through the body.
    HttpClient::Response response = fetch(client, server.url(QStringLiteral("/cut")));
    EXPECT_TRUE(response.error);
    // A partial body is discarded rather than handed over as if whole.
    EXPECT_TRUE(response.body.isEmpty());

    // Schemes other than http and https are refused without a request.
    const qsizetype before = server.received.size();
    // Each address is refused before any connection, which the unchanged request count below
    // confirms.
    for (const char* address : { "file:///etc/hostname", "data:text/plain,bonjour", "qrc:/symbols/x.svg" }) {
        SCOPED_TRACE(address);
        response = fetch(client, QUrl(QString::fromLatin1(address)));
        EXPECT_EQ(response.failure, Failure::refusedAddress);
        EXPECT_FALSE(response.isHttp);
    }
    EXPECT_EQ(server.received.size(), before);

    // Nobody listening any more.
    const QUrl gone = server.url(QStringLiteral("/big"));
    // The address stays valid but nothing listens at it, so the connection is refused and the text
    // names the service.
    server.stop();
    response = fetch(client, gone);
    EXPECT_EQ(response.failure, Failure::refused);
    EXPECT_EQ(response.error, QStringLiteral("Google Fonts refuse la connexion."));
    EXPECT_FALSE(response.isHttp);
}

// Over plain http to this machine, a body without a Content-Length used to be read whole whatever the cap.
TEST(NetworkHttpClient, theCapHoldsForEveryBodyAndSchemeWithOrWithoutADeclaredLength)
{
    LoopbackHttpServer http;
    LoopbackHttpServer https { LoopbackHttpServer::tlsConfiguration() };
    NetworkHttpClient client(trustingTheTestAuthority());
    // 64 KiB against a cap of 1000 bytes, tried over both schemes, with and without a declared
    // length.
    const QByteArray big(64 * 1024, 'x');
    for (LoopbackHttpServer* server : { &http, &https }) {
        for (const bool declared : { true, false }) {
            SCOPED_TRACE(server->base().toStdString() + (declared ? " with a length" : " without a length"));
            LoopbackHttpServer::Answer answer { 200, big, "application/octet-stream", -1 };
            // Without a Content-Length the size is only known while reading, so the cap must stop
            // the read itself.
            answer.declaresLength = declared;
            server->route(QStringLiteral("/big"), answer);
            HttpClient::Response response = fetch(client, server->url(QStringLiteral("/big")), 1000);
            EXPECT_EQ(response.failure, Failure::tooLarge);
            EXPECT_TRUE(response.body.isEmpty());
            ASSERT_TRUE(response.error);
            EXPECT_TRUE(response.error->startsWith(QStringLiteral("Google Fonts a envoyé une réponse trop grande")))
                << response.error->toStdString();
            // A cap equal to the body's size accepts it whole, so the cap includes its bound.
            response = fetch(client, server->url(QStringLiteral("/big")), big.size());
            EXPECT_TRUE(response.ok()) << response.error.value_or(QString()).toStdString();
            EXPECT_EQ(response.body, big);
        }
    }
}

// Over plain http a chunked body used to be taken in as fast as it came, whatever the cap: Qt's network
// thread read ahead of the reply's count (a 4 GB font file was held to 3.8 GB). The server runs on a thread
// of its own and this thread takes nothing while it streams, so only a bounded read buffer keeps the body
// out of memory.
TEST(NetworkHttpClient, aChunkedBodyIsNotReadAheadOfItsCapOverPlainHttp)
{
    // 256 MiB offered against an 8 MiB cap.
    constexpr qint64 kBody = 256LL * 1024 * 1024;
    constexpr qint64 kCap = 8LL * 1024 * 1024;
    // The server lives on its own thread through the anchor object; the blocking call returns only
    // once the server exists and its URL is known.
    QThread thread;
    thread.start();
    QObject anchor;
    anchor.moveToThread(&thread);
    LoopbackHttpServer* server = nullptr;
    QUrl url;
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            server = new LoopbackHttpServer;
            LoopbackHttpServer::Answer answer;
            answer.streamed = kBody;
            server->route(QStringLiteral("/stream"), answer);
            url = server->url(QStringLiteral("/stream"));
        },
        Qt::BlockingQueuedConnection);

    NetworkHttpClient client;
    // Not awaited yet: the loop below drives the client's events until the server reports its
    // first bytes sent.
    QCoro::Task<HttpClient::Response> pending = client.get(requestFor(url, kCap));
    QElapsedTimer waited;
    waited.start();
    while (server->streamedOut() == 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_GT(server->streamedOut(), 0);
    // The stream either ends (read ahead without bound) or stalls once every buffer between the two is full.
    qint64 last = -1;
    int quietPolls = 0;
    // Polls every 50 ms; ten unchanged polls in a row, about half a second, count as a stall, with
    // 60 s as the overall bound.
    while (server->streamedOut() < kBody && quietPolls < 10 && waited.elapsed() < 60000) {
        QThread::msleep(50);
        const qint64 now = server->streamedOut();
        quietPolls = now == last ? quietPolls + 1 : 0;
        last = now;
    }
    // Under a quarter of the body, 64 MiB, may leave the server.
    EXPECT_LT(server->streamedOut(), kBody / 4);

    // Only now does the client finish, and it must report the cap as exceeded.
    const HttpClient::Response response = QCoro::waitFor(std::move(pending));
    EXPECT_EQ(response.failure, Failure::tooLarge);
    EXPECT_TRUE(response.body.isEmpty());
    // The server was created on its thread, so it is deleted there before that thread stops.
    QMetaObject::invokeMethod(
        &anchor, [&] { delete server; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

// Over plain http to this machine, redirects to other hosts used to be followed.
TEST(NetworkHttpClient, redirectsAreFollowedOnTheSameHostOnlyWhateverTheScheme)
{
    LoopbackHttpServer http;
    LoopbackHttpServer https { LoopbackHttpServer::tlsConfiguration() };
    // A second plain http server on another port, as a redirect target that must never be reached.
    LoopbackHttpServer elsewhere;
    NetworkHttpClient client(trustingTheTestAuthority());
    elsewhere.route(QStringLiteral("/font.ttf"), { 200, "ailleurs", "font/ttf", -1 });
    for (LoopbackHttpServer* server : { &http, &https }) {
        server->route(QStringLiteral("/font.ttf"), { 200, "ici", "font/ttf", -1 });
        server->route(QStringLiteral("/moved"), redirectTo(server->url(QStringLiteral("/font.ttf"))));
        QUrl otherName = server->url(QStringLiteral("/font.ttf"));
        // Same machine and port under another host name, which still counts as another host.
        otherName.setHost(QStringLiteral("localhost"));
        server->route(QStringLiteral("/to-other-name"), redirectTo(otherName));
        server->route(QStringLiteral("/to-other-port"), redirectTo(elsewhere.url(QStringLiteral("/font.ttf"))));
    }
    // A move from https down to plain http, which is refused although the host is the same.
    https.route(QStringLiteral("/to-http"), redirectTo(http.url(QStringLiteral("/font.ttf"))));
    struct Case {
        const char* name;
        QUrl url;
        std::optional<QByteArray> body; // nothing: refused
    };
    const Case cases[] = {
        { "http, same host and port", http.url(QStringLiteral("/moved")), QByteArrayLiteral("ici") },
        { "https, same host and port", https.url(QStringLiteral("/moved")), QByteArrayLiteral("ici") },
        { "http, another host name", http.url(QStringLiteral("/to-other-name")), std::nullopt },
        { "https, another host name", https.url(QStringLiteral("/to-other-name")), std::nullopt },
        { "http, another server of this machine", http.url(QStringLiteral("/to-other-port")), std::nullopt },
        { "https, another server of this machine", https.url(QStringLiteral("/to-other-port")), std::nullopt },
        { "https to http", https.url(QStringLiteral("/to-http")), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpClient::Response response = fetch(client, c.url);
        if (c.body) {
            EXPECT_TRUE(response.ok()) << response.error.value_or(QString()).toStdString();
            EXPECT_EQ(response.body, *c.body);
        } else {
            EXPECT_EQ(response.failure, Failure::redirected);
            EXPECT_TRUE(response.error.value_or(QString()).contains(QLatin1String("redirection")));
        }
    }
    // Only the redirects that were followed reached a font.
    EXPECT_TRUE(elsewhere.received.isEmpty());
    // Each of the two servers was asked for the font exactly once, by its same-host redirect.
    for (LoopbackHttpServer* server : { &http, &https }) {
        const auto fonts = std::count_if(server->received.cbegin(), server->received.cend(),
            [](const LoopbackHttpServer::Received& request) { return request.url().path() == "/font.ttf"; });
        EXPECT_EQ(fonts, 1);
    }

    // A move from http up to https on the same host is followed even though the port changes from
    // 8000 to the https default.
    EXPECT_TRUE(NetworkHttpClient::followsRedirect(QUrl("http://127.0.0.1:8000/a"), QUrl("https://127.0.0.1/b")));
    EXPECT_FALSE(NetworkHttpClient::followsRedirect(QUrl("https://fonts.google.com/a"), QUrl("file:///etc/passwd")));
}

// A server that trickled one byte a second kept the catalogue, an install or an update check waiting for ever:
// the time-out measured only silence.
TEST(NetworkHttpClient, aTrickleEndsAtTheDeadlineAndSilenceAtTheTimeOut)
{
    LoopbackHttpServer server;
    NetworkHttpClient client;
    // The body is paced by the trickle delay, so it arrives steadily but cannot end within the 300
    // ms deadline.
    LoopbackHttpServer::Answer trickle { 200, QByteArray(100000, 'x'), "application/json", -1 };
    trickle.trickle = 20ms;
    server.route(QStringLiteral("/trickle"), trickle);
    LoopbackHttpServer::Answer silent;
    silent.silent = true;
    server.route(QStringLiteral("/silent"), silent);

    HttpClient::Request request = requestFor(server.url(QStringLiteral("/trickle")));
    request.deadline = 300ms;
    HttpClient::Response response = QCoro::waitFor(client.get(request));
    EXPECT_EQ(response.failure, Failure::timedOut);
    EXPECT_EQ(response.error, QStringLiteral("Google Fonts n'a pas répondu à temps."));
    EXPECT_TRUE(response.body.isEmpty());

    request = requestFor(server.url(QStringLiteral("/silent")));
    // Silence is ended by the 200 ms time-out, though the deadline is an hour away.
    request.timeout = 200ms;
    request.deadline = 1h;
    response = QCoro::waitFor(client.get(request));
    EXPECT_EQ(response.failure, Failure::timedOut);

    // A deadline that grows with what arrives lets a steady transfer end: every byte here earns half a
    // second, far more than the pace of the trickle.
    LoopbackHttpServer::Answer steady { 200, QByteArray(30, 'x'), "application/octet-stream", -1 };
    steady.trickle = 20ms;
    server.route(QStringLiteral("/steady"), steady);
    request = requestFor(server.url(QStringLiteral("/steady")));
    request.deadline = 300ms;
    // Two bytes per extra second: the 30 bytes can extend the 300 ms deadline by up to 15 s.
    request.bytesPerExtraSecond = 2;
    response = QCoro::waitFor(client.get(request));
    EXPECT_TRUE(response.ok()) << response.error.value_or(QString()).toStdString();
    EXPECT_EQ(response.body, steady.body);

    // The client's longest wait cuts what a request asks for.
    NetworkHttpClient impatient(NetworkHttpClient::Options { {}, 200ms });
    request = requestFor(server.url(QStringLiteral("/silent")));
    request.timeout = 1h;
    request.deadline = 1h;
    response = QCoro::waitFor(impatient.get(request));
    EXPECT_EQ(response.failure, Failure::timedOut);
}

TEST(NetworkHttpClient, aCancelledRequestEndsAtOnce)
{
    LoopbackHttpServer server;
    NetworkHttpClient client;
    LoopbackHttpServer::Answer silent;
    silent.silent = true;
    server.route(QStringLiteral("/silent"), silent);

    HttpClient::Request request = requestFor(server.url(QStringLiteral("/silent")));
    request.timeout = 1h;
    request.deadline = 1h;
    // Shared, so the timer's callback can cancel the very request that get is waiting on.
    request.cancellation = std::make_shared<Cancellation>();
    // Fires once waitFor's loop runs; qWaitFor keeps processing events until the server has
    // recorded the request, and only then cancels.
    QTimer::singleShot(0, request.cancellation.get(), [&server, cancellation = request.cancellation] {
        // Once the request has reached the server.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.received.isEmpty(); }, kEventuallyMs));
        cancellation->cancel();
    });
    HttpClient::Response response = QCoro::waitFor(client.get(request));
    EXPECT_EQ(response.failure, Failure::cancelled);
    EXPECT_EQ(response.error, QStringLiteral("Téléchargement annulé."));

    // Cancelled before it starts: nothing is sent.
    const qsizetype before = server.received.size();
    // The same request, whose cancellation has already fired, ends before anything is sent.
    response = QCoro::waitFor(client.get(request));
    EXPECT_EQ(response.failure, Failure::cancelled);
    EXPECT_EQ(server.received.size(), before);
}

TEST(NetworkHttpClient, aCertificateNobodyTrustsIsAFailureOfTheSecureChannel)
{
    LoopbackHttpServer https { LoopbackHttpServer::tlsConfiguration() };
    https.route(QStringLiteral("/feed.xml"), { 200, "<rss/>", "application/rss+xml", -1 });
    // Default options trust no test authority, so the handshake fails before the server records
    // any request.
    NetworkHttpClient client;
    const HttpClient::Response response = fetch(client, https.url(QStringLiteral("/feed.xml")));
    EXPECT_EQ(response.failure, Failure::secureChannel);
    EXPECT_TRUE(https.received.isEmpty());
}

TEST(HttpClient, everyFailureHasItsOwnShortTextNamingTheService)
{
    const QString google = QStringLiteral("Google Fonts");
    struct Case {
        Failure failure;
        QString detail;
        const char* text;
    };
    // For tooLarge the detail is the cap in bytes: 4194304 = 4 × 1024 × 1024, shown as 4 Mo.
    const Case cases[] = {
        { Failure::refusedAddress, QStringLiteral("file:///x"), "Adresse refusée : file:///x" },
        { Failure::refused, {}, "Google Fonts refuse la connexion." },
        { Failure::hostNotFound, {}, "Google Fonts est introuvable : vérifiez la connexion à Internet." },
        { Failure::timedOut, {}, "Google Fonts n'a pas répondu à temps." },
        { Failure::secureChannel, {},
            "Google Fonts : la connexion sécurisée a échoué (certificat refusé ou chiffrement impossible)." },
        { Failure::tooLarge, QStringLiteral("4194304"),
            "Google Fonts a envoyé une réponse trop grande (plus de 4 Mo)." },
        { Failure::redirected, QStringLiteral("https://ailleurs.example/"),
            "Google Fonts demande une redirection vers une autre adresse (https://ailleurs.example/), refusée." },
        { Failure::closed, {}, "Google Fonts a coupé la connexion avant la fin de la réponse." },
        { Failure::cancelled, {}, "Téléchargement annulé." },
        { Failure::other, QStringLiteral("Protocol error"), "Google Fonts : la connexion a échoué (Protocol error)." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpClient::describe(c.failure, google, c.detail), QString::fromUtf8(c.text));
    // With an empty service name the text speaks of the server in general.
    EXPECT_EQ(
        HttpClient::describe(Failure::timedOut, QString()), QStringLiteral("Le serveur n'a pas répondu à temps."));
}
