#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/ProcessFontRegistry.h"
#include "platform/UserFontRegistry.h"
#include "platform/WorkPools.h"

#include "FifoReads.h"
#include "MappedFiles.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

bool lists(const QString& postScriptName)
{
    const QList<FontDescriptor> faces = FontSystem::availableDescriptors(true);
    return std::any_of(
        faces.begin(), faces.end(), [&](const FontDescriptor& face) { return face.postScriptName == postScriptName; });
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray fixtureBytes(const QString& name)
{
    QFile file(Sandbox::fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// fontconfig opens every file of its folders, and opening a FIFO waits for a writer: one in the user's
// font folder held every configuration build (and fc-list) for ever.
TEST(FontConfig, mendedFifoInTheUserFontFoldersIsLeftOutUnopenedAndNamed)
{
    Sandbox sandbox;
    const QString fonts = Paths::userFontsFolder();
    const QString legacy = Paths::legacyUserFontsFolder() + QStringLiteral("/deep");
    QDir().mkpath(fonts + QStringLiteral("/Famille"));
    QDir().mkpath(legacy);
    // Beside a FIFO, a font is left out with its folder; in a subfolder, it is listed.
    QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-regular.ttf")), fonts + QStringLiteral("/Famille/plain-regular.ttf"));
    QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/mono.ttf"));
    const QStringList fifos { fonts + QStringLiteral("/x.ttf"), legacy + QStringLiteral("/y.otf") };
    for (const QString& fifo : fifos)
        ASSERT_TRUE(makeFifo(fifo));
    // A link to one, as our activation links are links.
    ASSERT_TRUE(QFile::link(fifos.at(0), fonts + QStringLiteral("/z.ttf")));

    for (const QString& fifo : fifos)
        EXPECT_TRUE(endsWithoutWaiting(fifo, [] { FontConfig::reinitialize(); }));
    EXPECT_EQ(FontConfig::nonRegularFiles(),
        (QStringList { legacy + QStringLiteral("/y.otf"), fifos.at(0), fonts + QStringLiteral("/z.ttf") }));
    EXPECT_TRUE(endsWithoutWaiting(fifos.at(0), [] { FontConfig::refreshFolder(Paths::userFontsFolder()); }));
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixture-Regular")));
    EXPECT_FALSE(lists(QStringLiteral("GlyphoraFixed-Regular")));

    // Gone again: nothing to name.
    for (const QString& path : fifos + QStringList { fonts + QStringLiteral("/z.ttf") })
        QFile::remove(path);
    FontConfig::reinitialize();
    EXPECT_TRUE(FontConfig::nonRegularFiles().isEmpty());
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixture-Regular")));
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixed-Regular")));
}

// A FIFO in a folder the user's own configuration adds (outside the user font folders) held the first
// configuration build, and so the start, for ever; one in a subfolder, or behind an activation link,
// left out the fonts directly in the user's font folder with it. Every folder fontconfig reads is now
// looked at before it reads it, and exactly the folders holding such a file are left out.
TEST(FontConfig, mendedFifosAnywhereFontconfigReadsAreFoundFirstAndOnlyTheirFoldersLeftOut)
{
    Sandbox sandbox;
    const QString fonts = Paths::userFontsFolder();
    const QString configured = sandbox.path(QStringLiteral("Polices"));
    const QString elsewhere = sandbox.path(QStringLiteral("Ailleurs"));
    const QString linked = fonts + QStringLiteral("/Glyphora/ab");
    for (const QString& folder :
        { fonts + QStringLiteral("/Sous"), configured + QStringLiteral("/Famille"), elsewhere, linked })
        ASSERT_TRUE(QDir().mkpath(folder));
    sandbox.setFontFolders({ configured });
    QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/mono.ttf"));
    QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), fonts + QStringLiteral("/Sous/plain-bold.ttf"));
    QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")),
        configured + QStringLiteral("/Famille/plain-regular.ttf"));
    QFile::copy(Sandbox::fixture(QStringLiteral("plain-italic.ttf")), configured + QStringLiteral("/plain-italic.ttf"));
    const QStringList fifos { configured + QStringLiteral("/x.ttf"), fonts + QStringLiteral("/Sous/y.otf"),
        elsewhere + QStringLiteral("/z.ttf") };
    for (const QString& fifo : fifos)
        ASSERT_TRUE(makeFifo(fifo));
    // An activation link whose font file became a FIFO.
    ASSERT_TRUE(QFile::link(fifos.at(2), linked + QStringLiteral("/0123-z.ttf")));

    EXPECT_TRUE(endsWithoutWaiting(fifos, [] { FontConfig::reinitialize(); }));
    QStringList leftOut { linked, fonts + QStringLiteral("/Sous"), configured };
    leftOut.sort();
    EXPECT_EQ(FontConfig::leftOutFolders(), leftOut);
    QStringList found { configured + QStringLiteral("/x.ttf"), fonts + QStringLiteral("/Sous/y.otf"),
        linked + QStringLiteral("/0123-z.ttf") };
    found.sort();
    EXPECT_EQ(FontConfig::nonRegularFiles(), found);
    bool listedDirectly = false;
    bool listedBelow = false;
    bool listedBeside = true;
    bool listedBesideSub = true;
    EXPECT_TRUE(endsWithoutWaiting(fifos, [&] {
        listedDirectly = lists(QStringLiteral("GlyphoraFixed-Regular"));
        listedBelow = lists(QStringLiteral("GlyphoraFixture-Regular"));
        listedBeside = lists(QStringLiteral("GlyphoraFixture-Italic"));
        listedBesideSub = lists(QStringLiteral("GlyphoraFixture-Bold"));
    }));
    EXPECT_TRUE(listedDirectly) << "the fonts directly in the user's folder stay";
    EXPECT_TRUE(listedBelow) << "the subfolders of a configured folder left out stay";
    EXPECT_FALSE(listedBeside);
    EXPECT_FALSE(listedBesideSub);
}

