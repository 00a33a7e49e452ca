#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The program's HTTP client: one QNetworkAccessManager (at most 6 connections per host), living on the
// main thread. Whatever the scheme, plain http to this machine included:
//   - a redirect is followed only to the same host (the same port unless it goes from http to https),
//     never from https to http, at most 5 times;
//   - the body is read as it arrives, never more than kReadBufferSize ahead of the count, and abandoned
//     once it passes the request's cap, or as soon as an announced length does, so a body without a
//     length (or chunked) is bounded too;
//   - the request ends when it has been silent for its time-out or is not over by its deadline;
//   - certificates are always checked.
class NetworkHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;
    // What a reply may hold that has not been counted against the cap yet.
    static constexpr qint64 kReadBufferSize = 1024 * 1024;

    struct Options {
        // The authorities trusted for https; the system's when empty (tests give their own).
        QList<QSslCertificate> trustedAuthorities;
        // Every wait of every request (silence and deadline) is cut to this: tests keep their time-outs
        // short with it, whatever the callers ask.
        std::optional<std::chrono::milliseconds> longestWait;
    };

    explicit NetworkHttpClient(QObject* parent = nullptr);
    explicit NetworkHttpClient(Options options, QObject* parent = nullptr);
    ~NetworkHttpClient() override;

    QCoro::Task<Response> get(Request request) override;

    // Whether a redirect from `from` to `to` may be followed (see the class comment).
    static bool followsRedirect(const QUrl& from, const QUrl& to);

private:
    Options m_options;
    QNetworkAccessManager* m_manager;
};
