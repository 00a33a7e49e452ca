/*
 * Keeps the user's list of watched font folders: it is read from a JSON file at construction and
 * written atomically before any change to it is shown or acted on. Adding a folder normalizes its
 * path, refuses system, duplicate and nested folders, walks it off the main thread, takes in the
 * watched folders below it, records its root, saves, and only then lists, registers and activates
 * its files. Removing saves first, then withdraws every activation and preview under the folder
 * before dropping its list, root and away state. setFolders rebuilds the NFC-keyed index whenever
 * the list changes, and ids are compared in NFC form. The managed library's entry is never written
 * to the file; it is listed only while moved files exist.
 */
#include "library/FolderLibrary.h"

#include "library/ActivationManager.h"
#include "library/FolderMonitor.h"
#include "library/GlyphoraJson.h"
#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"
#include "platform/DataFile.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// Far more than any list of folders; a larger file is not ours.
constexpr qint64 kMaximumFolderListSize = 64ll * 1024 * 1024;

// Both sides go to NFC, so a path in one Unicode form matches a stored one in the other; callers
// pass Paths::folderPrefix of a folder, so the match is on whole components.
bool beginsWith(const QString& path, const QString& prefix)
{
    return Text::nfc(path).startsWith(Text::nfc(prefix));
}

// The folders the system already manages: the system font folders and the user font folders, each as
// written and as resolved.
QStringList systemFolders()
{
    // Each folder is kept both cleaned and resolved, so a linked font folder is refused whether
    // the user picks the link or its target.
    QStringList folders = Paths::systemFontFolders();
    folders << Paths::userFontsFolder() << Paths::legacyUserFontsFolder();
    QStringList both;
    for (const QString& folder : std::as_const(folders)) {
        both << QDir::cleanPath(folder);
        const QString resolved = FolderLibrary::normalizedPath(folder);
        // The resolved form is added only when it differs, so a folder with no links appears once.
        if (resolved != both.last())
            both << resolved;
    }
    return both;
}

// The root of a folder, saved beside the keys every build reads: a build that does not know the key passes
// over it. The numbers are texts, since a JSON number holds 53 bits and a birth time in nanoseconds more.
const QString kRootKey = QStringLiteral("root");
// The identity's three numbers are saved by position under these keys, each as a decimal string.
const std::array<QString, 3> kRootIdentityKeys
    = { QStringLiteral("device"), QStringLiteral("inode"), QStringLiteral("generation") };
const QString kMountPointKey = QStringLiteral("mountPoint");

QJsonObject rootToJson(const FolderLibrary::Root& root)
{
    QJsonObject object;
    for (size_t i = 0; i < root.identity.size(); ++i)
        object.insert(kRootIdentityKeys.at(i), QString::number(root.identity.at(i)));
    object.insert(kMountPointKey, root.isMountPoint);
    return object;
}

// Nothing when any identity key is missing or not an unsigned decimal, when mountPoint is not a
// boolean, or when all three numbers are zero, which Scan uses for an unknown root.
std::optional<FolderLibrary::Root> rootFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    FolderLibrary::Root root;
    for (size_t i = 0; i < root.identity.size(); ++i) {
        bool ok = false;
        // A missing key reads as an empty string, which fails to convert and rejects the root.
        root.identity[i] = object.value(kRootIdentityKeys.at(i)).toString().toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QJsonValue mountPoint = object.value(kMountPointKey);
    if (!mountPoint.isBool() || root.identity == std::array<quint64, 3> {})
        return std::nullopt;
    root.isMountPoint = mountPoint.toBool();
    return root;
}

// A result with zero counts and no id, carrying only the error.
FolderLibrary::AddResult refused(const FolderLibrary::AddError& error)
{
    FolderLibrary::AddResult result;
    result.error = error;
    return result;
}

} // namespace

