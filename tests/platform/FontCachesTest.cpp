#include "platform/DesktopLaunch.h"
#include "platform/FontCacheFiles.h"
#include "platform/FontCacheLedger.h"
#include "platform/FontCacheQueue.h"
#include "platform/FontCacheWriter.h"
#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/RegisteredFontsNotifier.h"

#include "CacheWriters.h"
#include "Eventually.h"
#include "FakeScheduler.h"
#include "FifoReads.h"
#include "FileContents.h"
#include "MappedFiles.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

using CacheWriters::cacheFileOf;

namespace {

QByteArray fontBytes(const QString& name)
{
    return bytesOf(Sandbox::fixture(name));
}

// plain-bold.ttf put into the user's fonts folder: its path, empty when it could not be put there.
QString boldInTheUsersFolder()
{
    const QString bold = Paths::userFontsFolder() + QStringLiteral("/bold.ttf");
    return QDir().mkpath(Paths::userFontsFolder())
            && QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), bold)
        ? bold
        : QString();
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
            const QString bold = boldInTheUsersFolder();
            const bool made = !bold.isEmpty();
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
    CacheWriters::HeldCache held(cacheFileOf(sandbox, fonts));
    ASSERT_TRUE(held.held());

    std::atomic<bool> ended { false };
    bool written = false;
    std::thread writing([&] {
        written = FontCacheWriter::run({ { QFile::encodeName(fonts), FontCacheWriter::Mode::folder } },
                      std::chrono::seconds(FontCacheWriter::kWaitSeconds))
            == FontCacheWriter::Outcome::written;
        ended = true;
    });
    // The command line of the process this one started, once it is there, and the environment it was given.
    QByteArray commandLine;
    QByteArray environment;
    for (int tries = 0; tries < 3000 && commandLine.isEmpty() && !ended; ++tries) {
        if (const std::optional<qint64> writer = CacheWriters::writerOf(::getpid())) {
            QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(*writer));
            QFile variables(QStringLiteral("/proc/%1/environ").arg(*writer));
            if (arguments.open(QIODevice::ReadOnly) && variables.open(QIODevice::ReadOnly)) {
                commandLine = arguments.readAll();
                environment = variables.readAll();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    held.release();
    writing.join();
    EXPECT_TRUE(written);
    const QList<QByteArray> arguments = commandLine.split('\0');
    ASSERT_GE(arguments.size(), 3) << commandLine.toStdString();
    EXPECT_EQ(arguments.at(0).toStdString(), "glyphora-font-caches");
    EXPECT_EQ(arguments.at(1).toStdString(), "--glyphora-font-cache-writer");
    EXPECT_EQ(arguments.at(2).toStdString(), std::to_string(::getpid()));
    // Whatever the session set, the writer reads its caches into memory as this process does.
    EXPECT_TRUE(environment.split('\0').contains("FONTCONFIG_USE_MMAP=0"));
    EXPECT_EQ(environment.count("FONTCONFIG_USE_MMAP="), 1);
}

// The program reads fontconfig's caches into memory, never mapped (FONTCONFIG_USE_MMAP=0, set before main),
// and every program it started inherited that setting: a browser, a file manager, xdg-open and what it starts,
// each holding every cache in private memory for its whole life. What the session set (nothing, or the
// user's own value) is what they get now, while this process still maps no cache.
TEST(FontCachesDeathTest, mendedProgramsItStartsGetTheSessionsCacheReading_theyInheritedTheProgramsOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::optional<QByteArray> saved = qEnvironmentVariableIsSet("FONTCONFIG_USE_MMAP")
        ? std::optional(qgetenv("FONTCONFIG_USE_MMAP"))
        : std::nullopt;
    for (const char* session : { static_cast<const char*>(nullptr), "1", "0" }) {
        SCOPED_TRACE(session ? session : "not set");
        // The session's value, as the child is started with it. The child runs this body again up to its
        // statement: there it finds the environment as the program left it.
        if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
            if (session)
                qputenv("FONTCONFIG_USE_MMAP", session);
            else
                qunsetenv("FONTCONFIG_USE_MMAP");
        }
        // The child runs as the program does: its own value set before main, the session's given back once
        // fontconfig has read it (the test program's entry publishes the window's configuration first).
        EXPECT_EXIT(
            {
                ::alarm(60);
                Sandbox sandbox;
                const QString bold = boldInTheUsersFolder();
                const bool made = !bold.isEmpty();
                // xdg-open, as the program opens a page or a folder with it, telling what it was started with.
                const QString bin = sandbox.path(QStringLiteral("bin"));
                const QString seen = sandbox.path(QStringLiteral("seen.txt"));
                QDir().mkpath(bin);
                QFile script(bin + QStringLiteral("/xdg-open"));
                const bool scripted = script.open(QIODevice::WriteOnly)
                    && script.write("#!/bin/sh\nenv > '" + QFile::encodeName(seen) + "'\n") > 0;
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                ScopedEnvironment path("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
                const MappedFiles::Recording mapped;
                FontConfig::reinitialize();
                const bool listed = listedAs(bold) == "GlyphoraFixture-Bold";
                const bool opened = QCoro::waitFor(DesktopLaunch::open(QUrl(QStringLiteral("https://example.org/"))));
                QByteArray given = "(none)";
                QFile environment(seen);
                if (environment.open(QIODevice::ReadOnly)) {
                    given.clear();
                    for (const QByteArray& line : environment.readAll().split('\n')) {
                        if (line.startsWith("FONTCONFIG_USE_MMAP="))
                            given = line.mid(int(sizeof "FONTCONFIG_USE_MMAP=") - 1);
                    }
                }
                const bool unmapped = mapped.inside({ sandbox.path(QStringLiteral("fontconfig-cache")) }).isEmpty();
                std::fprintf(stderr, "made %d scripted %d listed %d opened %d unmapped %d given [%s]\n", made, scripted,
                    listed, opened, unmapped, given.constData());
                ::_exit(made && scripted && listed && opened && unmapped ? 0 : 1);
            },
            ::testing::ExitedWithCode(0),
            QStringLiteral("given \\[%1\\]").arg(QString::fromLatin1(session ? session : "")).toStdString());
    }
    if (saved)
        qputenv("FONTCONFIG_USE_MMAP", *saved);
    else
        qunsetenv("FONTCONFIG_USE_MMAP");
}

namespace {

// The cache file of the folder as it is on disk: a cache written anew is another file.
QByteArray identityOf(const QString& file)
{
    const QFileInfo info(file);
    return QByteArray::number(info.exists()) + ' ' + QByteArray::number(info.size()) + ' '
        + info.lastModified().toString(Qt::ISODateWithMs).toUtf8() + ' '
        + QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch());
}

} // namespace