// A folder left out for a FIFO stayed out for the whole session once the FIFO was gone: fontconfig only
// looks at the folders it reads. It is looked at again at the next listing, as soon as it changed; while
// the FIFO stays, fonts added beside it stay out.
TEST(FontConfig, mendedAFolderLeftOutForAFifoComesBackOnceTheFifoGoes)
{
    Sandbox sandbox;
    const QString fonts = Paths::userFontsFolder();
    ASSERT_TRUE(QDir().mkpath(fonts));
    QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/mono.ttf"));
    const QString fifo = fonts + QStringLiteral("/x.ttf");
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(endsWithoutWaiting(fifo, [] { FontConfig::reinitialize(); }));
    ASSERT_FALSE(lists(QStringLiteral("GlyphoraFixed-Regular")));

    QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), fonts + QStringLiteral("/plain-bold.ttf"));
    EXPECT_FALSE(lists(QStringLiteral("GlyphoraFixture-Bold")));
    EXPECT_EQ(FontConfig::leftOutFolders(), QStringList { fonts });

    ASSERT_TRUE(QFile::remove(fifo));
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixed-Regular")));
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixture-Bold")));
    EXPECT_TRUE(FontConfig::leftOutFolders().isEmpty());
    EXPECT_TRUE(FontConfig::nonRegularFiles().isEmpty());
}

