// The files of watched folders that only repeat installed faces or another file beside them, and the
// activations of many files at once that leave them out.
#include "app/LibraryState.h"

#include "app/CountTexts.h"
#include "app/Notices.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/FontSystem.h"
#include "platform/Guarded.h"
#include "platform/Paths.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

// The PostScript names of a file's faces; nothing for a file without a readable face or with a face that
// has no name, which the library never takes for a copy.
QStringList faceNames(const QString& path)
{
    QStringList names;
    for (const FontDescriptor& face : FontSystem::descriptorsOfFile(path)) {
        if (face.postScriptName.isEmpty())
            return {};
        names.append(face.postScriptName);
    }
    return names;
}

// Byte-identical files handled together (a take-over's, a folder's) are copies of one another: linked
// together, every program would list their faces twice. Each group of such twins comes with the one kept
// first (an active one, else the shortest name, else the first path); the others are its copies. Twins have
// the same faces and one size: `names` holds the PostScript names of the files that share one with another
// file (the others have no twin), and only files of the same faces and size are read whole.
QList<QStringList> twinGroups(
    const QList<QStringList>& sets, const QSet<QString>& active, const QHash<QString, QStringList>& names)
{
    const auto keptFirst = [&active](const QString& a, const QString& b) {
        if (active.contains(a) != active.contains(b))
            return active.contains(a);
        const qsizetype aName = QFileInfo(a).fileName().size();
        const qsizetype bName = QFileInfo(b).fileName().size();
        return aName != bName ? aName < bName : a < b;
    };
    QList<QStringList> groups;
    for (const QStringList& files : sets) {
        QHash<QString, QStringList> sameFaces;
        for (const QString& file : files) {
            const auto found = names.constFind(file);
            if (found == names.cend() || found->isEmpty())
                continue;
            QStringList faces = *found;
            faces.sort();
            sameFaces[faces.join(QLatin1Char('\n'))].append(file);
        }
        for (const QStringList& alike : std::as_const(sameFaces)) {
            if (alike.size() < 2)
                continue;
            QHash<QString, QStringList> byContent;
            QHash<qint64, QStringList> bySize;
            for (const QString& file : alike) {
                const QFileInfo info(file);
                if (info.isFile() && info.size() > 0)
                    bySize[info.size()].append(file);
            }
            for (const QStringList& sameSize : std::as_const(bySize)) {
                for (const QString& file : sameSize) {
                    // Once the quit has begun nothing will use the answer.
                    if (sameSize.size() < 2 || WorkPools::isStopping())
                        break;
                    if (const std::optional<QString> hash = Sha256::ofFile(file))
                        byContent[*hash].append(file);
                }
            }
            for (QStringList twins : std::as_const(byContent)) {
                if (twins.size() < 2)
                    continue;
                std::sort(twins.begin(), twins.end(), keptFirst);
                groups.append(twins);
            }
        }
    }
    return groups;
}

// A plain function, not a coroutine lambda: its arguments live in its own frame.
QCoro::Task<QStringList> keptByLibrary(QPointer<LibraryState> library, QStringList files)
{
    if (!library)
        co_return files;
    co_return co_await library->withoutInstalledCopies(std::move(files));
}

} // namespace

void LibraryState::followInstalledCopies()
{
    connect(this, &LibraryState::allRecordsChanged, this, &LibraryState::refreshInstalledCopies);
    connect(&m_folderLibrary, &FolderLibrary::filesChanged, this, &LibraryState::refreshInstalledCopies);
    connect(&m_folderLibrary, &FolderLibrary::foldersChanged, this, &LibraryState::refreshInstalledCopies);
    QPointer<LibraryState> self(this);
    m_folderLibrary.setActivationFilter([self](QStringList files) { return keptByLibrary(self, std::move(files)); });
}

qint64 LibraryState::installedCopyCount(const QString& folderId) const
{
    if (m_installedCopyFamilies.isEmpty())
        return 0;
    const QStringList files = m_folderLibrary.files().value(folderId);
    return std::count_if(
        files.cbegin(), files.cend(), [this](const QString& file) { return m_installedCopyFamilies.contains(file); });
}

QSet<QString> LibraryState::installedCopyFamilies(const QString& folderId) const
{
    QSet<QString> families;
    if (m_installedCopyFamilies.isEmpty())
        return families;
    for (const QString& file : m_folderLibrary.files().value(folderId))
        families.unite(m_installedCopyFamilies.value(file));
    return families;
}

QCoro::Task<QStringList> LibraryState::withoutInstalledCopies(QStringList files)
{
    QPointer<LibraryState> self(this);
    const QSet<QString> copies = co_await findInstalledCopies(files);
    if (!self || copies.isEmpty())
        co_return files;
    files.removeIf([&copies](const QString& file) { return copies.contains(file); });
    co_return files;
}

