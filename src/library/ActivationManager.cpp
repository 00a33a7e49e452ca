#include "library/ActivationManager.h"

#include "library/GlyphoraJson.h"
#include "platform/DataFile.h"
#include "platform/FontRegistry.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Far more than a million paths; a larger file is not ours.
constexpr qint64 kMaximumActiveListSize = 256ll * 1024 * 1024;

std::optional<QString> describe(const QList<FontRegistry::Error>& errors)
{
    if (errors.isEmpty())
        return std::nullopt;
    return ActivationManager::tr("%1 (%n fichiers)", nullptr, static_cast<int>(errors.size()))
        .arg(errors.first().description);
}

// The paths that are in the set (or, with inSet false, not in it), in their order.
QStringList among(const QStringList& paths, const QSet<QString>& set, bool inSet)
{
    QStringList result;
    for (const QString& path : paths) {
        if (set.contains(path) == inSet)
            result.append(path);
    }
    return result;
}

// A file that is not there although its folder lists other entries was deleted (or moved away): its link
// points at nothing for good. A folder that is missing, cannot be listed or is empty may be a volume that
// is not mounted (an unmounted volume leaves its mount point empty), and a path that is itself a link may
// lead to one: those files may come back.
bool deletedForGood(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT)
        return false;
    DIR* folder = ::opendir(QFile::encodeName(QFileInfo(path).absolutePath()).constData());
    if (!folder)
        return false;
    bool holdsEntries = false;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            holdsEntries = true;
            break;
        }
    }
    ::closedir(folder);
    return holdsEntries;
}

} // namespace

ActivationManager::ActivationManager(FontRegistry& registry, QObject* parent)
    : QObject(parent)
    , m_registry(&registry)
{
}

void ActivationManager::setActivePaths(const QSet<QString>& paths)
{
    if (paths == m_activePaths)
        return;
    m_activePaths = paths;
    emit activePathsChanged();
}

