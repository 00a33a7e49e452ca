#pragma once

#include "platform/HttpClient.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// An HTTP client that answers from a table, records every request, can go offline, and can hold its
// answers until released, so tests can act while a request is under way. An address it has no answer
// for fails as an unreachable host would.
class FakeHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    QCoro::Task<Response> get(Request request) override;

    // The answer for an address, compared in its fully encoded form.
    void answer(const QUrl& url, Response response) { m_answers.insert(url.toString(QUrl::FullyEncoded), response); }
    void answer(const QUrl& url, int status, const QByteArray& body) { answer(url, Response::answered(status, body)); }
    // Asked first; its answer, when it gives one, wins over the table.
    std::function<std::optional<Response>(const Request&)> handler;

    void setOffline(bool offline) { m_offline = offline; }
    // While held, answers wait until release().
    void hold() { m_holding = true; }
    void release();

    QList<Request> requests;
    int inFlight = 0;

signals:
    void released();

private:
    QHash<QString, Response> m_answers;
    bool m_offline = false;
    bool m_holding = false;
};
