// The files of watched folders that only repeat installed faces, and the activations of many files at
// once that leave them out.
#include "app/LibraryState.h"

#include "app/CountTexts.h"
#include "app/Notices.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/FontSystem.h"
#include "platform/Guarded.h"
#include "platform/Paths.h"
#include "platform/Text.h"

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
    QHash<QString, QSet<QString>> copies;
    do {
        m_searchCopiesAgain = false;
        QStringList files;
        const QHash<QString, QStringList> perFolder = m_folderLibrary.files();
        for (const QStringList& folderFiles : perFolder)
            files += folderFiles;
        copies = co_await findInstalledCopyFamilies(files);
        if (!self)
            co_return;
    } while (m_searchCopiesAgain);
    m_searchingCopies = false;
    if (copies != m_installedCopyFamilies) {
        m_installedCopyFamilies = copies;
        ++m_installedCopiesRevision;
        emit installedCopiesChanged();
    }
}

QCoro::Task<QSet<QString>> LibraryState::findInstalledCopies(QStringList files)
{
    const QHash<QString, QSet<QString>> copies = co_await findInstalledCopyFamilies(std::move(files));
    co_return QSet<QString>(copies.keyBegin(), copies.keyEnd());
}

QCoro::Task<QHash<QString, QSet<QString>>> LibraryState::findInstalledCopyFamilies(QStringList files)
{
    // Files handled together (a take-over's, a folder's) are never copies of one another: two versions of
    // one face moved together would each stand for the other's installed font.
    const QSet<QString> together(files.cbegin(), files.cend());
    // A file with a record of its own shows at least one face: only the others are read.
    QSet<QString> recorded;
    recorded.reserve(m_allRecords.size());
    for (const FontRecord& record : std::as_const(m_allRecords))
        recorded.insert(record.filePath);
    QStringList unrecorded;
    for (const QString& file : std::as_const(files)) {
        if (!recorded.contains(file))
            unrecorded.append(file);
    }
    if (unrecorded.isEmpty())
        co_return {};
    QPointer<LibraryState> self(this);
    auto reading = Guarded::result(
        this, m_utilityPool,
        [unrecorded] {
            QHash<QString, QStringList> names;
            for (const QString& file : unrecorded)
                names.insert(file, faceNames(file));
            return names;
        },
        // Unknown copies are linked with their folder, as any file: activation still works, and the search
        // runs again at the next change of the records or folders.
        [](const Guarded::Failure&) {});
    const std::optional<QHash<QString, QStringList>> names = co_await reading;
    if (!names || !self)
        co_return {};
    // Read now, after the wait: the records and folders as they are when the answer is used.
    const FolderLibrary& folders = m_folderLibrary;
    QHash<QString, QSet<QString>> candidates;
    QSet<QString> shownFiles;
    for (auto it = names->cbegin(); it != names->cend(); ++it) {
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
        co_return {};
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
        askedNames.unite(QSet<QString>(names->value(it.key()).cbegin(), names->value(it.key()).cend()));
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
    if (!offered || !self)
        co_return {};
    if (offered->gone.isEmpty())
        co_return candidates;
    QHash<QString, QSet<QString>> copies;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        const QString& file = it.key();
        const QStringList faces = names->value(file);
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
    co_return copies;
}