// A change of mode, owner or links alone (chmod -R, chown -R, a backup or a sync tool restoring the same
// files) moves every file's status-change time past its folder's cache, and every folder's cache was then
// written anew before the next start's window showed: 19 s for 20,000 fonts. No byte changed: the caches
// stay as they are, for the program and the next start alike, and a font rewritten in place after that is
// still seen.
TEST(FontCaches, mendedAChangeOfModeAloneLeavesTheCachesAsTheyAre_everyCacheWasWrittenAnew)
{
    Sandbox sandbox;
    QStringList folders, files;
    for (const QString& name : { QStringLiteral("Famille"), QStringLiteral("Autre") }) {
        folders.append(Paths::userFontsFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(QDir().mkpath(folders.last()));
        for (const QString& font : { QStringLiteral("plain-regular.ttf"), QStringLiteral("mono.ttf") }) {
            files.append(folders.last() + QLatin1Char('/') + font);
            ASSERT_TRUE(QFile::copy(Sandbox::fixture(font), files.last()));
        }
    }
    FontConfig::reinitialize();
    Sandbox::settleFontConfiguration();
    QStringList caches;
    QList<QByteArray> before;
    for (const QString& folder : std::as_const(folders)) {
        caches.append(cacheFileOf(sandbox, folder));
        before.append(identityOf(caches.last()));
    }
    ASSERT_TRUE(QFileInfo(caches.first()).isFile());

    for (const bool restarted : { false, true }) {
        SCOPED_TRACE(restarted ? "at the next start" : "while the program runs");
        for (const QString& file : std::as_const(files)) {
            ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) ^ QFile::WriteGroup));
        }
        // A start reads what was known of the files from the disk again.
        if (restarted)
            FontCacheLedger::reset();
        const quint64 runs = FontCacheQueue::endedRuns();
        FontConfig::reinitialize();
        Sandbox::settleFontConfiguration();
        EXPECT_EQ(FontCacheQueue::endedRuns(), runs);
        for (int i = 0; i < caches.size(); ++i)
            EXPECT_EQ(identityOf(caches.at(i)), before.at(i)) << caches.at(i).toStdString();
        EXPECT_EQ(listedAs(files.at(0)), "GlyphoraFixture-Regular");
        EXPECT_EQ(listedAs(files.at(3)), "GlyphoraFixed-Regular");
    }

    ASSERT_TRUE(rewriteInPlace(files.at(0), fontBytes(QStringLiteral("plain-bold.ttf"))));
    FontConfig::reinitialize();
    EXPECT_EQ(listedAs(files.at(0)), "GlyphoraFixture-Bold");
    EXPECT_EQ(otherProgramSees(files.at(0)), "GlyphoraFixture-Bold");
    EXPECT_NE(identityOf(caches.at(0)), before.at(0));
    EXPECT_EQ(identityOf(caches.at(1)), before.at(1));
}

