#include "FakeHttpClient.h"

#include <QCoro/QCoroSignal>

void FakeHttpClient::release()
{
    m_holding = false;
    emit released();
}

QCoro::Task<HttpClient::Response> FakeHttpClient::get(Request request)
{
    requests.append(request);
    ++inFlight;
    if (m_holding)
        co_await qCoro(this, &FakeHttpClient::released);
    --inFlight;
    if (m_offline)
        co_return Response { false, 0, {}, QStringLiteral("Hors ligne") };
    if (handler) {
        if (std::optional<Response> response = handler(request))
            co_return *response;
    }
    const auto it = m_answers.constFind(request.url.toString(QUrl::FullyEncoded));
    if (it == m_answers.cend())
        co_return Response { false, 0, {}, QStringLiteral("Hôte introuvable") };
    co_return it.value();
}