QString FolderLibrary::AddError::description() const
{
    switch (kind) {
    case Kind::nested:
        return FolderLibrary::tr("Ce dossier est déjà couvert par « %1 ».").arg(name);
    case Kind::alreadyWatched:
        return FolderLibrary::tr("Ce dossier est déjà surveillé.");
    case Kind::systemFolder:
        return FolderLibrary::tr("Les dossiers de polices du système sont déjà gérés par le système.");
    case Kind::empty:
        return FolderLibrary::tr("Aucune police (OTF, TTF, TTC, DFONT) dans ce dossier.");
    case Kind::unsaved:
        return FolderLibrary::tr("« %1 » n'est pas surveillé : il n'a pas pu être ajouté à la liste enregistrée.")
            .arg(name);
    }
    // Reached only for a kind outside the enumeration; the description is then empty.
    return {};
}

FolderLibrary::FolderLibrary(
    ActivationManager& activation, FontRegistry& previews, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_activation(&activation)
    , m_previews(&previews)
    , m_scheduler(&scheduler)
    , m_monitor(new FolderMonitor(scheduler, this))
    , m_rescanDebounce(scheduler)
    , m_departedDrop(scheduler)
{
    // Connected before load(), so the monitor's reports reach this object from the start.
    connect(m_monitor, &FolderMonitor::changed, this, &FolderLibrary::scheduleRescan);
    connect(m_monitor, &FolderMonitor::subfoldersUnwatched, this, &FolderLibrary::monitoringFailed);
    connect(m_monitor, &FolderMonitor::lookoutChanged, this, &FolderLibrary::checkAwayFolders);
    load();
}

// The monitor is a child of this object; deleting it here removes it from the children, so the
// QObject destructor does not delete it a second time.
FolderLibrary::~FolderLibrary()
{
    // The monitor goes first, so no report arrives while the rest is torn down.
    delete m_monitor;
    m_monitor = nullptr;
}

QString FolderLibrary::stateFilePath()
{
    return Paths::createdDataFolder() + QStringLiteral("/watched-folders.json");
}

// Example: "/home/u/Fonts/new/sub", where Fonts is a link to /data/Fonts and new does not exist,
// gives "/data/Fonts/new/sub". A relative path is taken from the current working folder.
QString FolderLibrary::normalizedPath(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // Resolve the links of the part that exists; a missing tail is kept as written.
    QString existing = clean;
    QStringList missing;
    // Climbs until an existing ancestor is found, collecting the missing names in order; "/" stops
    // the loop.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath is empty when resolving fails; the cleaned path then stands as is.
    if (resolved.isEmpty())
        resolved = existing;
    for (const QString& component : std::as_const(missing))
        resolved = Paths::folderPrefix(resolved) + component;
    return resolved;
}

// A missing file leaves the list empty and keeps nothing aside; a file that exists but cannot be
// read or parsed is kept aside, and the list also stays empty.
void FolderLibrary::load()
{
    const QString path = stateFilePath();
    const DataFile::Contents contents = DataFile::read(path, kMaximumFolderListSize);
    if (contents.status == DataFile::Contents::Status::missing)
        return;
    std::optional<QList<WatchedFolder>> loaded;
    QHash<QString, Root> roots;
    if (contents.isRead())
        loaded = parseSavedFolders(contents.bytes, &roots);
    if (!loaded) {
        // The next save would write over it: the user's list is kept aside instead.
        m_unreadableStateFile = DataFile::keepUnreadableAside(path);
        return;
    }
    // The file holds paths as written, so each is normalized here.
    for (WatchedFolder& folder : *loaded)
        folder.path = normalizedPath(folder.path);
    setFolders(*loaded);
    // Set after setFolders, so the roots correspond to the folders just loaded.
    m_roots = roots;
}

// All or nothing: one entry that does not read rejects the whole file. A root that is missing or
// does not read only leaves that folder without a recorded root.
std::optional<QList<WatchedFolder>> FolderLibrary::parseSavedFolders(
    const QByteArray& bytes, QHash<QString, Root>* roots)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<WatchedFolder> folders;
    const QJsonArray array = document.array();
    for (const QJsonValue& value : array) {
        std::optional<WatchedFolder> folder = WatchedFolder::fromJson(value);
        if (!folder)
            return std::nullopt;
        folders.append(*folder);
        if (!roots)
            continue;
        if (const std::optional<Root> root = rootFromJson(value.toObject().value(kRootKey)))
            roots->insert(Text::nfc(folder->id), *root);
    }
    return folders;
}