// A fontconfig call that never returns (a FIFO in a folder that cannot be rejected) held the quit for
// ever: closing fontconfig waited for its lock without limit, and so did the teardown after it.
TEST(FontConfigDeathTest, mendedQuitEndsWithinTwoSecondsWhileAFontconfigCallNeverReturns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Killed instead of hanging when the quit waits.
            ::alarm(20);
            Sandbox sandbox;
            const QString folder = sandbox.path(QStringLiteral("Polices"));
            QDir().mkpath(folder);
            sandbox.setFontFolders({ folder });
            auto registry = std::make_unique<ProcessFontRegistry>();
            // A call that never returns, as fontconfig reading a device it cannot reject would: it holds
            // the lock for good. A FIFO no longer does, as folders holding one are left out beforehand.
            std::atomic<bool> holding = false;
            std::thread([&holding] {
                std::lock_guard guard(FontConfig::mutex());
                holding = true;
                for (;;)
                    std::this_thread::sleep_for(std::chrono::hours(1));
            }).detach();
            while (!holding)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QElapsedTimer quitting;
            quitting.start();
            WorkPools::stopForQuit();
            registry.reset();
            ::_exit(quitting.elapsed() < 2000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Qt draws the window's own texts from fontconfig's current configuration and maps the files it opens: a
// user's font rewritten in place by a smaller file crashed the program at the next text laid out. The
// configuration Qt reads holds the system's folders only; the program's own still lists every file.
TEST(FontConfig, mendedQtReadsOnlyTheSystemsFoldersWhileTheProgramListsEveryFile)
{
    Sandbox sandbox;
    const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("plain-regular.ttf") });
    const QString watched = sandbox.copyFixtures(QStringLiteral("watched"), { QStringLiteral("mono.ttf") });
    const QString documents = sandbox.copyFixtures(QStringLiteral("home/Documents"), { QStringLiteral("color.ttf") });
    const QString userFonts = Paths::userFontsFolder();
    const QString links = Paths::activationLinkFolder() + QStringLiteral("/ab");
    for (const QString& folder : { userFonts, links, Paths::legacyUserFontsFolder() })
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), userFonts + QStringLiteral("/bold.ttf")));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-italic.ttf")),
        Paths::legacyUserFontsFolder() + QStringLiteral("/italic.ttf")));
    ASSERT_TRUE(QFile::link(watched + QStringLiteral("/mono.ttf"), links + QStringLiteral("/mono.ttf")));
    // Links from a system folder into the user's home: a file, and a folder.
    ASSERT_TRUE(QFile::link(documents + QStringLiteral("/color.ttf"), system + QStringLiteral("/linked.ttf")));
    ASSERT_TRUE(QFile::link(documents, system + QStringLiteral("/linked-folder")));
    sandbox.setFontFolders({ system });

    const struct {
        QString file;
        bool listedByTheProgram;
        bool readByQt;
    } cases[] = {
        { system + QStringLiteral("/plain-regular.ttf"), true, true },
        { system + QStringLiteral("/linked.ttf"), true, false },
        { system + QStringLiteral("/linked-folder/color.ttf"), true, false },
        { userFonts + QStringLiteral("/bold.ttf"), true, false },
        { Paths::legacyUserFontsFolder() + QStringLiteral("/italic.ttf"), true, false },
        { links + QStringLiteral("/mono.ttf"), true, false },
    };
    std::lock_guard guard(FontConfig::mutex());
    FcConfig* qt = FontConfig::interfaceConfiguration();
    ASSERT_NE(qt, nullptr);
    EXPECT_EQ(FcConfigGetCurrent(), qt);
    const auto filesOf = [](FcConfig* config) {
        QStringList files;
        FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.append(QFile::decodeName(reinterpret_cast<const char*>(file)));
        }
        return files;
    };
    const QStringList programs = filesOf(FontConfig::upToDate());
    const QStringList qts = filesOf(qt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(programs.contains(c.file), c.listedByTheProgram);
        EXPECT_EQ(qts.contains(c.file), c.readByQt);
    }
    for (const QString& folder : FontConfig::takePaths(FcConfigGetFontDirs(qt)))
        EXPECT_FALSE(folder.startsWith(sandbox.home())) << folder.toStdString();
}

