#pragma once

#include "google/GoogleFontFamily.h"
#include "similarity/FontSource.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class HttpClient;
class QThreadPool;

// Google Fonts families prepared as identification candidates: one subset font per family, of the
// identification alphabet alone, taken from the subset cache or downloaded through the CSS API. Families
// only ever join: a later build fetches just the missing ones.
//
// A build downloads in chunks of 6 families (the client's connections per host), publishing progress and
// the ready count after each chunk; a cancelled build stops before its next chunk. Confined to the main
// thread; downloads, file reads and font checks happen off it.
class GoogleIdentifyIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBuilding READ isBuilding NOTIFY isBuildingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qint64 readyCount READ readyCount NOTIFY readyCountChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)

public:
    static constexpr int kChunkSize = 6;

    // Without a client the index makes its own (6 connections per host, no header of its own).
    explicit GoogleIdentifyIndex(
        std::shared_ptr<HttpClient> client = nullptr, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~GoogleIdentifyIndex() override;

    bool isBuilding() const { return m_isBuilding; }
    // Share of the current or last build's families processed.
    double progress() const { return m_progress; }
    qint64 readyCount() const { return m_readyCount; }
    const std::optional<QString>& lastError() const { return m_lastError; }

    // Fetches the subsets of the families not ready yet. Returns at once while a build runs.
    QCoro::Task<> build(QList<GoogleFontFamily> families);
    // Stops the running build before its next chunk; the chunk under way completes.
    void cancel();
    // Takes the families whose subset is in the cache already; no request is made. Only the ready count
    // changes.
    QCoro::Task<> loadFromCache(QList<GoogleFontFamily> families);

    // One candidate per ready family, in no particular order.
    QList<std::shared_ptr<const FontSource>> sources() const;
    bool isReady(const QString& family) const;

signals:
    void isBuildingChanged();
    void progressChanged();
    void readyCountChanged();
    void lastErrorChanged();

private:
    void setIsBuilding(bool building);
    void setProgress(double progress);
    void setLastError(const std::optional<QString>& error);
    void updateReadyCount();
    void store(const QString& family, const MemoryFont& font);

    std::shared_ptr<HttpClient> m_client;
    QThreadPool* m_pool;
    bool m_isBuilding = false;
    bool m_cancelRequested = false;
    double m_progress = 0;
    qint64 m_readyCount = 0;
    std::optional<QString> m_lastError;
    // Family name (NFC) → candidate; entries are only added.
    QHash<QString, std::shared_ptr<const FontSource>> m_sources;
};
