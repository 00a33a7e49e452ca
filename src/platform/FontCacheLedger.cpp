/*
 * Keeps one record per folder key (cache file inode, size and modification time, plus a 64-digit
 * digest) in a process-wide state guarded by a mutex and read lazily from a text file on the first
 * question. vouches, holds and record all load first and mark the key as touched. save drops every
 * untouched record and rewrites the file only when something differed, and reset makes the next
 * question read the file again.
 */
#include "platform/FontCacheLedger.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <mutex>

namespace FontCacheLedger {

namespace {

// The file's first line must equal this exactly, or the whole file is ignored.
constexpr char kHeader[] = "glyphora font cache files 1";
// Far more than the lines of 100,000 folders.
constexpr qint64 kMaxBytes = 32LL * 1024 * 1024;
// Both lengths are checked as lowercase hexadecimal: any other line is dropped.
constexpr int kKeyLength = 32;
constexpr int kDigestLength = 64;

struct Entry {
    Cache cache;
    QByteArray digest;
};

struct State {
    std::mutex mutex;
    bool loaded = false;
    QString path;
    QHash<QByteArray, Entry> entries;
    // The keys asked about or recorded since the last save: only these survive it.
    QSet<QByteArray> touched;
    bool changed = false;
};

// Never destroyed: a build may still ask while the process ends.
State& state()
{
    static auto* value = new State;
    return *value;
}

QString ledgerPath()
{
    return Paths::caches() + QStringLiteral("/Glyphora/font-cache-files");
}

bool isHex(const QByteArray& text, int length)
{
    if (text.size() != length)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A line "<key> 42 4096 100 5 <digest>" gives inode 42, size 4096 and modified at 100 s plus 5 ns.
// `key` is set only when the whole line parses, and a nanosecond count outside 0 to 999,999,999
// rejects it.
std::optional<Entry> parse(const QByteArray& line, QByteArray& key)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 6 || !isHex(fields.at(0), kKeyLength) || !isHex(fields.at(5), kDigestLength))
        return std::nullopt;
    bool ok[4] = {};
    Entry entry;
    entry.cache.inode = ino_t(fields.at(1).toULongLong(&ok[0]));
    entry.cache.size = off_t(fields.at(2).toLongLong(&ok[1]));
    entry.cache.modified.tv_sec = time_t(fields.at(3).toLongLong(&ok[2]));
    entry.cache.modified.tv_nsec = long(fields.at(4).toLong(&ok[3]));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || entry.cache.modified.tv_nsec < 0
        || entry.cache.modified.tv_nsec >= 1'000'000'000)
        return std::nullopt;
    entry.digest = fields.at(5);
    key = fields.at(0);
    return entry;
}

// Read once per cache folder (a test's sandbox moves it): a damaged line is left out.
void load(State& state)
{
    const QString path = ledgerPath();
    // Reloaded only when the path moved since the last read.
    if (state.loaded && state.path == path)
        return;
    // Marked loaded before reading, so a missing or unreadable file leaves an empty ledger that is
    // not read again.
    state.loaded = true;
    state.path = path;
    state.entries.clear();
    state.touched.clear();
    state.changed = false;
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen())
        return;
    const std::optional<QByteArray> bytes = file.readAll(kMaxBytes);
    if (!bytes)
        return;
    // A trailing newline leaves an empty last line, which parse rejects.
    const QList<QByteArray> lines = bytes->split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        return;
    // Starts past the header. A key on two lines keeps the later, since insert replaces.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray key;
        if (std::optional<Entry> entry = parse(lines.at(i), key))
            state.entries.insert(key, std::move(*entry));
    }
}

} // namespace

// The lock is dropped before digest() runs, since it reads files, and taken again only to mark the
// key touched.
bool vouches(const QByteArray& folderKey, const Cache& cache, const std::function<QByteArray()>& digest)
{
    State& ledger = state();
    QByteArray recorded;
    {
        std::lock_guard guard(ledger.mutex);
        load(ledger);
        const auto found = ledger.entries.constFind(folderKey);
        if (found == ledger.entries.cend() || !(found->cache == cache))
            return false;
        recorded = found->digest;
    }
    if (digest() != recorded)
        return false;
    std::lock_guard guard(ledger.mutex);
    ledger.touched.insert(folderKey);
    return true;
}

bool holds(const QByteArray& folderKey, const Cache& cache)
{
    State& ledger = state();
    std::lock_guard guard(ledger.mutex);
    load(ledger);
    const auto found = ledger.entries.constFind(folderKey);
    if (found == ledger.entries.cend() || !(found->cache == cache))
        return false;
    ledger.touched.insert(folderKey);
    return true;
}

// Always touched, but changed is set only when the cache or digest differs from what is held.
void record(const QByteArray& folderKey, const Cache& cache, const QByteArray& digest)
{
    State& ledger = state();
    std::lock_guard guard(ledger.mutex);
    load(ledger);
    ledger.touched.insert(folderKey);
    const auto found = ledger.entries.constFind(folderKey);
    if (found != ledger.entries.cend() && found->cache == cache && found->digest == digest)
        return;
    ledger.entries.insert(folderKey, Entry { cache, digest });
    ledger.changed = true;
}

void save()
{
    State& ledger = state();
    std::lock_guard guard(ledger.mutex);
    // Nothing is written when the ledger was never read or the cache folder moved since, as after
    // reset.
    if (!ledger.loaded || ledger.path != ledgerPath())
        return;
    // Emptied here so the next save keeps only what is asked about after this one.
    const QSet<QByteArray> touched = std::exchange(ledger.touched, {});
    for (auto it = ledger.entries.begin(); it != ledger.entries.end();) {
        if (touched.contains(it.key())) {
            ++it;
        } else {
            it = ledger.entries.erase(it);
            ledger.changed = true;
        }
    }
    // Clears the flag as it tests it, so an unchanged ledger is not rewritten.
    if (!std::exchange(ledger.changed, false))
        return;
    QByteArray text(kHeader);
    text += '\n';
    for (auto it = ledger.entries.cbegin(); it != ledger.entries.cend(); ++it) {
        const Cache& cache = it->cache;
        text += it.key() + ' ' + QByteArray::number(qulonglong(cache.inode)) + ' '
            + QByteArray::number(qlonglong(cache.size)) + ' ' + QByteArray::number(qlonglong(cache.modified.tv_sec))
            + ' ' + QByteArray::number(qlonglong(cache.modified.tv_nsec)) + ' ' + it->digest + '\n';
    }
    // A ledger that cannot be written costs caches written anew after the next chmod, nothing else.
    if (Paths::ensureFolder(QFileInfo(ledger.path).path()))
        (void)AtomicFile::write(ledger.path, text);
}

// The path is kept, but loaded turning false forces the next question to read the file again.
void reset()
{
    State& ledger = state();
    std::lock_guard guard(ledger.mutex);
    ledger.loaded = false;
    ledger.entries.clear();
    ledger.touched.clear();
    ledger.changed = false;
}

} // namespace FontCacheLedger