// A font rewritten while the program was closed with other bytes of the same size, its times put back
// (`touch -r`, a copy keeping the times of a source of the same date) and its inode kept, differs from what
// its folder's cache knew only by its status-change time, as after a chmod: the ledger vouched for it and the
// old face stayed in the library and in every other program's list for good. Its first bytes differ, which
// a change of mode never makes: its folder's cache is written anew at the next start, wherever it lies.
TEST(FontCaches, mendedAFontRewrittenWithItsSizeAndTimesKeptIsListedAsItIsNow_theLedgerVouchedForTheOldFace)
{
    Sandbox sandbox;
    const QByteArray regular = fontBytes(QStringLiteral("plain-regular.ttf"));
    QByteArray bold = fontBytes(QStringLiteral("plain-bold.ttf"));
    ASSERT_LT(bold.size(), regular.size());
    bold.append(regular.size() - bold.size(), '\0');
    QStringList files;
    for (const QString& folder : { Paths::userFontsFolder(), Paths::userFontsFolder() + QStringLiteral("/Famille"),
             Paths::legacyUserFontsFolder() }) {
        ASSERT_TRUE(QDir().mkpath(folder));
        files.append(folder + QStringLiteral("/face.ttf"));
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), files.last()));
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), folder + QStringLiteral("/mono.ttf")));
    }
    FontConfig::reinitialize();
    Sandbox::settleFontConfiguration();
    ASSERT_EQ(listedAs(files.last()), "GlyphoraFixture-Regular");

    for (const QString& file : std::as_const(files)) {
        struct stat before { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        ASSERT_TRUE(rewriteInPlace(file, bold));
        const timespec times[] = { before.st_atim, before.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        struct stat after { };
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
    }
    // The next start.
    FontCacheLedger::reset();
    FontConfig::reinitialize();
    Sandbox::settleFontConfiguration();
    for (const QString& file : std::as_const(files)) {
        EXPECT_EQ(listedAs(file), "GlyphoraFixture-Bold") << file.toStdString();
        EXPECT_EQ(otherProgramSees(file), "GlyphoraFixture-Bold") << file.toStdString();
        const QString neighbour = QFileInfo(file).path() + QStringLiteral("/mono.ttf");
        EXPECT_EQ(listedAs(neighbour), "GlyphoraFixed-Regular") << neighbour.toStdString();
    }
}

// After a chmod -R of 20,000 fonts their status-change times stay past their caches' for good, and every
// build of the configuration, at every start and after every change of the registered fonts, read the first
// bytes of all of them again to vouch for them: a second of processor each time, for nothing. Once vouched
// for, a folder whose files still show the same stamps is vouched for by stats alone, in the session and at
// the next start; a font rewritten after that with its size and times kept is still listed as it is now.
TEST(FontCaches, mendedAChangeOfModeAloneIsVouchedForByStatsOnceItsFirstBytesWereRead_everyBuildReadThemAgain)
{
    QByteArray bold = fontBytes(QStringLiteral("plain-bold.ttf"));
    bold.append(fontBytes(QStringLiteral("plain-regular.ttf")).size() - bold.size(), '\0');
    for (const bool restarted : { false, true }) {
        SCOPED_TRACE(restarted ? "at the next start" : "while the program runs");
        Sandbox sandbox;
        QStringList files;
        for (const QString& name : { QStringLiteral("Famille"), QStringLiteral("Autre") }) {
            const QString folder = Paths::userFontsFolder() + QLatin1Char('/') + name;
            ASSERT_TRUE(QDir().mkpath(folder));
            for (const QString& font : { QStringLiteral("plain-regular.ttf"), QStringLiteral("mono.ttf") }) {
                files.append(folder + QLatin1Char('/') + font);
                ASSERT_TRUE(QFile::copy(Sandbox::fixture(font), files.last()));
            }
        }
        FontConfig::reinitialize();
        Sandbox::settleFontConfiguration();
        for (const QString& file : std::as_const(files))
            ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) ^ QFile::WriteGroup));
        // Status-change times a clock tick old or less are never trusted alone; the outcome does not depend
        // on how long past that the builds run.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        const auto build = [restarted] {
            if (restarted)
                FontCacheLedger::reset();
            FontConfig::reinitialize();
            Sandbox::settleFontConfiguration();
        };
        quint64 reads = FontCacheFiles::firstBytesRead();
        build();
        ASSERT_GE(FontCacheFiles::firstBytesRead() - reads, quint64(files.size()));

        reads = FontCacheFiles::firstBytesRead();
        const quint64 runs = FontCacheQueue::endedRuns();
        build();
        EXPECT_EQ(FontCacheFiles::firstBytesRead() - reads, 0u);
        EXPECT_EQ(FontCacheQueue::endedRuns(), runs);
        EXPECT_EQ(listedAs(files.at(0)), "GlyphoraFixture-Regular");

        struct stat before { };
        ASSERT_EQ(::stat(QFile::encodeName(files.at(0)).constData(), &before), 0);
        ASSERT_TRUE(rewriteInPlace(files.at(0), bold));
        const timespec times[] = { before.st_atim, before.st_mtim };
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(files.at(0)).constData(), times, 0), 0);
        build();
        EXPECT_EQ(listedAs(files.at(0)), "GlyphoraFixture-Bold");
        EXPECT_EQ(otherProgramSees(files.at(0)), "GlyphoraFixture-Bold");
        EXPECT_EQ(listedAs(files.at(3)), "GlyphoraFixed-Regular");
    }
}

