#pragma once

#include "google/GoogleFontFamily.h"
#include "platform/HttpClient.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Cancellation;
class QThreadPool;

// The Google Fonts catalogue: reading the metadata document, the local copy of the catalogue in the data
// folder, and installing a family's font files into the program's Google Fonts folder. Static operations
// only; the one lasting state is on disk.
//
// Requests to the Google Fonts site carry "User-Agent: Glyphora", give up after 30 s without data, and
// treat any status outside 200–299 as an error. Each also has a deadline: 60 s for the metadata and a
// manifest, 3 minutes for a font file plus a second for every 16 KiB it brings, so a large file at a fair
// pace arrives and a trickle does not hold an install for ever. Bodies are capped: 64 MB for the metadata
// and manifests, 128 MB per font file. Network operations are awaited on the main thread; parsing and
// file work run on the pool they are given. Each operation keeps its client alive until it ends.
class GoogleFontsCatalog {
    Q_DECLARE_TR_FUNCTIONS(GoogleFontsCatalog)

public:
    static constexpr qint64 kDocumentLimit = 64 * HttpClient::kMegabyte;
    static constexpr qint64 kFontFileLimit = 128 * HttpClient::kMegabyte;
    static constexpr std::chrono::seconds kSilenceTimeout { 30 };
    static constexpr std::chrono::seconds kDocumentDeadline { 60 };
    static constexpr std::chrono::seconds kFontFileDeadline { 180 };
    static constexpr qint64 kFontFileBytesPerExtraSecond = 16 * 1024;
    // How the failure texts name the service.
    static QString serviceName() { return QStringLiteral("Google Fonts"); }
    // A cached catalogue this many seconds old, or younger, is used without a download.
    static constexpr double kFreshSeconds = 604800;

    struct CatalogError {
        enum class Kind {
            badResponse, // an HTTP status outside 200–299
            noFontFiles, // the manifest lists no usable font file
            invalidFont, // a downloaded file that is not a font
            unreadable, // a metadata document or manifest in an unknown form
            unusableName, // a family name that cannot name a folder ("", ".", "..", control characters)
            platform, // the network's or the file system's own failure, described by `detail`
            cancelled, // the install was cancelled before it replaced anything
        };
        Kind kind = Kind::unreadable;
        qint64 status = 0; // badResponse
        QString name; // noFontFiles, unusableName: the family; invalidFont: the manifest's file name
        QString detail; // platform

        QString description() const;
        bool operator==(const CatalogError& other) const = default;

        static CatalogError badResponse(qint64 status) { return { Kind::badResponse, status, {}, {} }; }
        static CatalogError noFontFiles(const QString& family) { return { Kind::noFontFiles, 0, family, {} }; }
        static CatalogError invalidFont(const QString& file) { return { Kind::invalidFont, 0, file, {} }; }
        static CatalogError unreadable() { return { Kind::unreadable, 0, {}, {} }; }
        static CatalogError unusableName(const QString& family) { return { Kind::unusableName, 0, family, {} }; }
        static CatalogError platform(const QString& detail) { return { Kind::platform, 0, {}, detail }; }
        static CatalogError cancelled() { return { Kind::cancelled, 0, {}, {} }; }
    };

    struct CatalogResult {
        QList<GoogleFontFamily> families;
        std::optional<CatalogError> error;
    };

    struct DownloadResult {
        QStringList files; // the installed font files, in download order
        std::optional<CatalogError> error;
    };

    // The share of the family's files received, 0 to 1: the files done, and of the file under way the
    // part that has arrived when its length is announced. Called on the main thread during a download.
    using ProgressHandler = std::function<void(double fraction)>;

    // ---- Metadata ----

    // Without the ")]}'" prefix that may precede a Google JSON answer.
    static QByteArray stripXSSI(const QByteArray& data);
    // The families of a metadata document in document order; nothing when it is unreadable.
    static std::optional<QList<GoogleFontFamily>> parseCatalog(const QByteArray& data);

