#include "google/GoogleFontsCatalog.h"

#include "platform/AtomicFile.h"
#include "platform/Cancellation.h"
#include "platform/FontFace.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/SafePath.h"
#include "platform/ThreadPools.h"
#include "platform/WebAddresses.h"

#include <QCoro/QCoroFuture>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Error = GoogleFontsCatalog::CatalogError;

QString lastComponent(const QString& name)
{
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension of a file name in lower case; a name that only starts with a dot has none.
QString extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1).toLower() : QString();
}

bool isFontFileName(const QString& fileName)
{
    const QString extension = extensionOf(fileName);
    return extension == QLatin1String("ttf") || extension == QLatin1String("otf");
}

// The array's objects; an array holding anything else counts as empty, like a missing one.
QList<QJsonObject> objectsOf(const QJsonValue& value)
{
    QList<QJsonObject> objects;
    if (!value.isArray())
        return objects;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            return {};
        objects.append(item.toObject());
    }
    return objects;
}

// Removes a file, a link (never what it points to) or a folder with everything in it.
void removeEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

QString runFolder()
{
    return QDir::tempPath() + QStringLiteral("/Glyphora-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A folder untouched this long, and unlocked, is no running download's: the lock is taken a moment
// after the folder is made, and this keeps a start from taking a folder in that moment.
constexpr std::chrono::seconds kLeftoverAge { 60 };

bool isWorkFolderName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Glyphora-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern.match(name).hasMatch();
}

// The working folders of this process's downloads, each with the descriptor that holds its lock.
class WorkFolders {
public:
    static WorkFolders& instance()
    {
        static WorkFolders folders;
        return folders;
    }

    // Makes the folder (with missing parents) and locks it; false when either fails.
    bool create(const QString& path)
    {
        if (!Paths::ensureFolder(QFileInfo(path).path()))
            return false;
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0)
            return false;
        const int descriptor = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (descriptor >= 0)
                ::close(descriptor);
            ::rmdir(native.constData());
            return false;
        }
        const std::lock_guard lock(m_mutex);
        m_locks.insert(path, descriptor);
        return true;
    }

    // Removes the folder with everything in it, then lets its lock go.
    void remove(const QString& path)
    {
        int descriptor = -1;
        {
            const std::lock_guard lock(m_mutex);
            descriptor = m_locks.take(path);
        }
        if (descriptor < 0)
            return;
        removeEntry(path);
        ::close(descriptor);
    }

    void removeAll()
    {
        QHash<QString, int> locks;
        {
            const std::lock_guard lock(m_mutex);
            locks.swap(m_locks);
        }
        for (auto it = locks.cbegin(); it != locks.cend(); ++it) {
            removeEntry(it.key());
            ::close(it.value());
        }
    }

    bool contains(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        return m_locks.contains(path);
    }

private:
    std::mutex m_mutex;
    QHash<QString, int> m_locks;
};

// Where a new family folder is put together: beside the family folders, so the swap renames within the
// install folder's own file system wherever that folder is mounted, and under a hidden name, which the
// readers of the install folder pass over, so a half-built folder never counts as installed.
const QString kStagingName = QStringLiteral(".google-install");

QString stagingFolder()
{
    return GoogleFontsCatalog::installRoot() + QLatin1Char('/') + kStagingName;
}

// Renames a folder in one step; the reason of a failure, for the user.
std::optional<QString> renameFolder(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    return AtomicFile::reasonFor(errno);
}

} // namespace

struct GoogleFontsCatalog::Manifest {
    QList<std::pair<QString, QUrl>> fonts; // manifest file name, address; in manifest order
    QList<std::pair<QString, QString>> licences; // file name, text

    static std::optional<Manifest> parse(const QByteArray& bytes);
};