void FolderLibrary::save()
{
    saveList(m_folders);
}

// Returns true on success; on failure, true unless the file kept its previous list, as the new
// content may then have reached the disk. With tell false, saveError is neither set nor signalled.
bool FolderLibrary::saveList(const QList<WatchedFolder>& folders, bool tell)
{
    QJsonArray array;
    for (const WatchedFolder& folder : folders) {
        // The managed library's entry follows the move manifest, so it is left out of the saved
        // list.
        if (folder.isManagedLibrary)
            continue;
        QJsonObject object = folder.toJson();
        // The recorded root is written beside the entry, so add() must record it before it saves.
        if (const auto root = m_roots.constFind(Text::nfc(folder.id)); root != m_roots.cend())
            object.insert(kRootKey, rootToJson(*root));
        array.append(object);
    }
    const QString path = stateFilePath();
    const std::optional<AtomicFile::Failure> failure = GlyphoraJson::writeAtomically(path, GlyphoraJson::encode(array));
    // A success clears any error from an earlier failed save.
    if (!failure) {
        if (m_saveError) {
            m_saveError.reset();
            emit saveErrorChanged();
        }
        return true;
    }
    if (!tell)
        return !failure->keptPrevious();
    m_saveError = GlyphoraJson::saveFailureText(*failure, path,
        tr("La liste des dossiers surveillés n'a pas pu être enregistrée dans « %1 » : %2. Le fichier garde la "
           "liste précédente."),
        tr("La liste des dossiers surveillés n'est peut-être pas enregistrée dans « %1 » : %2."));
    // Signalled on every failure, even when the text is unchanged.
    emit saveErrorChanged();
    return !failure->keptPrevious();
}

void FolderLibrary::setFolders(const QList<WatchedFolder>& folders)
{
    // An unchanged list neither rebuilds the index nor signals foldersChanged.
    if (folders == m_folders)
        return;
    m_folders = folders;
    // Lookups by id run once per folder during every rescan: through a hash they stay linear overall.
    m_folderIndex.clear();
    m_folderIndex.reserve(m_folders.size());
    for (qsizetype i = 0; i < m_folders.size(); ++i)
        m_folderIndex.insert(Text::nfc(m_folders.at(i).id), i);
    emit foldersChanged();
}

void FolderLibrary::setIsScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
}

void FolderLibrary::bumpRevision()
{
    ++m_revision;
    emit revisionChanged();
}

bool FolderLibrary::isAway(const QString& id) const
{
    return m_away.contains(Text::nfc(id));
}

bool FolderLibrary::isOnAwayDisk(const QString& path) const
{
    const std::optional<WatchedFolder> owner = folderContaining(path);
    if (!owner)
        return false;
    const auto recorded = m_roots.constFind(Text::nfc(owner->id));
    // True only when the owning folder's recorded root was a mount point and rootOf now finds no
    // mount point there; a folder with no recorded root is never on an away disk.
    return recorded != m_roots.cend() && recorded->isMountPoint && !rootOf(owner->path).rootIsMountPoint;
}

bool FolderLibrary::isListed(const QString& id) const
{
    return folder(id).has_value();
}

std::optional<WatchedFolder> FolderLibrary::folder(const QString& id) const
{
    const auto it = m_folderIndex.constFind(Text::nfc(id));
    if (it == m_folderIndex.cend())
        return std::nullopt;
    return m_folders.at(*it);
}

// Returns the innermost folder, chosen by the longest path among those whose prefix the file's
// path begins with.
std::optional<WatchedFolder> FolderLibrary::folderContaining(const QString& path) const
{
    std::optional<WatchedFolder> innermost;
    for (const WatchedFolder& folder : m_folders) {
        if (beginsWith(path, Paths::folderPrefix(folder.path))
            && (!innermost || folder.path.size() > innermost->path.size()))
            innermost = folder;
    }
    return innermost;
}