QCoro::Task<QStringList> LibraryState::activateLeavingOutCopies(QStringList files)
{
    // A file whose byte-identical twin is linked is active through it, and linked again would be listed
    // twice: the record of a face names one file of the two, not necessarily the one linked.
    const QSet<QString> active = m_activation.activePaths();
    for (QString& file : files)
        file = linkedFileOf(file, active);
    QPointer<LibraryState> self(this);
    const QSet<QString> copies = co_await findInstalledCopies(files);
    if (!self)
        co_return {};
    QStringList kept;
    QStringList leftOut;
    for (const QString& file : std::as_const(files))
        (copies.contains(file) ? leftOut : kept).append(file);
    if (!kept.isEmpty())
        co_await m_activation.activate(kept);
    co_return leftOut;
}

void LibraryState::tellInstalledCopiesLeftOut(int count, quint64 mark)
{
    if (count > 0)
        m_notices.postOutcome(Notices::Notice { CountTexts::installedCopiesNotActivated(count), false }, mark);
}

void LibraryState::refreshInstalledCopies()
{
    if (m_searchingCopies) {
        m_searchCopiesAgain = true;
        return;
    }
    searchInstalledCopies();
}

QCoro::Task<> LibraryState::searchInstalledCopies()
{
    QPointer<LibraryState> self(this);
    m_searchingCopies = true;
    CopySearch found;
    do {
        m_searchCopiesAgain = false;
        // Each folder's files are handled together, as its activation handles them.
        found = co_await findInstalledCopyFamilies(m_folderLibrary.files().values());
        if (!self)
            co_return;
    } while (m_searchCopiesAgain);
    m_searchingCopies = false;
    QHash<QString, QStringList> twinsOf;
    for (const QStringList& group : std::as_const(found.twins)) {
        for (const QString& file : group)
            twinsOf.insert(file, group);
    }
    if (found.copies != m_installedCopyFamilies || twinsOf != m_twinsOf) {
        m_installedCopyFamilies = std::move(found.copies);
        m_twinsOf = std::move(twinsOf);
        ++m_installedCopiesRevision;
        emit installedCopiesChanged();
    }
}

QCoro::Task<QSet<QString>> LibraryState::findInstalledCopies(QStringList files)
{
    QList<QStringList> together;
    together.append(std::move(files));
    const CopySearch found = co_await findInstalledCopyFamilies(std::move(together));
    co_return QSet<QString>(found.copies.keyBegin(), found.copies.keyEnd());
}