// A cache writer killed at its time limit (another program held fontconfig's lock on the cache it had to
// write) was not tried again before the next start: every other program listed the old face for the whole
// session. The program itself reads the file meanwhile; the writer is tried again later, and what it
// wrote is announced.
TEST(FontCaches, mendedAWriterKilledAtItsTimeLimitIsTriedAgainLater_otherProgramsKeptTheOldFace)
{
    Sandbox sandbox;
    const QString face = CacheWriters::settledUserFace(QStringLiteral("plain-regular.ttf"));
    ASSERT_FALSE(face.isEmpty());
    const QString fonts = QFileInfo(face).path();
    ASSERT_TRUE(rewriteInPlace(face, fontBytes(QStringLiteral("plain-bold.ttf"))));
    CacheWriters::HeldCache held(cacheFileOf(sandbox, fonts));
    ASSERT_TRUE(held.held());

    FakeScheduler scheduler;
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    // The watch and a writer's short time, for this test only, however it ends.
    struct Watching {
        RegisteredFontsNotifier& notifier;
        ~Watching()
        {
            notifier.stopWatching();
            FontCacheQueue::setTimeLimit(std::chrono::seconds(FontCacheWriter::kWaitSeconds));
        }
    } watching { notifier };
    notifier.startWatching(scheduler);
    QSignalSpy announced(&notifier, &RegisteredFontsNotifier::registeredFontsChanged);
    // A short time for the writer that waits on the held cache; the retry gets the usual time.
    FontCacheQueue::setTimeLimit(std::chrono::seconds(4));

    FontConfig::reinitialize();
    EXPECT_EQ(listedAs(face), "GlyphoraFixture-Bold");
    EXPECT_EQ(otherProgramSees(face), "GlyphoraFixture-Regular");
    EXPECT_TRUE(FontCacheQueue::isDeferred(QFile::encodeName(fonts)));
    // The try again is set on the notifier's scheduler, once the writer was killed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
    FontCacheQueue::setTimeLimit(std::chrono::seconds(FontCacheWriter::kWaitSeconds));
    scheduler.advance(FontCacheQueue::kRetryDelay - std::chrono::seconds(1));
    EXPECT_EQ(otherProgramSees(face), "GlyphoraFixture-Regular");

    held.release();
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_TRUE(FontCacheQueue::waitUntilIdle(std::chrono::milliseconds(kEventuallyMs)));
    EXPECT_EQ(otherProgramSees(face), "GlyphoraFixture-Bold");
    EXPECT_FALSE(FontCacheQueue::isDeferred(QFile::encodeName(fonts)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return announced.count() > 0; }, kEventuallyMs));
    EXPECT_EQ(listedAs(face), "GlyphoraFixture-Bold");
}

