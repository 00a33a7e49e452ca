#include "platform/ProcessFontRegistry.h"

#include "platform/FileStamp.h"
#include "platform/FontConfig.h"
#include "platform/FontFace.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/RegularFile.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <mutex>
#include <vector>

struct ProcessFontRegistry::State {
    struct Entry {
        QString path;
        std::vector<FcPattern*> patterns; // one per member of the file, one reference each, owned here
        FileStamp stamp; // the version of the file the patterns were read from
    };
    // Guarded by FontConfig::mutex(), as is the index of each entry by path.
    std::vector<Entry> entries;
    QHash<QString, size_t> byPath;

    void reindex()
    {
        byPath.clear();
        byPath.reserve(qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            byPath.insert(entries[i].path, i);
    }
};

namespace {

using State = ProcessFontRegistry::State;

// What FreeType says of one member of a file: all that listing the faces needs.
struct Member {
    long index = 0; // in the file: members that cannot be opened leave their place empty
    QByteArray format;
    QByteArray family;
    QByteArray style;
};

struct Read {
    QString path;
    FileStamp stamp;
    std::vector<Member> members;
    std::optional<QString> error;
    bool skipped = false; // the program quits: neither registered nor failed
};

// Every live registry, guarded by FontConfig::mutex().
std::vector<State*>& liveStates()
{
    static std::vector<State*> states;
    return states;
}

void release(std::vector<FcPattern*>& patterns)
{
    for (FcPattern* pattern : patterns)
        FcPatternDestroy(pattern);
    patterns.clear();
}

// The application set applyTo() filled last, guarded by FontConfig::mutex(): while it is still the
// program's configuration's, new files are added to it instead of filling it again.
FcFontSet* g_applied = nullptr;

void add(FcFontSet* set, const std::vector<FcPattern*>& patterns)
{
    for (FcPattern* pattern : patterns) {
        FcPatternReference(pattern);
        FcFontSetAdd(set, pattern);
    }
}

// Makes the application fonts of config exactly the files of the live registries. Call with the lock.
void applyTo(FcConfig* config)
{
    g_applied = nullptr;
    FcConfigAppFontClear(config);
    bool any = false;
    for (const State* state : liveStates())
        any = any || !state->entries.empty();
    if (!any)
        return;
    // fontconfig has no call that installs an application set; adding a file that does not exist
    // creates the empty set and leaves it in place.
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>("/nonexistent/glyphora-application-fonts"));
    FcFontSet* set = FcConfigGetFonts(config, FcSetApplication);
    if (!set)
        return;
    for (const State* state : liveStates()) {
        for (const State::Entry& entry : state->entries)
            add(set, entry.patterns);
    }
    g_applied = set;
}

// Not FontConfig::upToDate(), nor a first build: this runs on the main thread, which must not wait for one.
// A configuration built since gets the set from the rebuild hooks.
void applyToCurrent()
{
    std::lock_guard guard(FontConfig::mutex());
    FcConfig* config = FontConfig::built();
    if (FontConfig::isClosed() || !config)
        return;
    applyTo(config);
}

void installHookOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { FontConfig::addRebuildHook(&applyTo); });
}

QByteArray utf8(const char* text)
{
    return text ? QByteArray(text) : QByteArray();
}

// FreeType only, no fontconfig: safe on many threads at once.
Read readFile(const QString& path)
{
    Read read { path, {}, {}, std::nullopt };
    if (WorkPools::isStopping()) {
        read.skipped = true;
        return read;
    }
    // Taken before the read: a file rewritten meanwhile is found changed at the next renewal.
    read.stamp = FileStamp::of(path).value_or(FileStamp {});
    const QString name = QFileInfo(path).fileName();
    // Member 0 tells how many the file holds. FontFace opens a file without waiting and only when it is a
    // regular file: a FIFO in a watched folder never holds the read.
    long members = 1;
    for (long member = 0; member < members; ++member) {
        const std::optional<FontFace> face = FontFace::open({ path, member });
        if (member == 0)
            members = face ? long(face->handle()->num_faces) : FontFace::memberCount(path);
        if (!face)
            continue;
        FT_Face handle = face->handle();
        read.members.push_back(
            { member, utf8(FT_Get_Font_Format(handle)), utf8(handle->family_name), utf8(handle->style_name) });
    }
    if (!read.members.empty())
        return read;
    // Nothing could be read: why, in the words the user is shown.
    const RegularFile opened = RegularFile::open(path);
    if (opened.status() == RegularFile::Status::missing)
        read.error = ProcessFontRegistry::tr("Le fichier « %1 » est introuvable.").arg(name);
    else if (opened.status() == RegularFile::Status::notRegular)
        read.error = ProcessFontRegistry::tr("« %1 » n'est pas un fichier ordinaire.").arg(name);
    else
        read.error = ProcessFontRegistry::tr("Le fichier « %1 » n'est pas une police lisible.").arg(name);
    return read;
}

