#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests that go through the real network client: answers GET
// requests from a table of paths (404 for any other), records what it received, and can stop half-way.
// Runs on the thread that made it, in its event loop; one answer per connection.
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
    };
    struct Received {
        QByteArray target; // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QUrl url() const { return QUrl(QString::fromLatin1(target)); }
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    // "http://127.0.0.1:<port>"
    QString base() const;
    QUrl url(const QString& path) const;

    // The answer for a path (the query does not take part).
    void route(const QString& path, Answer answer);
    // Answers this many more requests, then stops listening and drops every connection.
    void stopAfter(int requests) { m_remaining = requests; }
    void stop();

    QList<Received> received;

private:
    void serve(QTcpSocket* socket);

    QTcpServer* m_server;
    QHash<QString, Answer> m_routes;
    int m_remaining = -1;
};