QCoro::Task<LibraryState::CopySearch> LibraryState::findInstalledCopyFamilies(QList<QStringList> sets)
{
    QStringList files;
    for (const QStringList& set : std::as_const(sets))
        files += set;
    // Files handled together (a take-over's, a folder's) are never copies of installed fonts through one
    // another: two versions of one face moved together would each stand for the other's installed font.
    // Only the same bytes make a copy among them (twinCopies).
    const QSet<QString> together(files.cbegin(), files.cend());
    // A file with a record of its own shows at least one face: only the others are read.
    QSet<QString> recorded;
    recorded.reserve(m_allRecords.size());
    // Which file of them first showed each face, and the files that show a face another one shows too: only
    // those can have a twin.
    QHash<QString, QString> fileOfFace;
    QSet<QString> sharing;
    for (const FontRecord& record : std::as_const(m_allRecords)) {
        recorded.insert(record.filePath);
        if (!together.contains(record.filePath))
            continue;
        const auto known = fileOfFace.constFind(record.postScriptName);
        if (known == fileOfFace.cend())
            fileOfFace.insert(record.postScriptName, record.filePath);
        else if (*known != record.filePath)
            sharing.unite({ *known, record.filePath });
    }
    QHash<QString, QStringList> recordedNames;
    for (const FontRecord& record : std::as_const(m_allRecords)) {
        if (!sharing.isEmpty() && sharing.contains(record.filePath))
            recordedNames[record.filePath].append(record.postScriptName);
    }
    QStringList unrecorded;
    for (const QString& file : std::as_const(files)) {
        if (!recorded.contains(file))
            unrecorded.append(file);
    }
    struct Reading {
        QHash<QString, QStringList> names; // of the unrecorded files
        QHash<QString, QStringList> twins; // each copy among the files with named faces → those names
        QList<QStringList> groups; // of byte-identical files, the one kept first
    };
    QPointer<LibraryState> self(this);
    auto reading = Guarded::result(
        this, m_utilityPool,
        [unrecorded, sets = std::move(sets), active = m_activation.activePaths(),
            recordedNames = std::move(recordedNames), fileOfFace = std::move(fileOfFace)] {
            Reading read;
            for (const QString& file : unrecorded) {
                if (WorkPools::isStopping())
                    return read;
                read.names.insert(file, faceNames(file));
            }
            // The files read here that show a face another file of them shows, and those other files.
            QHash<QString, QStringList> names = recordedNames;
            QHash<QString, QString> firstOfFace = fileOfFace;
            for (auto it = read.names.cbegin(); it != read.names.cend(); ++it) {
                for (const QString& face : it.value()) {
                    const auto known = firstOfFace.constFind(face);
                    if (known == firstOfFace.cend()) {
                        firstOfFace.insert(face, it.key());
                        continue;
                    }
                    if (*known == it.key())
                        continue;
                    names.insert(it.key(), it.value());
                    if (!names.contains(*known))
                        names.insert(
                            *known, read.names.contains(*known) ? read.names.value(*known) : faceNames(*known));
                }
            }
            // As for the copies of installed faces, a file without named faces is never taken for one.
            read.groups = twinGroups(sets, active, names);
            for (const QStringList& group : std::as_const(read.groups)) {
                for (qsizetype i = 1; i < group.size(); ++i)
                    read.twins.insert(group.at(i), names.value(group.at(i)));
            }
            return read;
        },
        // Unknown copies are linked with their folder, as any file: activation still works, and the search
        // runs again at the next change of the records or folders.
        [](const Guarded::Failure&) {});
    const std::optional<Reading> read = co_await reading;
    if (!read || !self)
        co_return {};
    const QHash<QString, QStringList>& names = read->names;
    // Read now, after the wait: the records and folders as they are when the answer is used.
    const FolderLibrary& folders = m_folderLibrary;
    // A twin repeats the families of its faces' records, whatever file holds them.
    const auto withTwins = [this, &read](QHash<QString, QSet<QString>> copies) {
        for (auto it = read->twins.cbegin(); it != read->twins.cend(); ++it) {
            QSet<QString>& families = copies[it.key()];
            for (const QString& name : it.value()) {
                if (const std::optional<FontRecord> record = this->record(name))
                    families.insert(Text::nfc(record->family));
            }
        }
        return CopySearch { std::move(copies), read->groups };
    };
    QHash<QString, QSet<QString>> candidates;
    QSet<QString> shownFiles;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const QString& file = it.key();
        if (it->isEmpty())
            continue;
        QSet<QString> families;
        QSet<QString> shown;
        const bool copy = std::all_of(it->cbegin(), it->cend(), [&](const QString& name) {
            const std::optional<FontRecord> record = this->record(name);
            if (!record || record->filePath.isEmpty() || together.contains(record->filePath)
                || folders.folderContaining(record->filePath))
                return false;
            families.insert(Text::nfc(record->family));
            shown.insert(record->filePath);
            return true;
        });
        if (copy) {
            candidates.insert(file, families);
            shownFiles.unite(shown);
        }
    }
    if (candidates.isEmpty())
        co_return withTwins({});
    // Until the index follows a take-over, the records still name the files it moved out of the user's
    // fonts folder. Such a record, its file gone, stands for an installed font only when fontconfig still
    // offers another file of that name outside the watched folders and still on disk (the system's copy of
    // a font the user kept a copy of too); otherwise the file that moved is no copy of anything. What is
    // offered may lag behind the disk: files this process added for a watched folder stay offered after the
    // folder leaves the list, and a path a move took away may be listed until the next rescan.
    struct Offered {
        QSet<QString> gone;
        QHash<QString, QStringList> filesByName; // of the names whose record's file is gone
    };
    QSet<QString> askedNames;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it)
        askedNames.unite(QSet<QString>(names.value(it.key()).cbegin(), names.value(it.key()).cend()));
    auto checking = Guarded::result(
        this, m_utilityPool,
        [shownFiles, askedNames, fontsFolder = Paths::folderPrefix(Paths::userFontsFolder())] {
            Offered offered;
            for (const QString& path : shownFiles) {
                if (path.startsWith(fontsFolder) && !QFileInfo::exists(path))
                    offered.gone.insert(path);
            }
            if (offered.gone.isEmpty())
                return offered;
            for (const FontDescriptor& face : FontSystem::availableDescriptors(false)) {
                if (askedNames.contains(face.postScriptName) && !offered.gone.contains(face.filePath)
                    && QFileInfo::exists(face.filePath))
                    offered.filesByName[face.postScriptName].append(face.filePath);
            }
            return offered;
        },
        [](const Guarded::Failure&) {});
    const std::optional<Offered> offered = co_await checking;
    if (!self)
        co_return {};
    if (!offered)
        co_return withTwins({});
    if (offered->gone.isEmpty())
        co_return withTwins(candidates);
    QHash<QString, QSet<QString>> copies;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        const QString& file = it.key();
        const QStringList faces = names.value(file);
        const bool stillInstalled = std::all_of(faces.cbegin(), faces.cend(), [&](const QString& name) {
            const std::optional<FontRecord> shown = this->record(name);
            if (!shown)
                return false;
            if (!offered->gone.contains(shown->filePath))
                return true;
            const QStringList others = offered->filesByName.value(name);
            return std::any_of(others.cbegin(), others.cend(),
                [&](const QString& other) { return !together.contains(other) && !folders.folderContaining(other); });
        });
        if (stillInstalled)
            copies.insert(file, it.value());
    }
    co_return withTwins(copies);
}
