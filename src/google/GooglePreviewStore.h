#pragma once

#include "google/GoogleFontFamily.h"
#include "platform/Scheduler.h"
#include "render/MemoryFont.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;
class QThreadPool;

// The fonts the Google Fonts views draw uninstalled families with: on request, a small subset of the
// family (the identification alphabet and the family's shown name) is fetched or read from the subset
// cache and held in memory. Repeated requests while a fetch runs start nothing.
//
// A family that failed (a slow server's queued requests run out of time) is tried again, but not at once:
// it waits kFirstRetry after its first failure, twice as long after each further one, never more than
// kLongestRetry, timed by the scheduler. When the wait is over the store says so (retryDue), and the next
// request fetches again: a view still showing the family asks at once, a view that shows it again later
// (scrolling back) asks then. retryFailed() ends every wait at once, for a refresh the user asked for.
//
// Memory is bounded: beyond kMemoryBudget bytes of fonts, the families least recently requested (a view
// requests a family each time it shows it) are let go, except those a view still draws with, so the
// cards on screen keep their fonts. A family let go is read again from the subset cache when a view
// shows it again.
//
// Confined to the main thread; the network waits and the font checks happen off it. The fonts are held
// as MemoryFont, drawn by the face renderer, and never registered anywhere.
class GooglePreviewStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMemoryBudget = 32ll * 1024 * 1024;
    static constexpr std::chrono::milliseconds kFirstRetry { 10'000 };
    static constexpr std::chrono::milliseconds kLongestRetry { 5 * 60'000 };

    // Without a client the store makes its own, without a scheduler it times its retries with the real one.
    // Deletes the old previews cache folder, which nothing else uses.
    explicit GooglePreviewStore(std::shared_ptr<HttpClient> client = nullptr, QThreadPool* pool = nullptr,
        Scheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~GooglePreviewStore() override;

    // Ready fonts by family name (NFC).
    const QHash<QString, MemoryFont>& descriptors() const { return m_descriptors; }
    // The bytes of the fonts held.
    qint64 heldBytes() const { return m_heldBytes; }
    std::optional<MemoryFont> descriptor(const QString& family) const;
    bool isPending(const QString& family) const;
    // The last fetch of the family failed and no new one runs yet.
    bool hasFailed(const QString& family) const;
    // How long the family waits after its last failure before it is fetched again; nothing when it has
    // not failed.
    std::optional<std::chrono::milliseconds> retryDelay(const QString& family) const;

    // Starts fetching the family's preview font unless it is ready, pending, or failed and still waiting;
    // a ready font counts as just shown. Returns at once.
    void request(const GoogleFontFamily& family);
    // Ends the waits of every failed family, and starts their count of failures over: the next request of
    // each fetches again.
    void retryFailed();

    // Lets go of the least recently shown fonts no view holds until the rest fit in the budget; the one
    // shown last stays.
    void trim(qint64 budget = kMemoryBudget);

    // The text a preview subset covers: the identification alphabet, then the shown name.
    static QString previewText(const GoogleFontFamily& family);
    // $XDG_CACHE_HOME/Glyphora/GooglePreviews.
    static QString oldPreviewsFolder();

signals:
    void descriptorAdded(const QString& family);
    // A fetch ended without a font: the views stop showing the family as loading.
    void previewFailed(const QString& family);
    // A failed family's wait is over: a view showing it requests it again.
    void retryDue(const QString& family);

private:
    // A family whose last fetch failed: the timer of its wait, 0 once the wait is over.
    struct Failure {
        Scheduler::TimerId wait = 0;
    };

    void fetch(QString key, QString family, QString text, std::optional<QString> spec);
    void markShown(const QString& key);
    void failed(const QString& key);
    static std::chrono::milliseconds delayAfter(int failures);

    std::shared_ptr<HttpClient> m_client;
    QThreadPool* m_pool;
    QHash<QString, MemoryFont> m_descriptors;
    QStringList m_shownOrder; // the keys of m_descriptors, least recently shown first
    qint64 m_heldBytes = 0;
    QSet<QString> m_pending;
    QHash<QString, Failure> m_failures; // failed families, waiting or due; none of them pending
    QHash<QString, int> m_failureCounts; // fetches failed in a row, until one succeeds
    Scheduler* m_scheduler;
};
