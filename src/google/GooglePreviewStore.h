#pragma once

#include "google/GoogleFontFamily.h"
#include "platform/MemoryFont.h"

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
// cache and held in memory. Each family is fetched at most once while the store lives: a family that
// failed is not tried again, and repeated requests while a fetch runs start nothing.
//
// Confined to the main thread; the network waits and the font checks happen off it. The fonts are held
// as MemoryFont, drawn by the face renderer, and never registered anywhere.
class GooglePreviewStore : public QObject {
    Q_OBJECT
public:
    // Without a client the store makes its own. Deletes the old previews cache folder, which nothing
    // else uses.
    explicit GooglePreviewStore(
        std::shared_ptr<HttpClient> client = nullptr, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~GooglePreviewStore() override;

    // Ready fonts by family name (NFC); entries are only ever added.
    const QHash<QString, MemoryFont>& descriptors() const { return m_descriptors; }
    std::optional<MemoryFont> descriptor(const QString& family) const;
    bool isPending(const QString& family) const;
    bool hasFailed(const QString& family) const;

    // Starts fetching the family's preview font unless it is ready, pending or failed. Returns at once.
    void request(const GoogleFontFamily& family);

    // The text a preview subset covers: the identification alphabet, then the shown name.
    static QString previewText(const GoogleFontFamily& family);
    // $XDG_CACHE_HOME/Glyphora/GooglePreviews.
    static QString oldPreviewsFolder();

signals:
    void descriptorAdded(const QString& family);

private:
    void fetch(QString key, QString family, QString text, std::optional<QString> spec);

    std::shared_ptr<HttpClient> m_client;
    QThreadPool* m_pool;
    QHash<QString, MemoryFont> m_descriptors;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
};
