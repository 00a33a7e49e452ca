#pragma once

#include "platform/HttpClient.h"

#include <QCoro/QCoroTask>

#include "render/MemoryFont.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QThreadPool;

// Small subset fonts of Google Fonts families, fetched through the CSS API (a stylesheet, then the font
// it points to) and kept in one cache folder shared by the preview fonts and identification: one file
// per family, whoever stored it first serves both.
//
// Bounded: a subset (tens of kilobytes in practice, a few hundred for the largest variable families) is
// refused above kSubsetLimit, whether downloaded or found in the cache, and the folder keeps at most
// kCacheBudget bytes, the oldest files going first when a new one would pass it. Each request ends after
// 20 s of silence or 60 s in all.
//
// A subset is checked with FreeType before it is kept: an answer that is not a font (an HTML error page
// with status 200) is never stored, and a cached file FreeType cannot open counts as missing, so one bad
// answer cannot stand for the family for ever.
namespace GoogleSubsets {

constexpr qint64 kSubsetLimit = 2 * HttpClient::kMegabyte;
constexpr qint64 kCacheBudget = 200 * HttpClient::kMegabyte;

// What a status 200 font answer with an empty body gives: the preview fonts take it (and fail to make a
// font of it), identification does not.
enum class EmptyBody { returned, refused };

// The 128 characters every subset covers: Latin letters, digits, French accented letters, punctuation
// and currency signs.
const QString& identificationAlphabet();

// $XDG_CACHE_HOME/Glyphora/GoogleSubsets, created (with its parents) at each call; a failure to create
// it is ignored.
QString cacheDirectory();
// The family's file: its name with every "/" made "-", then ".ttf"; nothing for a name that cannot be
// one file of the folder.
std::optional<QString> cacheFile(const QString& family);

// The stylesheet request: "family" (the name, then ":" and the axis specification when there is one)
// and "text", in that order.
QUrl stylesheetURL(const QString& family, const QString& text, const std::optional<QString>& spec);
// The first font address of the form url(https://…) in a stylesheet; nothing when there is none. While
// a base address points at this machine over http, url(http://…) to this machine counts too.
std::optional<QUrl> fontAddress(const QByteArray& stylesheet);

// The subset cached at the path when it is one FreeType opens, within kSubsetLimit; nothing for anything
// else, a FIFO or a device included, which is never waited on. Disk work: call it off the main thread.
std::optional<MemoryFont> readCached(const QString& path);

// Removes the oldest files of the folder (by modification time) until the rest holds at most `budget`
// bytes; `kept` stays whatever its age. Answers the bytes left. Disk work: call it off the main thread.
qint64 trimCache(const QString& folder, qint64 budget, const QString& kept = {});

// The subset font of the family covering the text: the cached file when there is a usable one, else
// downloaded (the stylesheet's status not read, the font's required to be 200) and cached. Nothing for any failure;
// nothing is reported. The requests carry no header of their own. Awaited on the main thread; file work and font checks
// run on the pool. Keeps the client alive until it ends.
QCoro::Task<std::optional<QByteArray>> fetch(std::shared_ptr<HttpClient> client, QString family, QString text,
    std::optional<QString> spec, EmptyBody emptyBody, QThreadPool* pool);

} // namespace GoogleSubsets
