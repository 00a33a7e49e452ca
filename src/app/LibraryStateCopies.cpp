// The files of watched folders that only repeat installed faces, and the whole-folder activations that
// leave them out.
#include "app/LibraryState.h"

#include "library/FolderLibrary.h"
#include "platform/FontSystem.h"
#include "platform/Guarded.h"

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
    if (m_installedCopies.isEmpty())
        return 0;
    const QStringList files = m_folderLibrary.files().value(folderId);
    return std::count_if(
        files.cbegin(), files.cend(), [this](const QString& file) { return m_installedCopies.contains(file); });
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
    QSet<QString> copies;
    do {
        m_searchCopiesAgain = false;
        QStringList files;
        const QHash<QString, QStringList> perFolder = m_folderLibrary.files();
        for (const QStringList& folderFiles : perFolder)
            files += folderFiles;
        copies = co_await findInstalledCopies(files);
        if (!self)
            co_return;
    } while (m_searchCopiesAgain);
    m_searchingCopies = false;
    if (copies != m_installedCopies) {
        m_installedCopies = copies;
        emit installedCopiesChanged();
    }
}

QCoro::Task<QSet<QString>> LibraryState::findInstalledCopies(QStringList files)
{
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
    if (!names)
        co_return {};
    // Read now, after the wait: the records and folders as they are when the answer is used.
    const FolderLibrary& folders = m_folderLibrary;
    QSet<QString> copies;
    for (auto it = names->cbegin(); it != names->cend(); ++it) {
        const QString& file = it.key();
        const bool copy = !it->isEmpty() && std::all_of(it->cbegin(), it->cend(), [&](const QString& name) {
            const std::optional<FontRecord> shown = record(name);
            return shown && !shown->filePath.isEmpty() && shown->filePath != file
                && !folders.folderContaining(shown->filePath);
        });
        if (copy)
            copies.insert(file);
    }
    co_return copies;
}
