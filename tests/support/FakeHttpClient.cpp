/*
 * A held get() waits on released(). Both release() and the request's cancellation emit it, so
 * either one ends the wait.
 */
#include "FakeHttpClient.h"

#include "platform/Cancellation.h"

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
    // A held request also ends when its caller cancels it, as the real client's would.
    QMetaObject::Connection cancelling;
    if (request.cancellation)
        cancelling = connect(request.cancellation.get(), &Cancellation::cancelled, this, &FakeHttpClient::released);
    while (m_holding && !(request.cancellation && request.cancellation->isCancelled()))
        co_await qCoro(this, &FakeHttpClient::released);
    // With no cancellation the connection is empty, and disconnecting it does nothing.
    disconnect(cancelling);
    --inFlight;
    // The answer is chosen in order: cancellation, offline, handler, table, then an
    // unreachable-host failure for an unknown address.
    if (request.cancellation && request.cancellation->isCancelled())
        co_return Response::failed(Failure::cancelled, request.service);
    if (m_offline)
        co_return Response::failed(Failure::hostNotFound, request.service);
    if (handler) {
        if (std::optional<Response> response = handler(request))
            co_return *response;
    }
    const auto it = m_answers.constFind(request.url.toString(QUrl::FullyEncoded));
    if (it == m_answers.cend())
        co_return Response::failed(Failure::hostNotFound, request.service);
    co_return it.value();
}
