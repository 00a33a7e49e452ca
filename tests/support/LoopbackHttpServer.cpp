/*
 * Serves scripted HTTP answers on the loopback interface. The constructor listens on a free port
 * and hooks each accepted socket to serve, which gathers the request head across reads, records
 * it, looks up its path's answer and writes it whole, cut short, one byte per tick, or in chunks
 * paced by how fast the socket drains. stopAfter's count and stop close the server and abort every
 * socket.
 */
#include "LoopbackHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QByteArray fixture(const char* name)
{
    // The fixtures folder comes from a compile-time macro.
    QFile file(QStringLiteral(GLYPHORA_FIXTURES_DIR "/tls/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTcpServer* makeServer(const std::optional<QSslConfiguration>& tls, QObject* parent)
{
    if (!tls)
        return new QTcpServer(parent);
    auto* server = new QSslServer(parent);
    server->setSslConfiguration(*tls);
    return server;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(const std::optional<QSslConfiguration>& tls)
    : m_server(makeServer(tls, this))
    , m_tls(tls.has_value())
{
    // Port 0 lets the system choose, and base() reads the chosen port from serverPort().
    m_server->listen(QHostAddress::LocalHost, 0);
    // Over TLS a connection becomes pending once its handshake has succeeded.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++connections;
            // Parented to the server so stop() finds it through findChildren and it goes when the
            // server goes.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

QSslConfiguration LoopbackHttpServer::tlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(fixture("server.pem"), QSsl::Pem));
    configuration.setPrivateKey(QSslKey(fixture("server.key"), QSsl::Rsa, QSsl::Pem));
    // The server asks nothing of the client; clients still have to trust testAuthority().
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QList<QSslCertificate> LoopbackHttpServer::testAuthority()
{
    return QSslCertificate::fromData(fixture("ca.pem"), QSsl::Pem);
}

QString LoopbackHttpServer::base() const
{
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
        + QString::number(m_server->serverPort());
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(base() + path);
}

void LoopbackHttpServer::route(const QString& path, Answer answer)
{
    m_routes.insert(path, answer);
}

void LoopbackHttpServer::stop()
{
    m_server->close();
    // abort drops each connection at once, discarding any output still pending.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>())
        socket->abort();
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    // The whole request head, then one answer; bodies of GET requests are not expected.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (!head.contains("\r\n\r\n")) {
        socket->setProperty("head", head);
        return;
    }
    socket->setProperty("head", QByteArray());
    // -1 means no limit. With stopAfter(2), two requests are answered, and the third stops the
    // server unanswered.
    if (m_remaining == 0) {
        stop();
        return;
    }
    if (m_remaining > 0)
        --m_remaining;

    // Lines are split on '\n', and trimming removes each '\r'.
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Received request;
    // For "GET /a?b HTTP/1.1" the target is "/a?b".
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no name before the colon are skipped; names are lowered so lookups ignore
        // case.
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    received.append(request);

    // The query is dropped, so "/a?b" looks up "/a".
    const QString path = QUrl(QString::fromLatin1(request.target)).path();
    Answer answer = m_routes.value(path, Answer { 404, QByteArrayLiteral("<html>Not found</html>"), "text/html", -1 });
    // A silent answer is still counted in received.
    if (answer.silent)
        return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    reply += "Content-Type: " + answer.contentType + "\r\n";
    // Streaming takes precedence, so a streamed answer never sends Content-Length.
    if (answer.streamed >= 0)
        reply += "Transfer-Encoding: chunked\r\n";
    else if (answer.declaresLength)
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : std::as_const(answer.headers))
        reply += name + ": " + value + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (answer.streamed >= 0) {
        socket->write(reply);
        stream(socket, answer.streamed);
        return;
    }
    if (answer.trickle) {
        socket->write(reply);
        // One byte per tick until the body is out, then the connection closes; a client that gives up
        // closes it first, which ends the ticks with the socket.
        auto* ticks = new QTimer(socket);
        // Shared so that every copy of the timer lambda advances one counter.
        auto sent = std::make_shared<qsizetype>(0);
        connect(ticks, &QTimer::timeout, socket, [socket, ticks, sent, body = answer.body] {
            if (*sent >= body.size()) {
                ticks->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        ticks->start(static_cast<int>(answer.trickle->count()));
        return;
    }
    // With cutAfter 10 and a 100-byte body, 10 bytes go out while Content-Length announces 100.
    reply += answer.cutAfter >= 0 ? answer.body.left(answer.cutAfter) : answer.body;
    socket->write(reply);
    if (answer.cutAfter < 0) {
        socket->disconnectFromHost(); // after what is pending has gone out
        return;
    }
    // Cut short: the connection drops as soon as the partial body has gone out.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->abort();
    });
}

void LoopbackHttpServer::stream(QTcpSocket* socket, qint64 total)
{
    // 64 KiB pieces.
    constexpr qint64 kPiece = 64 * 1024;
    const QByteArray piece(kPiece, 'x');
    auto sent = std::make_shared<qint64>(0);
    // One piece in the socket's own buffer at a time: what has gone out is what the client's side has
    // made room for, give or take a piece.
    const auto pump = [this, socket, total, piece, sent] {
        // Writes only once the socket's buffer is empty, which paces the stream to what the client
        // reads.
        if (socket->bytesToWrite() > 0 || *sent >= total)
            return;
        const qint64 size = std::min<qint64>(piece.size(), total - *sent);
        // Each chunk's size goes out in hex: 65536 is sent as "10000".
        socket->write(QByteArray::number(size, 16) + "\r\n" + piece.left(size) + "\r\n");
        *sent += size;
        m_streamedOut += size;
        if (*sent >= total) {
            // The zero-size chunk ends the chunked body.
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    // The first call writes the first piece; later ones come from bytesWritten.
    pump();
}