std::optional<GoogleFontsCatalog::Manifest> GoogleFontsCatalog::Manifest::parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stripXSSI(bytes), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue root = document.object().value(QLatin1String("manifest"));
    if (!root.isObject())
        return std::nullopt;
    const QJsonObject manifest = root.toObject();

    Manifest result;
    for (const QJsonObject& entry : objectsOf(manifest.value(QLatin1String("fileRefs")))) {
        const QJsonValue name = entry.value(QLatin1String("filename"));
        const QJsonValue address = entry.value(QLatin1String("url"));
        if (!name.isString() || !address.isString())
            continue;
        const QString fileName = lastComponent(name.toString());
        const QUrl url(address.toString(), QUrl::StrictMode);
        // The name becomes a file of the working and family folders; the address is fetched as given.
        if (!SafePath::isSafeComponent(fileName) || !isFontFileName(fileName) || !WebAddresses::isFetchable(url))
            continue;
        result.fonts.append({ name.toString(), url });
    }
    // Static instances win over the variable fonts when the manifest has both.
    const bool hasStatic = std::any_of(result.fonts.cbegin(), result.fonts.cend(),
        [](const auto& font) { return font.first.startsWith(QLatin1String("static/")); });
    if (hasStatic) {
        result.fonts.removeIf([](const auto& font) { return !font.first.startsWith(QLatin1String("static/")); });
    }

    for (const QJsonObject& entry : objectsOf(manifest.value(QLatin1String("files")))) {
        const QJsonValue name = entry.value(QLatin1String("filename"));
        const QJsonValue contents = entry.value(QLatin1String("contents"));
        if (!name.isString() || !contents.isString())
            continue;
        const QString upper = name.toString().toUpper();
        const QString fileName = lastComponent(name.toString());
        if ((upper.startsWith(QLatin1String("OFL")) || upper.startsWith(QLatin1String("LICENSE")))
            && SafePath::isSafeComponent(fileName))
            result.licences.append({ fileName, contents.toString() });
    }
    return result;
}

QString GoogleFontsCatalog::installRoot()
{
    // Made at its first use, as its readers expect (the duplicate scan, the installed families); once
    // per place, which follows $XDG_DATA_HOME.
    static std::mutex mutex;
    static QString made;
    const QString root = Paths::googleFontsFolder();
    const std::lock_guard lock(mutex);
    if (root != made) {
        Paths::ensureFolder(root);
        made = root;
    }
    return root;
}

std::optional<QString> GoogleFontsCatalog::familyFolder(const QString& family)
{
    QString name = family;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The folder where installs are put together is no family's.
    if (name == kStagingName)
        return std::nullopt;
    return SafePath::child(installRoot(), name);
}

QStringList GoogleFontsCatalog::installedFontFiles(const QString& family)
{
    const std::optional<QString> folder = familyFolder(family);
    if (!folder)
        return {};
    QStringList files;
    const QFileInfoList entries
        = QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (isFontFileName(entry.fileName()))
            files.append(entry.filePath());
    }
    return files;
}

QCoro::Task<GoogleFontsCatalog::DownloadResult> GoogleFontsCatalog::download(std::shared_ptr<HttpClient> client,
    QString family, ProgressHandler onProgress, QThreadPool* pool, std::shared_ptr<Cancellation> cancellation)
{
    // Checked first: an unusable name would make the data folder, or the install folder itself, the
    // family's folder, which the install replaces and a removal sends to the Trash.
    const std::optional<QString> folder = familyFolder(family);
    if (!folder)
        co_return DownloadResult { {}, Error::unusableName(family) };

    const QUrl manifestURL = WebAddresses::withQuery(
        WebAddresses::resolved(WebAddresses::googleFontsSite(), QStringLiteral("/download/list")),
        { { QStringLiteral("family"), family } });
    Body body = co_await get(client, manifestURL, Resource::document, cancellation);
    if (body.error)
        co_return DownloadResult { {}, body.error };
    QFuture<std::optional<Manifest>> parsing = QtConcurrent::run(poolOrGlobal(pool), &Manifest::parse, body.bytes);
    std::optional<Manifest> manifest = co_await parsing;
    if (cancellation && cancellation->isCancelled())
        co_return DownloadResult { {}, Error::cancelled() };
    if (!manifest)
        co_return DownloadResult { {}, Error::unreadable() };
    if (manifest->fonts.isEmpty())
        co_return DownloadResult { {}, Error::noFontFiles(family) };

    const QString workFolder = runFolder();
    QFuture<bool> creating
        = QtConcurrent::run(poolOrGlobal(pool), [workFolder] { return WorkFolders::instance().create(workFolder); });
    const bool created = co_await creating;
    if (!created) {
        co_return DownloadResult { {},
            Error::platform(
                tr("Impossible de créer le dossier de travail « %1 ».").arg(Paths::displayPath(workFolder))) };
    }
    DownloadResult result = co_await downloadFiles(
        client, std::move(*manifest), *folder, workFolder, std::move(onProgress), pool, std::move(cancellation));
    // However the install ended, the working folder goes.
    QFuture<void> removing
        = QtConcurrent::run(poolOrGlobal(pool), [workFolder] { WorkFolders::instance().remove(workFolder); });
    co_await removing;
    co_return result;
}

