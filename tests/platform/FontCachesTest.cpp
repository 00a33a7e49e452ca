#include "platform/FontCacheFiles.h"
#include "platform/FontCacheWriter.h"
#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"

#include "FifoReads.h"
#include "MappedFiles.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

QByteArray fontBytes(const QString& name)
{
    QFile file(Sandbox::fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In place, as `cat other.ttf > f` or `: > f` do: the same file, its folder's time unchanged.
bool rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && whole;
}

// The PostScript name the program's configuration lists for the file, empty when it lists none.
std::string listedAs(const QString& path)
{
    for (const FontDescriptor& face : FontSystem::availableDescriptors(false)) {
        if (face.filePath == path)
            return face.postScriptName.toStdString();
    }
    return {};
}

// What another program sees: fontconfig's own listing, from the caches.
std::string otherProgramSees(const QString& path)
{
    QProcess list;
    list.start(QStringLiteral("fc-list"), { QStringLiteral("--format=%{file}\t%{postscriptname}\n") });
    if (!list.waitForFinished(30000))
        return "(fc-list did not end)";
    for (const QByteArray& line : list.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && QFile::decodeName(fields.at(0)) == path)
            return fields.at(1).toStdString();
    }
    return {};
}

QString cacheFileOf(const Sandbox& sandbox, const QString& folder)
{
    const QByteArray key = FontCacheFiles::folderKey(QFile::encodeName(QDir::cleanPath(folder)));
    return sandbox.path(
        QStringLiteral("fontconfig-cache/%1-%2").arg(QString::fromLatin1(key), QStringLiteral("le64" FC_CACHE_SUFFIX)));
}

} // namespace

// fontconfig judges a cache current by its folder's time alone. A font emptied in place while another one
// arrived beside it (the folder's cache is then written while it is empty), then written in place again with
// another font, kept its folder's time: it was missing from the library and from every other program's list
// for 40 s and more, and at the next start. A cache no longer speaks for a file changed after it was
// written: the folder's cache is written anew, so the program and every other program see the file as it is
// now, whether the folder watcher saw the write finish or the next start finds it.
TEST(FontCaches, mendedAFontRewrittenInPlaceAfterItsFolderWasCachedIsListedAsItIsNow)
{
    const QByteArray bold = fontBytes(QStringLiteral("plain-bold.ttf"));
    for (const int count : { 1, 18 }) {
        for (const bool watcherSawIt : { true, false }) {
            SCOPED_TRACE(testing::Message() << count << (watcherSawIt ? " seen by the watcher" : " found at a start"));
            Sandbox sandbox;
            const QString fonts = Paths::userFontsFolder() + QStringLiteral("/Famille");
            ASSERT_TRUE(QDir().mkpath(fonts));
            QStringList files;
            for (int i = 0; i < count; ++i) {
                files.append(fonts + QStringLiteral("/face-%1.ttf").arg(i));
                ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), files.last()));
            }
            FontConfig::reinitialize();
            ASSERT_EQ(listedAs(files.last()), "GlyphoraFixture-Regular");

            for (const QString& file : std::as_const(files))
                ASSERT_TRUE(rewriteInPlace(file, {}));
            ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/new.ttf")));
            ASSERT_EQ(listedAs(fonts + QStringLiteral("/new.ttf")), "GlyphoraFixed-Regular");
            ASSERT_EQ(listedAs(files.last()), "");

            for (const QString& file : std::as_const(files))
                ASSERT_TRUE(rewriteInPlace(file, bold));
            if (watcherSawIt)
                FontConfig::noteChangedFiles({ fonts });
            else
                FontConfig::reinitialize();
            for (const QString& file : std::as_const(files)) {
                EXPECT_EQ(listedAs(file), "GlyphoraFixture-Bold") << file.toStdString();
                EXPECT_EQ(otherProgramSees(file), "GlyphoraFixture-Bold") << file.toStdString();
            }
        }
    }
}

