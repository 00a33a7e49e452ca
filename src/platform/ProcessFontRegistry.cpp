#include "platform/ProcessFontRegistry.h"

#include "platform/FontConfig.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/RegularFile.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <vector>

struct ProcessFontRegistry::State {
    struct Entry {
        QString path;
        std::vector<FcPattern*> patterns; // one reference each, owned here
        int qtId = -1;
    };
    std::vector<Entry> entries; // guarded by FontConfig::mutex()
};

namespace {

using State = ProcessFontRegistry::State;

struct Scanned {
    QString path;
    std::vector<FcPattern*> patterns;
    std::optional<QString> error;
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

// Makes the application fonts of config exactly the files of the live registries. Call with the lock.
void applyTo(FcConfig* config)
{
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
    for (const State* state : liveStates()) {
        for (const State::Entry& entry : state->entries) {
            for (FcPattern* pattern : entry.patterns) {
                if (set) {
                    FcPatternReference(pattern);
                    FcFontSetAdd(set, pattern);
                } else {
                    const QByteArray file = QFile::encodeName(entry.path);
                    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.constData()));
                    break;
                }
            }
        }
    }
}

// Not FontConfig::upToDate(): this runs on the main thread, which must not wait for a whole rebuild. A
// configuration replaced behind our back gets the set from the rebuild hooks at the next upToDate().
void applyToCurrent()
{
    std::lock_guard guard(FontConfig::mutex());
    applyTo(FcConfigGetCurrent());
}

void installHookOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { FontConfig::addRebuildHook(&applyTo); });
}

std::vector<Scanned> scanSync(const QStringList& paths)
{
    std::vector<Scanned> result;
    for (const QString& path : paths) {
        Scanned scanned { path, {}, std::nullopt };
        const QString name = QFileInfo(path).fileName();
        // Looked at without blocking first: fontconfig opens the path as it is, and a FIFO in a watched
        // folder would hold its open (and every later fontconfig call) for ever.
        const RegularFile opened = RegularFile::open(path);
        if (opened.status() == RegularFile::Status::missing) {
            scanned.error = ProcessFontRegistry::tr("Le fichier « %1 » est introuvable.").arg(name);
        } else if (opened.status() == RegularFile::Status::notRegular) {
            scanned.error = ProcessFontRegistry::tr("« %1 » n'est pas un fichier ordinaire.").arg(name);
        } else {
            FcFontSet* set = FcFontSetCreate();
            const QByteArray file = QFile::encodeName(path);
            if (opened.isOpen())
                FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.constData()), static_cast<unsigned int>(-1),
                    nullptr, nullptr, set);
            if (set->nfont == 0) {
                scanned.error = ProcessFontRegistry::tr("Le fichier « %1 » n'est pas une police lisible.").arg(name);
            } else {
                // The scan-time rules of the configuration apply, as for any font fontconfig reads.
                std::lock_guard guard(FontConfig::mutex());
                FcConfig* config = FontConfig::upToDate();
                for (int i = 0; i < set->nfont; ++i) {
                    FcConfigSubstitute(config, set->fonts[i], FcMatchScan);
                    FcPatternReference(set->fonts[i]);
                    scanned.patterns.push_back(set->fonts[i]);
                }
            }
            FcFontSetDestroy(set);
        }
        result.push_back(std::move(scanned));
    }
    return result;
}

bool qtCanDraw()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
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
        std::lock_guard guard(FontConfig::mutex());
        std::erase(liveStates(), m_state.get());
        entries = std::exchange(m_state->entries, {});
    }
    bool hadQtFonts = false;
    for (const State::Entry& entry : entries) {
        if (entry.qtId >= 0 && qtCanDraw()) {
            QFontDatabase::removeApplicationFont(entry.qtId);
            hadQtFonts = true;
        }
    }
    if (!entries.empty() || hadQtFonts)
        applyToCurrent();
    for (State::Entry& entry : entries)
        release(entry.patterns);
}

QStringList ProcessFontRegistry::files() const
{
    std::lock_guard guard(FontConfig::mutex());
    QStringList paths;
    for (const State::Entry& entry : m_state->entries)
        paths.append(entry.path);
    return paths;
}

QCoro::Task<QList<FontRegistry::Error>> ProcessFontRegistry::registerFiles(QStringList paths)
{
    std::weak_ptr<State> weakState = m_state;
    RegisteredFontsNotifier* notifier = m_notifier;

    QStringList toScan;
    {
        std::lock_guard guard(FontConfig::mutex());
        QSet<QString> known;
        for (const State::Entry& entry : m_state->entries)
            known.insert(entry.path);
        for (const QString& path : std::as_const(paths)) {
            if (!known.contains(path)) {
                known.insert(path);
                toScan.append(path);
            }
        }
    }
    if (toScan.isEmpty())
        co_return {};

    // The future is a named local: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<std::vector<Scanned>> scanning
        = QtConcurrent::run(&WorkPools::utility(), [toScan] { return scanSync(toScan); });
    std::vector<Scanned> scanned = co_await scanning;

    QList<Error> errors;
    const std::shared_ptr<State> state = weakState.lock();
    std::vector<size_t> added;
    {
        std::lock_guard guard(FontConfig::mutex());
        for (Scanned& item : scanned) {
            if (item.error) {
                errors.append({ item.path, *item.error });
                continue;
            }
            // Another call may have registered the same file while this one was scanning.
            const bool known = state
                && std::any_of(state->entries.begin(), state->entries.end(),
                    [&](const State::Entry& entry) { return entry.path == item.path; });
            if (!state || known) {
                release(item.patterns);
                continue;
            }
            state->entries.push_back({ item.path, std::exchange(item.patterns, {}), -1 });
            added.push_back(state->entries.size() - 1);
        }
    }
    if (added.empty())
        co_return errors;

    if (qtCanDraw()) {
        for (const size_t index : added) {
            const QString path = state->entries[index].path;
            const int id = QFontDatabase::addApplicationFont(path);
            std::lock_guard guard(FontConfig::mutex());
            state->entries[index].qtId = id;
        }
    }
    // Qt appends its own copies of the patterns; putting our set back leaves one of each.
    applyToCurrent();
    notifier->notifyChanged();
    co_return errors;
}

QCoro::Task<QList<FontRegistry::Error>> ProcessFontRegistry::unregisterFiles(QStringList paths)
{
    const QSet<QString> leaving(paths.begin(), paths.end());
    std::vector<State::Entry> removed;
    {
        std::lock_guard guard(FontConfig::mutex());
        auto& entries = m_state->entries;
        for (auto it = entries.begin(); it != entries.end();) {
            if (leaving.contains(it->path)) {
                removed.push_back(std::move(*it));
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (removed.empty())
        co_return {};
    // Removing a font from Qt's database also clears every fontconfig application font; applying our
    // set afterwards restores the files that stay.
    for (const State::Entry& entry : removed) {
        if (entry.qtId >= 0 && qtCanDraw())
            QFontDatabase::removeApplicationFont(entry.qtId);
    }
    applyToCurrent();
    for (State::Entry& entry : removed)
        release(entry.patterns);
    m_notifier->notifyChanged();
    co_return {};
}