QCoro::Task<FolderLibrary::AddResult> FolderLibrary::add(QString path)
{
    const QString newPath = normalizedPath(path);

    // Checks run in order: system folder, same folder, then a folder already covering the new one.
    // A new folder that covers watched ones is accepted and takes them in.
    for (const QString& system : systemFolders()) {
        if (Text::canonicallyEqual(newPath, system) || beginsWith(newPath, Paths::folderPrefix(system)))
            co_return refused(AddError { AddError::Kind::systemFolder, {} });
    }
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        if (Text::canonicallyEqual(folder.path, newPath))
            co_return refused(AddError { AddError::Kind::alreadyWatched, {} });
    }
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        if (beginsWith(newPath, Paths::folderPrefix(folder.path)))
            co_return refused(AddError { AddError::Kind::nested, displayName(folder) });
    }

    QPointer<FolderLibrary> self(this);
    const Scan scanned = co_await walk(newPath);
    // If the library was destroyed during the walk, an empty result with no error is returned.
    if (!self)
        co_return AddResult {};
    const QStringList found = scanned.files;
    if (found.isEmpty())
        co_return refused(AddError { AddError::Kind::empty, {} });

    // The folders the new one covers leave the list; their files keep their registrations and
    // activations, and come back below under the new folder.
    const QString newPrefix = Paths::folderPrefix(newPath);
    QList<WatchedFolder> kept;
    QStringList absorbed;
    bool absorbedAutoActivate = false;
    QStringList absorbedIds;
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        // The managed library's entry is never taken in, even when it lies below the new folder.
        if (!folder.isManagedLibrary && beginsWith(folder.path, newPrefix)) {
            absorbed.append(displayName(folder));
            absorbedIds.append(folder.id);
            absorbedAutoActivate = absorbedAutoActivate || folder.autoActivate;
        } else {
            kept.append(folder);
        }
    }
    // The id is an uppercase UUID without braces; automatic activation is on when any absorbed
    // folder had it on.
    const WatchedFolder added { QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), newPath,
        absorbedAutoActivate, false };
    kept.append(added);
    recordRoot(added.id, scanned);
    // Saved before it is shown: a folder the next start would not find is neither shown nor registered.
    if (!saveList(kept)) {
        // The root was recorded only so that saveList would write it; a refused add removes it
        // again.
        m_roots.remove(Text::nfc(added.id));
        // The name is the last component of the path as the caller gave it, cleaned but not
        // resolved.
        co_return refused(AddError { AddError::Kind::unsaved, QFileInfo(QDir::cleanPath(path)).fileName() });
    }
    setFolders(kept);
    bool absorbedFiles = false;
    for (const QString& id : std::as_const(absorbedIds))
        absorbedFiles = m_files.remove(id) > 0 || absorbedFiles;
    if (absorbedFiles)
        emit filesChanged();

    co_await apply(found, added);
    // When the library is gone after apply, the counts are returned without unreadable files and
    // without starting monitoring.
    if (!self)
        co_return AddResult { static_cast<int>(found.size()), 0, std::nullopt, absorbed, added.id };
    startMonitoring();
    const int unreadable = co_await countUnreadable(found);
    co_return AddResult { static_cast<int>(found.size()), unreadable, std::nullopt, absorbed, added.id };
}

QCoro::Task<int> FolderLibrary::countUnreadable(QStringList files)
{
    // The future is a named local, never awaited in place: see platform/Guarded.h.
    QFuture<int> reading = QtConcurrent::run(&WorkPools::utility(), [files] { return unreadableCount(files); });
    co_return co_await reading;
}

QString FolderLibrary::displayName(const WatchedFolder& folder)
{
    return folder.isManagedLibrary ? tr("Bibliothèque Glyphora") : QFileInfo(folder.path).fileName();
}

int FolderLibrary::unreadableCount(const QStringList& files)
{
    int count = 0;
    for (const QString& file : files) {
        // A file counts as unreadable when no face descriptor can be read from it.
        if (FontSystem::descriptorsOfFile(file).isEmpty())
            ++count;
    }
    return count;
}