void GoogleFontsCatalog::removeOwnWorkFolders()
{
    WorkFolders::instance().removeAll();
}

void GoogleFontsCatalog::removeLeftoverWorkFolders(const QString& temporaryFolder)
{
    const QDir folder(temporaryFolder);
    const QStringList names = folder.entryList({ QStringLiteral("Glyphora-*") },
        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    const auto now = std::chrono::system_clock::now();
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        if (!isWorkFolderName(name) || WorkFolders::instance().contains(path))
            continue;
        const QByteArray native = QFile::encodeName(path);
        const int descriptor = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat info { };
        const bool ours = ::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
            && now - std::chrono::system_clock::from_time_t(info.st_mtime) >= kLeftoverAge;
        // Held by a running download (of this program in another session): not a leftover.
        if (ours && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            removeEntry(path);
        ::close(descriptor);
    }
}

namespace {

// Writes the body into the working folder and checks that FreeType opens it as a font. Runs on a worker.
std::optional<Error> storeAndCheck(const QString& path, const QString& manifestName, const QByteArray& bytes)
{
    if (const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, bytes)) {
        return Error::platform(GoogleFontsCatalog::tr("Écriture de « %1 » impossible : %2")
                                   .arg(QFileInfo(path).fileName(), failure->reason()));
    }
    if (FontFace::memberCount(path) <= 0)
        return Error::invalidFont(manifestName);
    return std::nullopt;
}

// A checked file into the new family folder: renamed, or across file systems (the working folder in a
// temporary file system) written there whole. The reason of a failure, for the user.
std::optional<QString> moveChecked(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    if (errno != EXDEV)
        return AtomicFile::reasonFor(errno);
    RegularFile file = RegularFile::open(from, RegularFile::Links::refuse);
    if (!file.isOpen())
        return file.error();
    QString reason;
    const std::optional<QByteArray> bytes = file.readAll(file.size(), &reason);
    if (!bytes)
        return reason;
    if (const std::optional<AtomicFile::Failure> failure = AtomicFile::write(to, *bytes))
        return failure->reason();
    return std::nullopt;
}

// Puts the checked files and the licence texts into a new family folder and swaps it in for the old one,
// unless the install was cancelled meanwhile: up to the swap, a cancellation leaves the old folder as it
// was. Runs on a worker.
GoogleFontsCatalog::DownloadResult assemble(const QString& workFolder, const QString& familyFolder,
    const QStringList& fileNames, const QList<std::pair<QString, QString>>& licences,
    const std::shared_ptr<Cancellation>& cancellation)
{
    // One pair of names per family folder, short whatever the family's name: installs of different
    // families never meet here, and the next install of a family finds what an interrupted one left.
    const QString staging = stagingFolder() + QLatin1Char('/')
        + QString::fromLatin1(
            QCryptographicHash::hash(QFileInfo(familyFolder).fileName().toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString fresh = staging + QStringLiteral(".new");
    const QString previous = staging + QStringLiteral(".old");
    // What an install that did not finish left behind.
    removeEntry(fresh);
    removeEntry(previous);
    const QString root = GoogleFontsCatalog::installRoot();
    if (!Paths::ensureFolder(root) || !Paths::ensureFolder(fresh)) {
        return { {},
            Error::platform(GoogleFontsCatalog::tr("Impossible de créer le dossier « %1 ».")
                                .arg(Paths::displayPath(QFileInfo(fresh).exists() ? root : fresh))) };
    }

    // Licence texts sit beside the fonts; a licence that cannot be written does not stop the install.
    for (const auto& [name, text] : licences)
        AtomicFile::write(fresh + QLatin1Char('/') + name, text.toUtf8());
    for (const QString& name : fileNames) {
        if (const std::optional<QString> reason
            = moveChecked(workFolder + QLatin1Char('/') + name, fresh + QLatin1Char('/') + name)) {
            removeEntry(fresh);
            return { {},
                Error::platform(GoogleFontsCatalog::tr("Impossible de déplacer « %1 » : %2").arg(name, *reason)) };
        }
    }

    if (cancellation && cancellation->isCancelled()) {
        removeEntry(fresh);
        return { {}, Error::cancelled() };
    }
    const QFileInfo existing(familyFolder);
    const bool replacing = existing.exists() || existing.isSymLink();
    const auto replaceFailed = [&familyFolder](const QString& reason) {
        return GoogleFontsCatalog::DownloadResult { {},
            Error::platform(GoogleFontsCatalog::tr("Impossible de remplacer le dossier « %1 » : %2")
                                .arg(Paths::displayPath(familyFolder), reason)) };
    };
    if (replacing) {
        if (const std::optional<QString> reason = renameFolder(familyFolder, previous)) {
            removeEntry(fresh);
            return replaceFailed(*reason);
        }
    }
    if (const std::optional<QString> reason = renameFolder(fresh, familyFolder)) {
        if (replacing)
            renameFolder(previous, familyFolder);
        removeEntry(fresh);
        return replaceFailed(*reason);
    }
    if (replacing)
        removeEntry(previous);

    QStringList installed;
    for (const QString& name : fileNames)
        installed.append(familyFolder + QLatin1Char('/') + name);
    return { installed, std::nullopt };
}

// An install whose staging folder goes once it is empty, so the install folder holds only family folders.
// rmdir refuses a folder that holds another install's work, and each install makes it again as it needs.
GoogleFontsCatalog::DownloadResult install(const QString& workFolder, const QString& familyFolder,
    const QStringList& fileNames, const QList<std::pair<QString, QString>>& licences,
    const std::shared_ptr<Cancellation>& cancellation)
{
    GoogleFontsCatalog::DownloadResult result = assemble(workFolder, familyFolder, fileNames, licences, cancellation);
    ::rmdir(QFile::encodeName(stagingFolder()).constData());
    return result;
}

} // namespace

QCoro::Task<GoogleFontsCatalog::DownloadResult> GoogleFontsCatalog::downloadFiles(std::shared_ptr<HttpClient> client,
    Manifest manifest, QString familyFolder, QString workFolder, ProgressHandler onProgress, QThreadPool* pool,
    std::shared_ptr<Cancellation> cancellation)
{
    const qint64 total = manifest.fonts.size();
    if (onProgress)
        onProgress(0.0);
    // Two manifest entries with one file name share one file: the later download replaces the earlier.
    QStringList fileNames;
    qint64 done = 0;
    for (const auto& [manifestName, url] : std::as_const(manifest.fonts)) {
        // A file's length is known only from its answer: the bar moves by the bytes of the file under way,
        // which on a slow line is the whole wait, instead of standing at the last whole file.
        const auto received = [onProgress, done, total](qint64 bytes, qint64 announced) {
            if (onProgress && announced > 0)
                onProgress((double(done) + double(std::min(bytes, announced)) / double(announced)) / double(total));
        };
        Body body = co_await get(client, url, Resource::fontFile, cancellation, received);
        if (body.error)
            co_return DownloadResult { {}, body.error };
        const QString fileName = lastComponent(manifestName);
        const QString path = workFolder + QLatin1Char('/') + fileName;
        QFuture<std::optional<Error>> storing
            = QtConcurrent::run(poolOrGlobal(pool), &storeAndCheck, path, manifestName, body.bytes);
        const std::optional<Error> failure = co_await storing;
        if (failure)
            co_return DownloadResult { {}, failure };
        if (cancellation && cancellation->isCancelled())
            co_return DownloadResult { {}, Error::cancelled() };
        if (!fileNames.contains(fileName))
            fileNames.append(fileName);
        ++done;
        if (onProgress)
            onProgress(double(done) / double(total));
    }
    QFuture<DownloadResult> installing = QtConcurrent::run(
        poolOrGlobal(pool), &install, workFolder, familyFolder, fileNames, manifest.licences, cancellation);
    DownloadResult result = co_await installing;
    co_return result;
}