namespace {

// The watch of the font folders on virtual time, stopped, and a writer's usual time limit given back, however
// the test ends.
struct WatchedOn {
    explicit WatchedOn(FakeScheduler& scheduler) { RegisteredFontsNotifier::instance().startWatching(scheduler); }
    ~WatchedOn()
    {
        RegisteredFontsNotifier::instance().stopWatching();
        FontCacheQueue::setTimeLimit(std::chrono::seconds(FontCacheWriter::kWaitSeconds));
    }
    WatchedOn(const WatchedOn&) = delete;
    WatchedOn& operator=(const WatchedOn&) = delete;
};

// Makes the change, then waits until the watch saw it: its report is then due on the scheduler.
bool seenByTheWatch(FakeScheduler& scheduler, const std::function<bool()>& change)
{
    const int before = scheduler.pendingCount();
    return change() && QTest::qWaitFor([&] { return scheduler.pendingCount() > before; }, kEventuallyMs);
}

// Moves virtual time on, then lets the writers it released end.
void advanceAndWrite(FakeScheduler& scheduler, std::chrono::milliseconds by)
{
    scheduler.advance(by);
    EXPECT_TRUE(FontCacheQueue::waitUntilIdle(std::chrono::milliseconds(kEventuallyMs)));
}

} // namespace