// fontconfig read the user's folders in this process whenever their caches were missing or stale (a font
// added, every activation), and FreeType maps each file it reads: one cut short meanwhile killed the
// process. Their faces are listed all the same, and not one of their files is mapped: at the first build,
// after activations, and after a rewrite with a new font beside it.
TEST(FontConfig, mendedTheUsersFontsAreListedWithoutOneOfThemBeingMapped)
{
    Sandbox sandbox;
    const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("plain-regular.ttf") });
    const QString watched = sandbox.copyFixtures(QStringLiteral("watched"), { QStringLiteral("mono.ttf") });
    const QString documents = sandbox.copyFixtures(QStringLiteral("home/Documents"), { QStringLiteral("color.ttf") });
    const QString userFonts = Paths::userFontsFolder();
    const QString legacy = Paths::legacyUserFontsFolder();
    ASSERT_TRUE(QDir().mkpath(userFonts + QStringLiteral("/Famille")) && QDir().mkpath(legacy));
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-bold.ttf")), userFonts + QStringLiteral("/Famille/bold.ttf")));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("collection.ttc")), legacy + QStringLiteral("/pair.ttc")));

    const MappedFiles::Recording mapped;
    sandbox.setFontFolders({ system });
    UserFontRegistry registry;
    ASSERT_TRUE(QCoro::waitFor(
        registry.registerFiles({ documents + QStringLiteral("/color.ttf"), watched + QStringLiteral("/mono.ttf") }))
                    .isEmpty());
    const struct {
        const char* kind;
        QString postScriptName;
    } cases[] = {
        { "the user's fonts folder", QStringLiteral("GlyphoraFixture-Bold") },
        { "the legacy fonts folder", QStringLiteral("GlyphoraPair-Bold") },
        { "an activation link", QStringLiteral("GlyphoraColour-Regular") },
        { "a watched folder's link", QStringLiteral("GlyphoraFixed-Regular") },
        { "a system folder", QStringLiteral("GlyphoraFixture-Regular") },
    };
    const QStringList theUsers { sandbox.home(), watched };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(lists(c.postScriptName));
    }
    EXPECT_EQ(mapped.inside(theUsers).join(QLatin1Char('\n')).toStdString(), "");

    // Rewritten in place, and a new font beside it: the folder is read again.
    ASSERT_TRUE(
        writeFile(userFonts + QStringLiteral("/Famille/bold.ttf"), fixtureBytes(QStringLiteral("plain-bold.ttf"))));
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("measure-sans.ttf")), userFonts + QStringLiteral("/Famille/new.ttf")));
    EXPECT_TRUE(lists(QStringLiteral("ProbeGamma-Regular")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(lists(c.postScriptName));
    }
    EXPECT_EQ(mapped.inside(theUsers).join(QLatin1Char('\n')).toStdString(), "");
}

// A font cut short by another program while fontconfig read it in this process killed the process with
// SIGBUS. Such a file is never mapped here: one cut short as it is read (by fontconfig, in a process of its
// own), or before, empty or that is no font, is left out alone, whether caches can be written or our own
// reads take the folder's faces; once it reads again, it is listed again.
TEST(FontConfigDeathTest, mendedAFontCutShortWhileItsFolderIsReadFailsAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool cachesWritable : { true, false }) {
        SCOPED_TRACE(cachesWritable ? "caches written" : "no cache can be written");
        EXPECT_EXIT(
            {
                ::alarm(60);
                Sandbox sandbox;
                const QString fonts = Paths::userFontsFolder();
                QDir().mkpath(fonts);
                const QByteArray italic = fixtureBytes(QStringLiteral("plain-italic.ttf"));
                bool made = QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")),
                                fonts + QStringLiteral("/good.ttf"))
                    && QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")),
                        fonts + QStringLiteral("/cut-when-read.ttf"))
                    && writeFile(fonts + QStringLiteral("/cut.ttf"), italic.left(300))
                    && writeFile(fonts + QStringLiteral("/empty.ttf"), {})
                    && writeFile(fonts + QStringLiteral("/text.ttf"), "pas une police");
                // A file where fontconfig's cache folder should be.
                const QString caches = sandbox.path(QStringLiteral("fontconfig-cache"));
                if (!cachesWritable)
                    made = made && QDir(caches).removeRecursively() && writeFile(caches, "x");
                const MappedFiles::Recording mapped(fonts + QStringLiteral("/cut-when-read.ttf"));
                FontConfig::reinitialize();
                // Cut short as it was read, wherever that was.
                const bool alone = lists(QStringLiteral("GlyphoraFixture-Regular"))
                    && !lists(QStringLiteral("GlyphoraFixture-Bold"))
                    && !lists(QStringLiteral("GlyphoraFixture-Italic"));
                // Whole again, put in place as a copy is.
                const QString whole = sandbox.path(QStringLiteral("tmp/cut.ttf"));
                const bool back = writeFile(whole, italic)
                    && ::rename(QFile::encodeName(whole).constData(),
                           QFile::encodeName(fonts + QStringLiteral("/cut.ttf")).constData())
                        == 0
                    && lists(QStringLiteral("GlyphoraFixture-Italic"));
                std::fprintf(stderr, "made %d alone %d back %d\n", made, alone, back);
                ::_exit(made && alone && back ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