    // ---- Catalogue and its cache ----

    static QUrl metadataURL();
    // The family's page on the Google Fonts site: "/specimen/" and the name with every space made "+",
    // set as a path, so "#", "?" and "%" in a name are encoded rather than cutting the address short.
    // Nothing when no valid address results.
    static std::optional<QUrl> specimenURL(const QString& family);
    // "google-fonts-catalog.json" in the data folder.
    static QString cacheFilePath();
    static QByteArray encodeCache(const QList<GoogleFontFamily>& families);
    // Nothing unless the bytes are a JSON array of records in the cache's form.
    static std::optional<QList<GoogleFontFamily>> decodeCache(const QByteArray& bytes);
    // Reads and decodes the cache file; nothing when it is missing, no regular file, too large or
    // undecodable. Disk work: call it off the main thread.
    static std::optional<QList<GoogleFontFamily>> readCache();
    // Seconds since the cache file's modification (negative for a date in the future); nothing without a
    // cache file. Reads the file system afresh at every call.
    static std::optional<double> cachedCatalogAge();
    static bool isFresh(double age) { return age <= kFreshSeconds; }
    // Downloads and parses the metadata, then rewrites the cache (a failed write is ignored and leaves the
    // old file whole). The cache is not touched when the download or the parse fails.
    static QCoro::Task<CatalogResult> fetchCatalog(std::shared_ptr<HttpClient> client, QThreadPool* pool);

    // ---- Installed families ----

    // The folder that holds the installed families, one folder each; its first use creates it, with its
    // parents (a failure is ignored here and met by the install that needs the folder).
    static QString installRoot();
    // installRoot plus the family with every "/" made "-"; nothing when the result would not be one
    // folder inside installRoot.
    static std::optional<QString> familyFolder(const QString& family);
    // The .ttf and .otf files (any case) directly inside the family's folder, as the file system lists
    // them; empty when the folder is missing, unreadable or its name unusable.
    static QStringList installedFontFiles(const QString& family);
    // Downloads the family's font files (the static instances when the manifest has any), checks that
    // each is a font, and puts them with the licence texts into the family's folder. The new folder is
    // built beside the install folder and swapped in only when complete: a failure leaves a previous
    // install as it was. A cancellation asked before the swap ends the install as `cancelled` with
    // nothing replaced; asked later, it comes too late and the install completes.
    static QCoro::Task<DownloadResult> download(std::shared_ptr<HttpClient> client, QString family,
        ProgressHandler onProgress, QThreadPool* pool, std::shared_ptr<Cancellation> cancellation = nullptr);

    // Each download works in a folder of its own, "Glyphora-" and an upper-case UUID in the temporary
    // folder, removed however the download ends. A quit or a crash during a download ends it without
    // that: the quit removes the folders of this process's downloads still running, the next start those
    // that no running program works in any more. Only folders of exactly that name, owned by this user,
    // not links, and left alone for a minute are taken: a running download keeps a lock on its folder.
    static void removeOwnWorkFolders();
    static void removeLeftoverWorkFolders(const QString& temporaryFolder);

private:
    struct Body {
        QByteArray bytes;
        std::optional<CatalogError> error;
    };
    struct Manifest;
    enum class Resource { document, fontFile };
    // One GET with the catalogue's conventions, with the cap and deadline of the resource.
    static QCoro::Task<Body> get(std::shared_ptr<HttpClient> client, QUrl url, Resource resource,
        std::shared_ptr<Cancellation> cancellation = nullptr,
        std::function<void(qint64 received, qint64 announced)> onReceived = {});
    // Fetches and checks the manifest's font files into the working folder, then installs them.
    static QCoro::Task<DownloadResult> downloadFiles(std::shared_ptr<HttpClient> client, Manifest manifest,
        QString familyFolder, QString workFolder, ProgressHandler onProgress, QThreadPool* pool,
        std::shared_ptr<Cancellation> cancellation);
};