// The program kept its caches mapped for its whole run: one cut short in place (a cleaner, a sync tool)
// ended it with SIGBUS at the next rebuild. Every cache is read into memory instead, and one that does not
// read is taken as missing and written anew.
TEST(FontCachesDeathTest, mendedACacheCutShortWhileTheProgramRunsIsTakenAsMissing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(60);
            Sandbox sandbox;
            const QString fonts = Paths::userFontsFolder();
            QDir().mkpath(fonts);
            const QString bold = fonts + QStringLiteral("/bold.ttf");
            const bool made = QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), bold);
            const MappedFiles::Recording mapped;
            FontConfig::reinitialize();
            const bool listed = listedAs(bold) == "GlyphoraFixture-Bold";
            const QString cache = cacheFileOf(sandbox, fonts);
            const bool cut = QFileInfo(cache).size() > 0 && ::truncate(QFile::encodeName(cache).constData(), 0) == 0;
            FontConfig::reinitialize();
            const bool again = listedAs(bold) == "GlyphoraFixture-Bold" && QFileInfo(cache).size() > 0;
            const bool unmapped = mapped.inside({ sandbox.path(QStringLiteral("fontconfig-cache")) }).isEmpty();
            std::fprintf(stderr, "made %d listed %d cut %d again %d unmapped %d\n", made, listed, cut, again, unmapped);
            ::_exit(made && listed && cut && again && unmapped ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A cache file that is a FIFO, of a user's folder or of a system folder, held the start before the window
// for good (fontconfig opens every cache file named for a folder, and opening a FIFO waits for a writer).
// It is taken as missing, never opened: the cache writer writes the cache anew; where it cannot (a read-only
// cache folder), the system folder is left out and named, and the user's folder is read by our own reads.
TEST(FontCaches, mendedACacheFileThatIsAFifoIsNeverOpened)
{
    for (const bool cachesWritable : { true, false }) {
        SCOPED_TRACE(cachesWritable ? "caches written anew" : "read-only cache folder");
        Sandbox sandbox;
        SmallFileSystem caches(sandbox.path(QStringLiteral("fontconfig-cache")), 4 * 1024 * 1024);
        if (!cachesWritable) {
            GLYPHORA_SKIP_UNLESS_MOUNTED(caches);
        }
        const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("plain-regular.ttf") });
        const QString user = Paths::userFontsFolder();
        ASSERT_TRUE(QDir().mkpath(user));
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), user + QStringLiteral("/mono.ttf")));
        sandbox.setFontFolders({ system });
        QStringList fifos;
        for (const QString& folder : { system, user }) {
            fifos.append(cacheFileOf(sandbox, folder));
            QFile::remove(fifos.last());
            ASSERT_TRUE(makeFifo(fifos.last()));
        }
        if (!cachesWritable) {
            ASSERT_TRUE(caches.makeReadOnly());
        }

        EXPECT_TRUE(endsWithoutWaiting(fifos, [] { FontConfig::reinitialize(); }));
        EXPECT_TRUE(endsWithoutWaiting(fifos, [] { FontConfig::publishInterfaceConfiguration(); }));
        EXPECT_TRUE(endsWithoutWaiting(fifos, [] { (void)FontSystem::sourcesStamp(); }));
        EXPECT_EQ(listedAs(user + QStringLiteral("/mono.ttf")), "GlyphoraFixed-Regular");
        if (cachesWritable) {
            EXPECT_EQ(listedAs(system + QStringLiteral("/plain-regular.ttf")), "GlyphoraFixture-Regular");
            for (const QString& cache : std::as_const(fifos))
                EXPECT_TRUE(QFileInfo(cache).isFile()) << cache.toStdString();
        } else {
            EXPECT_EQ(listedAs(system + QStringLiteral("/plain-regular.ttf")), "");
            EXPECT_EQ(FontConfig::leftOutFolders(), QStringList { system });
            EXPECT_EQ(FontConfig::nonRegularFiles(), QStringList { fifos.at(0) });
        }
    }
}

// Where a cache folder holds no cache of a folder, fontconfig opens the folder's ".uuid" instead, and a FIFO
// of that name held the start for good: fontconfig skips every other name that starts with a dot, and so
// did the look for FIFOs before it reads. It is found as any other FIFO, its folder left out and named.
TEST(FontCaches, mendedAFifoAsAFoldersUuidIsNeverOpened)
{
    Sandbox sandbox;
    const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("plain-regular.ttf") });
    const QString user = Paths::userFontsFolder() + QStringLiteral("/Famille");
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), user + QStringLiteral("/mono.ttf")));
    sandbox.setFontFolders({ system });
    const QStringList fifos { system + QStringLiteral("/.uuid"), user + QStringLiteral("/.uuid") };
    for (const QString& fifo : fifos)
        ASSERT_TRUE(makeFifo(fifo));
    // No cache of them: fontconfig looks for one under the folder's ".uuid".
    for (const QString& folder : { system, user })
        ASSERT_TRUE(QFile::remove(cacheFileOf(sandbox, folder)));

    EXPECT_TRUE(endsWithoutWaiting(fifos, [] { FontConfig::reinitialize(); }));
    EXPECT_TRUE(endsWithoutWaiting(fifos, [] { (void)FontSystem::sourcesStamp(); }));
    EXPECT_EQ(FontConfig::leftOutFolders(), (QStringList { user, system }));
}

// The cache writer was a fork of the multithreaded program, running fontconfig without exec: a lock
// another thread held at the fork stayed held for ever in it, and a writer that needed it waited out its
// 20 s while its caller held the program's fontconfig lock. It is the program started afresh in its
// cache-writing mode, which holds nothing of this process. Seen here while it waits on the lock
// fontconfig takes on a cache it writes anew, held by this test.
TEST(FontCaches, mendedTheCacheWriterIsAFreshProcessOfItsOwn)
{
    Sandbox sandbox;
    const QString fonts = Paths::userFontsFolder();
    ASSERT_TRUE(QDir().mkpath(fonts));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/mono.ttf")));
    FontConfig::reinitialize();
    Sandbox::settleFontConfiguration();
    const int cache = ::open(QFile::encodeName(cacheFileOf(sandbox, fonts)).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(cache, 0);
    struct flock whole { };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(cache, F_OFD_SETLK, &whole), 0);

    std::atomic<bool> ended { false };
    bool written = false;
    std::thread writing([&] {
        written = FontCacheWriter::write({ { QFile::encodeName(fonts), FontCacheWriter::Mode::folder } });
        ended = true;
    });
    // The command line of the process this one started, once it is there.
    QByteArray commandLine;
    for (int tries = 0; tries < 3000 && commandLine.isEmpty() && !ended; ++tries) {
        for (const QString& task :
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : children.readAll().split(' ')) {
                QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(child.trimmed())));
                if (!child.trimmed().isEmpty() && arguments.open(QIODevice::ReadOnly))
                    commandLine = arguments.readAll();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    whole.l_type = F_UNLCK;
    ::fcntl(cache, F_OFD_SETLK, &whole);
    ::close(cache);
    writing.join();
    EXPECT_TRUE(written);
    const QList<QByteArray> arguments = commandLine.split('\0');
    ASSERT_GE(arguments.size(), 3) << commandLine.toStdString();
    EXPECT_EQ(arguments.at(0).toStdString(), "glyphora-font-caches");
    EXPECT_EQ(arguments.at(1).toStdString(), "--glyphora-font-cache-writer");
    EXPECT_EQ(arguments.at(2).toStdString(), std::to_string(::getpid()));
}
