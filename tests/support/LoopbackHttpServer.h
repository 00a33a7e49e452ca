#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests that go through the real network client: answers GET
// requests from a table of paths (404 for any other), records what it received, and can stop half-way.
// Runs on the thread that made it, in its event loop; one answer per connection. Given a TLS configuration
// (a certificate and its key) it speaks https instead (see tlsConfiguration()).
class LoopbackHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/octet-stream");
        // With a value, the connection closes after this many bytes of the body, although the header
        // announced all of it.
        qint64 cutAfter = -1;
        // More header lines, sent as given (a redirect's Location).
        QList<std::pair<QByteArray, QByteArray>> headers = {};
        // False: no Content-Length; the body ends when the connection closes.
        bool declaresLength = true;
        // With a value, the body goes out one byte at a time at this pace, after the head.
        std::optional<std::chrono::milliseconds> trickle = std::nullopt;
        // True: the request is read and never answered; the connection stays open.
        bool silent = false;
    };
    struct Received {
        QByteArray target; // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QUrl url() const { return QUrl(QString::fromLatin1(target)); }
    };

    explicit LoopbackHttpServer(const std::optional<QSslConfiguration>& tls = std::nullopt);
    ~LoopbackHttpServer() override;

    // The server side of the committed test certificate for 127.0.0.1 (tests/fixtures/tls), and the
    // authority that signed it, which a client must trust to reach the server.
    static QSslConfiguration tlsConfiguration();
    static QList<QSslCertificate> testAuthority();

    // "http://127.0.0.1:<port>" ("https://..." with TLS)
    QString base() const;
    QUrl url(const QString& path) const;

    // The answer for a path (the query does not take part).
    void route(const QString& path, Answer answer);
    // Answers this many more requests, then stops listening and drops every connection.
    void stopAfter(int requests) { m_remaining = requests; }
    void stop();

    QList<Received> received;
    // Connections accepted (with TLS: those whose handshake succeeded), requests or not.
    int connections = 0;

private:
    void serve(QTcpSocket* socket);

    QTcpServer* m_server;
    bool m_tls;
    QHash<QString, Answer> m_routes;
    int m_remaining = -1;
};