QCoro::Task<bool> FolderLibrary::remove(QString id)
{
    const std::optional<WatchedFolder> target = folder(id);
    // An unknown id or the managed library's entry counts as success with nothing done.
    if (!target || target->isManagedLibrary)
        co_return true;
    QList<WatchedFolder> kept;
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        if (!Text::canonicallyEqual(folder.id, target->id))
            kept.append(folder);
    }
    // Saved before anything goes: a folder the next start would find again stays as it is.
    if (!saveList(kept))
        co_return false;
    // Every activation under the folder goes, listed or not: a folder away since the start was never
    // listed, and nothing else would ever remove its files' entries and links.
    QStringList paths = m_files.value(target->id);
    // Active files under the folder that its list does not name are added after the listed ones,
    // sorted so the order does not depend on the set's.
    const QSet<QString> listed(paths.begin(), paths.end());
    const QString prefix = Paths::folderPrefix(target->path);
    QStringList unlisted;
    const QSet<QString> active = m_activation->activePaths();
    for (const QString& path : active) {
        if (!listed.contains(path) && beginsWith(path, prefix))
            unlisted.append(path);
    }
    std::sort(unlisted.begin(), unlisted.end());
    paths += unlisted;

    QPointer<FolderLibrary> self(this);
    // Deactivation comes before unregistering the previews, and each await is followed by a check
    // that the library still exists.
    co_await m_activation->deactivate(paths);
    if (!self)
        co_return true;
    co_await unregisterPreview(paths);
    if (!self)
        co_return true;

    // The list saved above, less any folder that went meanwhile.
    kept.clear();
    // Rebuilt from the current list rather than reusing the saved one, so folders added or removed
    // during the awaits are kept as they are now.
    for (const WatchedFolder& folder : std::as_const(m_folders)) {
        if (!Text::canonicallyEqual(folder.id, target->id))
            kept.append(folder);
    }
    setFolders(kept);
    m_roots.remove(Text::nfc(target->id));
    QHash<QString, Scan> away = m_away;
    away.remove(Text::nfc(target->id));
    setAway(away);
    if (m_files.remove(target->id) > 0)
        emit filesChanged();
    bumpRevision();
    // Written again, since the list may have changed while the awaits ran.
    save();
    // Restarted so the removed folder is no longer watched.
    startMonitoring();
    co_return true;
}

QCoro::Task<std::optional<int>> FolderLibrary::setAutoActivate(QString id, bool on)
{
    QList<WatchedFolder> updated = m_folders;
    auto it = std::find_if(updated.begin(), updated.end(),
        [&](const WatchedFolder& folder) { return Text::canonicallyEqual(folder.id, id); });
    if (it == updated.end())
        co_return 0;
    it->autoActivate = on;
    const QString folderId = it->id;
    // Saved before it is shown or acted on: the setting is the one the next start reads.
    if (!saveList(updated))
        co_return std::nullopt;
    setFolders(updated);
    // Turning it off withdraws nothing: the files already active stay active.
    if (!on)
        co_return 0;
    // Activates the files the folder lists now, through the activation filter.
    co_return co_await activateWholeFolder(m_files.value(folderId));
}

void FolderLibrary::refreshManagedLibraryEntry()
{
    // Any entry in the move manifest on disk means the library holds moved files.
    refreshManagedLibraryEntry(!MigrationManifest::load().entries.isEmpty());
}

void FolderLibrary::refreshManagedLibraryEntry(bool holdsMovedFiles)
{
    const QString managedPath = LibraryMover::managedLibraryURL();
    const bool listed = std::any_of(
        m_folders.begin(), m_folders.end(), [](const WatchedFolder& folder) { return folder.isManagedLibrary; });
    // Four cases: listed and holding moved files changes nothing; listed but empty removes the
    // entry; unlisted and holding adds it; neither changes nothing.
    if (listed) {
        if (holdsMovedFiles)
            return;
        // Its list stays in files, and its files keep their registrations and activations.
        QList<WatchedFolder> kept;
        for (const WatchedFolder& folder : std::as_const(m_folders)) {
            if (!folder.isManagedLibrary)
                kept.append(folder);
        }
        setFolders(kept);
        return;
    }
    if (!holdsMovedFiles)
        return;
    QList<WatchedFolder> withEntry = m_folders;
    // The entry is put first, ahead of the user's folders.
    withEntry.prepend(
        WatchedFolder { QString::fromLatin1(WatchedFolder::kManagedLibraryId), managedPath, false, true });
    setFolders(withEntry);
}
