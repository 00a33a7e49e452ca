#pragma once

#include "platform/HttpClient.h"

#include <QObject>

class QNetworkAccessManager;

// The program's HTTP client: one QNetworkAccessManager (at most 6 connections per host, redirects followed
// unless they lead from https to http), living on the main thread. Answers are read into memory up to the
// request's byte cap; a longer body, or a declared length beyond it, abandons the transfer at once.
class NetworkHttpClient final : public QObject, public HttpClient {
    Q_OBJECT
public:
    explicit NetworkHttpClient(QObject* parent = nullptr);
    ~NetworkHttpClient() override;

    QCoro::Task<Response> get(Request request) override;

private:
    QNetworkAccessManager* m_manager;
};