// A folder whose fonts another program kept changing (a font build, a sync tool, an editor saving every 2 s)
// had its whole cache written anew at every change the watch reported, and a change of mode alone (chmod
// while the program runs) had it written too. Its cache is written once the folder settled, at the latest
// kSettleCap after the first change while it keeps changing, and only where a file's bytes changed; the
// library follows each change meanwhile without waiting for a writer.
TEST(FontCaches, mendedAFolderThatKeepsChangingIsWrittenOnceSettled_everyChangeWroteItsCacheAnew)
{
    using namespace std::chrono_literals;
    const QByteArray faces[]
        = { fontBytes(QStringLiteral("plain-bold.ttf")), fontBytes(QStringLiteral("plain-regular.ttf")) };
    const std::string names[] = { "GlyphoraFixture-Bold", "GlyphoraFixture-Regular" };
    struct Case {
        const char* what;
        int changes; // one every 2 s
        bool bytes; // rewritten in place, or only its mode changed
        int writers;
    };
    const Case cases[] = {
        { "saved three times", 3, true, 1 },
        { "saved for longer than the cap", 16, true, 2 },
        { "mode changed", 2, false, 1 },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Sandbox sandbox;
        const QString face = CacheWriters::settledUserFace(QStringLiteral("plain-regular.ttf"));
        ASSERT_FALSE(face.isEmpty());
        const QString cache = cacheFileOf(sandbox, QFileInfo(face).path());
        const QByteArray before = identityOf(cache);
        FakeScheduler scheduler;
        const WatchedOn watched(scheduler);
        const quint64 runs = FontCacheQueue::endedRuns();
        std::string expected = names[1];
        for (int i = 0; i < row.changes; ++i) {
            ASSERT_TRUE(seenByTheWatch(scheduler, [&] {
                if (!row.bytes)
                    return QFile::setPermissions(face, QFile::permissions(face) ^ QFile::WriteGroup);
                expected = names[i % 2];
                return rewriteInPlace(face, faces[i % 2]);
            }));
            advanceAndWrite(scheduler, 2s);
            // Nobody waits for a folder that settles: its changed files are read meanwhile.
            EXPECT_EQ(listedAs(face), expected) << i;
        }
        advanceAndWrite(scheduler, FontCacheQueue::kSettleTime);
        EXPECT_EQ(FontCacheQueue::endedRuns() - runs, quint64(row.writers));
        EXPECT_EQ(otherProgramSees(face), expected);
        EXPECT_EQ(identityOf(cache) != before, row.bytes);
    }
}

// Links back to their own folder or to its parent (a mistaken `ln -s . x`) had the cache writer walk round
// them until it was killed at its time limit, leaving tens of thousands of cache files behind. A folder
// reached again through a link to itself or to one of its parents is not walked again.
TEST(FontCaches, mendedALinkBackToAFolderAboveIsNotWalkedRound_theWriterWalkedItUntilKilled)
{
    Sandbox sandbox;
    const QString face = CacheWriters::settledUserFace(QStringLiteral("plain-regular.ttf"));
    ASSERT_FALSE(face.isEmpty());
    const QString loop = QFileInfo(face).path() + QStringLiteral("/boucle");
    ASSERT_TRUE(QDir().mkpath(loop));
    for (const char* link : { "x", "y" })
        ASSERT_EQ(::symlink(".", QFile::encodeName(loop + QLatin1Char('/') + QLatin1String(link)).constData()), 0);
    ASSERT_EQ(::symlink("..", QFile::encodeName(loop + QStringLiteral("/z")).constData()), 0);
    const QDir caches(sandbox.path(QStringLiteral("fontconfig-cache")));
    const qsizetype before = caches.entryList(QDir::Files).size();

    EXPECT_EQ(FontCacheWriter::run({ { QFile::encodeName(Paths::userFontsFolder()), FontCacheWriter::Mode::tree } },
                  std::chrono::seconds(FontCacheWriter::kWaitSeconds)),
        FontCacheWriter::Outcome::written);
    // The loop's own folder has a cache now; nothing reached through its links has one.
    EXPECT_TRUE(QFileInfo(cacheFileOf(sandbox, loop)).isFile());
    EXPECT_EQ(caches.entryList(QDir::Files).size(), before + 1);
}