// The files read by the file readers, which keep the disk busy when they are not in memory yet; the caller
// runs on a pool thread.
std::vector<Read> readFiles(const QStringList& paths)
{
    const QList<Read> reads = QtConcurrent::blockingMapped<QList<Read>>(&WorkPools::fileReads(), paths, &readFile);
    return std::vector<Read>(reads.begin(), reads.end());
}

// One pattern per member, as fontconfig lists a file's faces: where it is, its format and names. Call
// with the lock.
std::vector<FcPattern*> patternsOf(const Read& read)
{
    std::vector<FcPattern*> patterns;
    const QByteArray file = QFile::encodeName(read.path);
    for (const Member& member : read.members) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(file.constData()));
        FcPatternAddInteger(pattern, FC_INDEX, int(member.index));
        if (!member.format.isEmpty())
            FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>(member.format.constData()));
        if (!member.family.isEmpty())
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(member.family.constData()));
        if (!member.style.isEmpty())
            FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(member.style.constData()));
        patterns.push_back(pattern);
    }
    return patterns;
}

} // namespace

ProcessFontRegistry::ProcessFontRegistry(RegisteredFontsNotifier* notifier)
    : m_state(std::make_shared<State>())
    , m_notifier(notifier ? notifier : &RegisteredFontsNotifier::instance())
{
    installHookOnce();
    std::lock_guard guard(FontConfig::mutex());
    liveStates().push_back(m_state.get());
}

ProcessFontRegistry::~ProcessFontRegistry()
{
    std::vector<State::Entry> entries;
    {
        const auto guard = FontConfig::lockAfterClose();
        // At quit, a fontconfig call that never returned holds the lock, and a rebuild hook may still read
        // the state when it does: the state stays, as the process ends.
        if (!guard.owns_lock()) {
            new std::shared_ptr<State>(m_state);
            return;
        }
        std::erase(liveStates(), m_state.get());
        entries = std::exchange(m_state->entries, {});
        m_state->byPath.clear();
    }
    if (!entries.empty())
        applyToCurrent();
    std::lock_guard guard(FontConfig::mutex());
    for (State::Entry& entry : entries)
        release(entry.patterns);
}

QStringList ProcessFontRegistry::files() const
{
    std::lock_guard guard(FontConfig::mutex());
    QStringList paths;
    paths.reserve(qsizetype(m_state->entries.size()));
    for (const State::Entry& entry : m_state->entries)
        paths.append(entry.path);
    return paths;
}

QCoro::Task<QList<FontRegistry::Error>> ProcessFontRegistry::registerFiles(QStringList paths)
{
    std::weak_ptr<State> weakState = m_state;
    RegisteredFontsNotifier* notifier = m_notifier;

    QStringList toRead;
    {
        std::lock_guard guard(FontConfig::mutex());
        QSet<QString> taken;
        for (const QString& path : std::as_const(paths)) {
            if (!m_state->byPath.contains(path) && !taken.contains(path)) {
                taken.insert(path);
                toRead.append(path);
            }
        }
    }
    if (toRead.isEmpty())
        co_return {};

    // The files are read off the main thread, and the patterns made there too, in one pass under the lock
    // for the whole batch; the main thread only puts them into the configuration.
    struct Batch {
        QList<Error> errors;
        std::vector<State::Entry> entries;
    };
    // The future is a named local, never awaited in place: see platform/Guarded.h.
    QFuture<Batch> reading = QtConcurrent::run(&WorkPools::utility(), [toRead] {
        Batch batch;
        const std::vector<Read> reads = readFiles(toRead);
        std::lock_guard guard(FontConfig::mutex());
        if (FontConfig::isClosed())
            return batch;
        for (const Read& read : reads) {
            if (read.skipped)
                continue;
            if (read.error)
                batch.errors.append({ read.path, *read.error });
            else
                batch.entries.push_back({ read.path, patternsOf(read), read.stamp });
        }
        return batch;
    });
    Batch batch = co_await reading;

    const std::shared_ptr<State> state = weakState.lock();
    bool added = false;
    {
        std::lock_guard guard(FontConfig::mutex());
        // Not FontConfig::upToDate(), as in applyToCurrent(). A folder at a time, many folders would
        // otherwise fill the whole set again for each one.
        FcConfig* config = FontConfig::isClosed() ? nullptr : FontConfig::built();
        FcFontSet* current = config ? FcConfigGetFonts(config, FcSetApplication) : nullptr;
        const bool adding = current && current == g_applied;
        for (State::Entry& entry : batch.entries) {
            // Another call may have registered the same file while this one was reading.
            if (!state || state->byPath.contains(entry.path)) {
                release(entry.patterns);
                continue;
            }
            if (adding)
                add(current, entry.patterns);
            state->byPath.insert(entry.path, state->entries.size());
            state->entries.push_back(std::move(entry));
            added = true;
        }
        if (added && !adding && config)
            applyTo(config);
    }
    if (!added)
        co_return batch.errors;
    notifier->notifyChanged();
    co_return batch.errors;
}

