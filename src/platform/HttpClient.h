#pragma once

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

// One HTTP GET, awaited on the main thread. The program's web requests all go through this interface, so
// tests answer them with a fake client or a loopback server and never reach the network.
class HttpClient {
public:
    static constexpr qint64 kMegabyte = 1024 * 1024;

    struct Request {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers; // sent as given, in order
        // The transfer is abandoned when no byte arrives for this long.
        std::chrono::milliseconds timeout { 30000 };
        // A body longer than this is abandoned: an answer never fills the memory.
        qint64 maxBytes = 64 * kMegabyte;
    };

    struct Response {
        // An HTTP answer arrived; `status` is its code. False for a transport failure.
        bool isHttp = false;
        int status = 0;
        QByteArray body;
        // The transfer failed (no network, refused address, time-out, cut short, too large), with the text
        // the user may see. Status and body are then not to be used. An HTTP error status is not a failure
        // of the transfer: a 404 is an answer with status 404 and no error.
        std::optional<QString> error;

        bool ok() const { return !error && isHttp; }
    };

    virtual ~HttpClient() = default;

    // Never throws. Only http and https addresses are fetched; any other scheme fails without a request.
    virtual QCoro::Task<Response> get(Request request) = 0;
};