// A writer killed at its time limit after working all along (a tree it cannot write in its time) was run
// again 30, 60, 120 s later and on, each run as long and leaving as much behind, for the whole session.
// Only one that waited on another program's lock is tried again; the folders of one that worked out its time
// are read by the program itself for the rest of the session. Seen with large collections the writer cannot
// read in a short time.
TEST(FontCaches, mendedAWriterThatWorkedOutItsTimeIsNotRunAgain_itWasTriedAgainAllSession)
{
    const QString collection = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    if (!QFileInfo(collection).isFile())
        GTEST_SKIP() << "needs Debian's fonts-noto-cjk";
    Sandbox sandbox;
    const QString folder = Paths::userFontsFolder() + QStringLiteral("/Collections");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Far more than any machine reads in the writer's time here: some 20,000 faces.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(QFile::link(collection, folder + QStringLiteral("/cjk-%1.ttc").arg(i)));
    FakeScheduler scheduler;
    const WatchedOn watched(scheduler);
    FontCacheQueue::setTimeLimit(std::chrono::seconds(2));
    const QByteArray name = QFile::encodeName(folder);
    const quint64 runs = FontCacheQueue::endedRuns();

    FontCacheQueue::add({ { name, FontCacheWriter::Mode::current } });
    ASSERT_TRUE(FontCacheQueue::waitUntilIdle(std::chrono::milliseconds(kEventuallyMs)));
    ASSERT_EQ(FontCacheQueue::endedRuns(), runs + 1);
    EXPECT_TRUE(FontCacheQueue::isDeferred(name));
    // Neither a try again later nor a new request runs it again.
    QCoreApplication::processEvents();
    scheduler.advance(FontCacheQueue::kMaxRetryDelay * 2);
    FontCacheQueue::add({ { name, FontCacheWriter::Mode::folder } });
    EXPECT_TRUE(FontCacheQueue::waitUntilIdle(std::chrono::milliseconds(kEventuallyMs)));
    EXPECT_EQ(FontCacheQueue::endedRuns(), runs + 1);
}

// fontconfig maps the fonts it reads, and a writer that met one cut short under it (a copy over it) took a
// SIGBUS and dumped core in the user's home, seen by a desktop's crash reporter as a crash of the program;
// its folder kept its old cache for other programs. It ends quietly with no core, and its folder is written
// again once it settled. Seen with the fault sent to a writer that waits on a held cache.
TEST(FontCaches, mendedAWriterThatMeetsAFaultEndsQuietlyAndItsFolderIsWrittenOnceSettled_itDumpedCore)
{
    Sandbox sandbox;
    const QString face = CacheWriters::settledUserFace(QStringLiteral("plain-regular.ttf"));
    ASSERT_FALSE(face.isEmpty());
    ASSERT_TRUE(rewriteInPlace(face, fontBytes(QStringLiteral("plain-bold.ttf"))));
    CacheWriters::HeldCache held(cacheFileOf(sandbox, QFileInfo(face).path()));
    ASSERT_TRUE(held.held());
    FakeScheduler scheduler;
    const WatchedOn watched(scheduler);

    FontConfig::reinitialize();
    std::optional<qint64> writer;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (writer = CacheWriters::writerOf(::getpid())).has_value(); }, kEventuallyMs));
    // It dumps no core, from before it reads a thing.
    const QRegularExpression noCore(QStringLiteral("Max core file size\\s+0\\s+0"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QString::fromLatin1(bytesOf(QStringLiteral("/proc/%1/limits").arg(*writer))).contains(noCore); },
        kEventuallyMs));
    ASSERT_EQ(::kill(pid_t(*writer), SIGBUS), 0);
    ASSERT_TRUE(FontCacheQueue::waitUntilIdle(std::chrono::milliseconds(kEventuallyMs)));
    held.release();
    EXPECT_EQ(listedAs(face), "GlyphoraFixture-Bold");
    EXPECT_EQ(otherProgramSees(face), "GlyphoraFixture-Regular");

    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
    advanceAndWrite(scheduler, FontCacheQueue::kSettleTime);
    EXPECT_EQ(otherProgramSees(face), "GlyphoraFixture-Bold");
}