QCoro::Task<QList<FontRegistry::Error>> ProcessFontRegistry::unregisterFiles(QStringList paths)
{
    const QSet<QString> leaving(paths.begin(), paths.end());
    std::vector<State::Entry> removed;
    {
        std::lock_guard guard(FontConfig::mutex());
        auto& entries = m_state->entries;
        std::vector<State::Entry> kept;
        kept.reserve(entries.size());
        for (State::Entry& entry : entries) {
            if (leaving.contains(entry.path))
                removed.push_back(std::move(entry));
            else
                kept.push_back(std::move(entry));
        }
        if (!removed.empty()) {
            entries = std::move(kept);
            m_state->reindex();
        }
    }
    if (removed.empty())
        co_return {};
    applyToCurrent();
    {
        std::lock_guard guard(FontConfig::mutex());
        for (State::Entry& entry : removed)
            release(entry.patterns);
    }
    m_notifier->notifyChanged();
    co_return {};
}

QCoro::Task<QList<FontRegistry::Error>> ProcessFontRegistry::renewChangedFiles(QStringList paths)
{
    std::weak_ptr<State> weakState = m_state;
    RegisteredFontsNotifier* notifier = m_notifier;
    QHash<QString, FileStamp> registered;
    {
        std::lock_guard guard(FontConfig::mutex());
        for (const QString& path : std::as_const(paths)) {
            const auto found = m_state->byPath.constFind(path);
            if (found != m_state->byPath.cend())
                registered.insert(path, m_state->entries[*found].stamp);
        }
    }
    if (registered.isEmpty())
        co_return {};

    // Each file is looked at once (a stat), off the main thread; only those whose size, time or inode
    // changed since they were read are read again, and their patterns made under the lock as a
    // registration makes them.
    struct Renewal {
        QList<Error> errors;
        std::vector<State::Entry> entries; // a file that no longer reads has none: it lists no face
    };
    QFuture<Renewal> reading = QtConcurrent::run(&WorkPools::utility(), [registered] {
        Renewal renewal;
        QStringList changed;
        for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
            const std::optional<FileStamp> now = FileStamp::of(it.key());
            // A file that is gone leaves with its folder's listing, not here.
            if (now && *now != it.value())
                changed.append(it.key());
        }
        if (changed.isEmpty())
            return renewal;
        const std::vector<Read> reads = readFiles(changed);
        std::lock_guard guard(FontConfig::mutex());
        if (FontConfig::isClosed())
            return renewal;
        for (const Read& read : reads) {
            if (read.skipped)
                continue;
            if (read.error)
                renewal.errors.append({ read.path, *read.error });
            renewal.entries.push_back({ read.path, patternsOf(read), read.stamp });
        }
        return renewal;
    });
    Renewal renewal = co_await reading;

    const std::shared_ptr<State> state = weakState.lock();
    std::vector<FcPattern*> replaced;
    bool changed = false;
    {
        std::lock_guard guard(FontConfig::mutex());
        for (State::Entry& entry : renewal.entries) {
            // Unregistered while this one was reading: the new patterns go too.
            const auto found = state ? state->byPath.constFind(entry.path) : QHash<QString, size_t>::const_iterator();
            if (!state || found == state->byPath.cend()) {
                release(entry.patterns);
                continue;
            }
            State::Entry& kept = state->entries[*found];
            replaced.insert(replaced.end(), kept.patterns.begin(), kept.patterns.end());
            kept.patterns = std::move(entry.patterns);
            kept.stamp = entry.stamp;
            changed = true;
        }
    }
    if (!changed)
        co_return renewal.errors;
    // Patterns cannot be taken out of an application set: the set is filled again.
    applyToCurrent();
    {
        std::lock_guard guard(FontConfig::mutex());
        release(replaced);
    }
    notifier->notifyChanged();
    co_return renewal.errors;
}