void ActivationManager::setLastError(const std::optional<QString>& error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

QCoro::Task<bool> ActivationManager::activate(QStringList paths)
{
    const QStringList kept = among(paths, m_activePaths, false);
    if (kept.isEmpty()) {
        retryFailedSave();
        co_return true;
    }
    QPointer<ActivationManager> self(this);
    const QList<FontRegistry::Error> errors = co_await m_registry->registerFiles(kept);
    if (!self)
        co_return errors.isEmpty();
    setLastError(describe(errors));
    QSet<QString> failed;
    for (const FontRegistry::Error& error : errors)
        failed.insert(error.path);
    QSet<QString> next = m_activePaths;
    for (const QString& path : std::as_const(kept)) {
        if (!failed.contains(path))
            next.insert(path);
    }
    if (next != m_activePaths) {
        setActivePaths(next);
        saveState();
    }
    co_return errors.isEmpty();
}

QCoro::Task<bool> ActivationManager::deactivate(QStringList paths)
{
    const QStringList kept = among(paths, m_activePaths, true);
    if (kept.isEmpty()) {
        retryFailedSave();
        co_return true;
    }
    QPointer<ActivationManager> self(this);
    const QList<FontRegistry::Error> errors = co_await m_registry->unregisterFiles(kept);
    if (!self)
        co_return errors.isEmpty();
    // A file the registry no longer held is inactive all the same; one whose link stayed is still active.
    QList<FontRegistry::Error> failures;
    QSet<QString> stillActive;
    for (const FontRegistry::Error& error : errors) {
        if (error.kind == FontRegistry::Error::Kind::failed) {
            failures.append(error);
            stillActive.insert(error.path);
        }
    }
    setLastError(describe(failures));
    QSet<QString> next = m_activePaths;
    for (const QString& path : std::as_const(kept)) {
        if (!stillActive.contains(path))
            next.remove(path);
    }
    if (next != m_activePaths) {
        setActivePaths(next);
        saveState();
    }
    co_return failures.isEmpty();
}

QCoro::Task<> ActivationManager::reapplyOnLaunch()
{
    QPointer<ActivationManager> self(this);
    const std::optional<QStringList> held = co_await m_registry->registeredFiles();
    if (!self)
        co_return;
    QSet<QString> linked;
    if (held)
        linked = QSet<QString>(held->begin(), held->end());
    // A saved entry without its link is a link lost since the save, made again; or the save of a removal
    // was refused (a full disk) after the link went, and the user was shown the file inactive: then the
    // links changed after the file was last written, and the entry goes as the user saw it go.
    bool savedBeforeLinksChanged = false;
    if (held) {
        const std::optional<qint64> linksChanged = co_await m_registry->registrationsChangedAt();
        if (!self)
            co_return;
        const std::optional<qint64> saved = savedAt();
        savedBeforeLinksChanged = linksChanged && saved && *linksChanged > *saved;
    }
    // A registry that keeps nothing across launches (or cannot tell) holds what was saved, as it did.
    const QSet<QString> candidates = held ? m_activePaths + linked : m_activePaths;
    QStringList toRegister;
    QSet<QString> missing;
    QStringList deleted;
    for (const QString& path : candidates) {
        if (savedBeforeLinksChanged && !linked.contains(path))
            continue;
        // A file that is gone (a disconnected disk) keeps its entry and its link: it is back when its disk
        // is. One deleted while the program was closed leaves both, as a removal while it runs does.
        if (!QFileInfo::exists(path)) {
            if (deletedForGood(path) && !(m_awayTest && m_awayTest(path)))
                deleted.append(path);
            else
                missing.insert(path);
        } else if (!held || !linked.contains(path)) {
            toRegister.append(path);
        }
    }
    QSet<QString> next = held ? linked : QSet<QString>();
    next += missing;
    if (!deleted.isEmpty()) {
        std::sort(deleted.begin(), deleted.end());
        const QList<FontRegistry::Error> errors = co_await m_registry->unregisterFiles(deleted);
        if (!self)
            co_return;
        QSet<QString> stillLinked;
        for (const FontRegistry::Error& error : errors) {
            if (error.kind == FontRegistry::Error::Kind::failed)
                stillLinked.insert(error.path);
        }
        for (const QString& path : std::as_const(deleted)) {
            if (!stillLinked.contains(path))
                next.remove(path);
        }
    }
    if (!toRegister.isEmpty()) {
        std::sort(toRegister.begin(), toRegister.end());
        const QList<FontRegistry::Error> errors = co_await m_registry->registerFiles(toRegister);
        if (!self)
            co_return;
        setLastError(describe(errors));
        QSet<QString> failed;
        for (const FontRegistry::Error& error : errors)
            failed.insert(error.path);
        for (const QString& path : std::as_const(toRegister)) {
            if (!failed.contains(path))
                next.insert(path);
        }
    }
    setActivePaths(next);
    saveState();
}

QCoro::Task<> ActivationManager::renewChanged(QStringList paths)
{
    const QStringList kept = among(paths, m_activePaths, true);
    if (kept.isEmpty())
        co_return;
    QPointer<ActivationManager> self(this);
    const QList<FontRegistry::Error> errors = co_await m_registry->renewChangedFiles(kept);
    // The set does not change: a link that could not be made anew is still there, pointing at the file.
    if (self && !errors.isEmpty())
        setLastError(describe(errors));
}

std::optional<qint64> ActivationManager::savedAt()
{
    struct stat info { };
    if (::stat(QFile::encodeName(stateFilePath()).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

QString ActivationManager::stateFilePath()
{
    return Paths::createdDataFolder() + QStringLiteral("/activation.json");
}

QSet<QString> ActivationManager::loadSavedPaths(std::optional<DataFile::KeptAside>* unreadable)
{
    const QString path = stateFilePath();
    const DataFile::Contents contents = DataFile::read(path, kMaximumActiveListSize);
    if (contents.status == DataFile::Contents::Status::missing)
        return {};
    if (contents.isRead()) {
        if (std::optional<QSet<QString>> paths = parseSavedPaths(contents.bytes))
            return *paths;
    }
    // Never written over: the next save would replace what the user may still want back. When it cannot
    // be moved (a folder that refuses changes) the next save is refused by the same folder.
    const DataFile::KeptAside kept = DataFile::keepUnreadableAside(path);
    if (unreadable)
        *unreadable = kept;
    return {};
}

std::optional<QSet<QString>> ActivationManager::parseSavedPaths(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QSet<QString> paths;
    const QJsonArray array = document.array();
    for (const QJsonValue& value : array) {
        if (!value.isString())
            return std::nullopt;
        paths.insert(value.toString());
    }
    return paths;
}

// A change with nothing to do still answers for the file: after a save the disk refused, the list on disk is
// behind, so it is written again rather than the old failure told once more as this change's.
void ActivationManager::retryFailedSave()
{
    if (m_saveError)
        saveState();
}

void ActivationManager::saveState()
{
    QStringList sorted(m_activePaths.begin(), m_activePaths.end());
    // Plain order of the composed texts; paths equal in that order but spelled differently on disk keep
    // a stable order among themselves.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int order = Text::plainCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    const QString path = stateFilePath();
    const std::optional<AtomicFile::Failure> failure
        = GlyphoraJson::writeAtomically(path, GlyphoraJson::encode(QJsonArray::fromStringList(sorted)));
    if (!failure) {
        if (m_saveError) {
            m_saveError.reset();
            emit saveErrorChanged();
        }
        return;
    }
    // The links stay as the registry made them, and the next launch keeps them so (reapplyOnLaunch): the
    // change holds as the user saw it.
    m_saveError = GlyphoraJson::saveFailureText(*failure, path,
        tr("La liste des polices activées n'a pas pu être enregistrée dans « %1 » : %2. Le fichier garde la "
           "liste précédente ; les polices restent actives ou inactives comme affiché, au prochain démarrage "
           "aussi."),
        tr("La liste des polices activées n'est peut-être pas enregistrée dans « %1 » : %2."));
    emit saveErrorChanged();
}
