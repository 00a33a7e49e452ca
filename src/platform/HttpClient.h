#pragma once

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Cancellation;

// One HTTP GET, awaited on the main thread. The program's web requests all go through this interface, so
// tests answer them with a fake client or a loopback server and never reach the network.
class HttpClient {
    Q_DECLARE_TR_FUNCTIONS(HttpClient)

public:
    static constexpr qint64 kMegabyte = 1024 * 1024;

    // Why a transfer failed. Each has one text (describe()), whoever made the request.
    enum class Failure {
        refusedAddress, // not an http or https address: nothing was sent
        refused, // nothing listens at the address
        hostNotFound, // the name does not resolve (or no network at all)
        timedOut, // silent for too long, or not over by its deadline
        secureChannel, // the TLS handshake or the certificate failed
        tooLarge, // the body, or its announced length, is over the request's cap
        redirected, // a redirect to another host, or from https to http
        closed, // the server closed the connection before the answer was whole
        cancelled, // the caller asked to stop
        other,
    };

    struct Request {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers; // sent as given, in order
        // Who answers, as the failure texts name it at the start of a sentence ("Google Fonts"); "Le
        // serveur" when empty.
        QString service;
        // The transfer is abandoned when no byte arrives for this long...
        std::chrono::milliseconds timeout { 30000 };
        // ...and when it has not ended this long after it started, plus one second for every
        // `bytesPerExtraSecond` bytes received (0: a fixed deadline). A large file arriving at a fair
        // pace is never cut; a trickle always is.
        std::chrono::milliseconds deadline { 60000 };
        qint64 bytesPerExtraSecond = 0;
        // A body longer than this is abandoned: an answer never fills the memory.
        qint64 maxBytes = 64 * kMegabyte;
        // Asking it ends the transfer at once, as a `cancelled` failure.
        std::shared_ptr<Cancellation> cancellation;
        // Told, on the caller's thread, the bytes of the body received so far each time more arrive, with
        // the length the answer announced (-1 without one).
        std::function<void(qint64 received, qint64 announced)> onReceived;
    };

    struct Response {
        // An HTTP answer arrived; `status` is its code. False for a transport failure.
        bool isHttp = false;
        int status = 0;
        QByteArray body;
        // The transfer failed, with the text the user may see (describe()). Status and body are then not
        // to be used. An HTTP error status is not a failure of the transfer: a 404 is an answer with
        // status 404 and no error.
        std::optional<QString> error;
        std::optional<Failure> failure;

        bool ok() const { return !error && isHttp; }

        static Response answered(int status, QByteArray body)
        {
            Response response;
            response.isHttp = true;
            response.status = status;
            response.body = std::move(body);
            return response;
        }
        static Response failed(Failure failure, const QString& service, const QString& detail = {})
        {
            Response response;
            response.failure = failure;
            response.error = describe(failure, service, detail);
            return response;
        }
    };

    virtual ~HttpClient() = default;

    // Never throws. Only http and https addresses are fetched; any other scheme fails without a request.
    virtual QCoro::Task<Response> get(Request request) = 0;

    // The short text of a failure, in the interface language, naming the service. `detail` is the refused
    // address (refusedAddress, redirected), the cap in bytes (tooLarge) or the system's own words (other).
    static QString describe(Failure failure, const QString& service, const QString& detail = {});
};
