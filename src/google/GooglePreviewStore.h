#pragma once

#include "google/GoogleFontFamily.h"
#include "render/MemoryFont.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class HttpClient;
class QThreadPool;

// The fonts the Google Fonts views draw uninstalled families with: on request, a small subset of the
// family (the identification alphabet and the family's shown name) is fetched or read from the subset
// cache and held in memory. A family that failed is not tried again, and repeated requests while a fetch
// runs start nothing.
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

    // Without a client the store makes its own. Deletes the old previews cache folder, which nothing
    // else uses.
    explicit GooglePreviewStore(
        std::shared_ptr<HttpClient> client = nullptr, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~GooglePreviewStore() override;

    // Ready fonts by family name (NFC).
    const QHash<QString, MemoryFont>& descriptors() const { return m_descriptors; }
    // The bytes of the fonts held.
    qint64 heldBytes() const { return m_heldBytes; }
    std::optional<MemoryFont> descriptor(const QString& family) const;
    bool isPending(const QString& family) const;
    bool hasFailed(const QString& family) const;

    // Starts fetching the family's preview font unless it is ready, pending or failed; a ready font counts
    // as just shown. Returns at once.
    void request(const GoogleFontFamily& family);

    // Lets go of the least recently shown fonts no view holds until the rest fit in the budget; the one
    // shown last stays.
    void trim(qint64 budget = kMemoryBudget);

    // The text a preview subset covers: the identification alphabet, then the shown name.
    static QString previewText(const GoogleFontFamily& family);
    // $XDG_CACHE_HOME/Glyphora/GooglePreviews.
    static QString oldPreviewsFolder();

signals:
    void descriptorAdded(const QString& family);

private:
    void fetch(QString key, QString family, QString text, std::optional<QString> spec);
    void markShown(const QString& key);

    std::shared_ptr<HttpClient> m_client;
    QThreadPool* m_pool;
    QHash<QString, MemoryFont> m_descriptors;
    QStringList m_shownOrder; // the keys of m_descriptors, least recently shown first
    qint64 m_heldBytes = 0;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};
