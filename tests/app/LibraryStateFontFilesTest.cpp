#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "core/FontIndexStore.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"

#include "FifoReads.h"
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QTest>

#include "Eventually.h"

using namespace std::chrono_literals;

using library_test::namesWithFaces;
using library_test::StateFixture;

// Two kinds of faces fontconfig lists were missing or wrong in the library: the italic instance of a
// variable font at slnt −12 came out upright (not italic, sorted before its Regular), and a face whose
// PostScript name holds a letter outside ASCII was left out.
TEST(LibraryStateFontFiles, mendedSlantedInstancesAndNonAsciiNamesAreFacesLikeAnyOther)
{
    StateFixture fixture;
    const QString folder = fixture.sandbox.copyFixtures(QStringLiteral("Polices"),
        { QStringLiteral("plain-regular.ttf"), QStringLiteral("../fonts-extra/variable-slanted-instances.ttf"),
            QStringLiteral("../fonts-extra/ps-name-non-ascii.ttf") });
    fixture.sandbox.setFontFolders({ folder });
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());

    const QList<FontFamily>& families = state->library().families();
    const auto slanted = std::find_if(families.begin(), families.end(),
        [](const FontFamily& family) { return family.name == QStringLiteral("Glyphora Slanted"); });
    ASSERT_NE(slanted, families.end());
    const QList<FontRecord> faces = slanted->sortedFaces();
    EXPECT_EQ(namesWithFaces({ FontFamily { slanted->name, faces } }),
        QStringList { QStringLiteral("Glyphora Slanted: GlyphoraSlanted-Regular, GlyphoraSlanted-Italic") });
    ASSERT_EQ(faces.size(), 2);
    EXPECT_FALSE(faces.at(0).isItalic);
    EXPECT_EQ(faces.at(0).slant, 0);
    EXPECT_TRUE(faces.at(1).isItalic);
    EXPECT_NEAR(faces.at(1).slant, 0.4, 1e-9);
    EXPECT_EQ(faces.at(1).symbolicTraits & SymbolicTraits::italic, SymbolicTraits::italic);
    EXPECT_EQ(slanted->representative().postScriptName, QStringLiteral("GlyphoraSlanted-Regular"));
    EXPECT_TRUE(namesWithFaces(families).contains(QStringLiteral("Éclat Didone: ÉclatDidone-Regular")));

    // "Italiques seules": the family with its italic instance alone.
    Filters italics;
    italics.onlyItalic = true;
    state->browsing().setFilters(italics);
    EXPECT_EQ(namesWithFaces(state->visibleFamilies().families()),
        QStringList { QStringLiteral("Glyphora Slanted: GlyphoraSlanted-Italic") });
}

// A FIFO named like a font in the user's font folder held fontconfig, which opens every file of the
// folders it reads, and the start with it, for ever. Its folder is left out of fontconfig's reading and
// the FIFO named in a notice; the fonts of the subfolders load.
TEST(LibraryStateFontFiles, mendedFifoInTheUserFontFolderIsNamedAndTheLibraryStillLoads)
{
    StateFixture fixture;
    const QString fonts = Paths::userFontsFolder();
    QDir().mkpath(fonts + QStringLiteral("/Famille"));
    QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-regular.ttf")), fonts + QStringLiteral("/Famille/plain-regular.ttf"));
    const QString fifo = fonts + QStringLiteral("/x.ttf");
    ASSERT_TRUE(makeFifo(fifo));

    // As the program starts: its configuration first (before the mend it never ended), then the load.
    ASSERT_TRUE(endsWithoutWaiting(fifo, [] { FontConfig::reinitialize(); }));
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());

    EXPECT_EQ(namesWithFaces(state->library().families()),
        QStringList { QStringLiteral("Glyphora Fixture: GlyphoraFixture-Regular") });
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral(
            "« %1 » n'est pas un fichier ordinaire : son dossier est laissé de côté pour que les polices se chargent.")
            .arg(fifo));
}

// With a FIFO in the user's font folder and an index found damaged, the FIFO's notice replaced the one that
// said where the index and its lists had gone before the window painted it. Both are shown.
TEST(LibraryStateFontFiles, aFifoAndADamagedIndexAreBothSaid)
{
    StateFixture fixture;
    const QString fonts = Paths::userFontsFolder();
    QDir().mkpath(fonts + QStringLiteral("/Famille"));
    QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-regular.ttf")), fonts + QStringLiteral("/Famille/plain-regular.ttf"));
    const QString fifo = fonts + QStringLiteral("/x.ttf");
    ASSERT_TRUE(makeFifo(fifo));
    QFile index(FontIndexStore::defaultURL());
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(QByteArray(8192, '\x17'));
    index.close();

    ASSERT_TRUE(endsWithoutWaiting(fifo, [] { FontConfig::reinitialize(); }));
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());

    ASSERT_TRUE(state->notices().notice());
    const QString text = state->notices().notice()->text;
    EXPECT_TRUE(text.contains(QStringLiteral("L'index était endommagé ou illisible : il a été mis de côté sous « %1")
                                  .arg(FontIndexStore::defaultURL() + QStringLiteral(".damaged-"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("« %1 » n'est pas un fichier ordinaire").arg(fifo))) << text.toStdString();
}

// A FIFO in a folder the user's configuration adds, or in a subfolder of the user's font folder, held
// the start or left out the fonts around it, and the notice named one FIFO; once a FIFO went, its folder
// stayed out for the whole session. The notice names every folder left out, and when the FIFOs go, the
// folders' listing changes bring their fonts back, and the notice says so.
TEST(LibraryStateFontFiles, mendedEveryFolderLeftOutIsNamedAndComesBackOnceItsFifoGoes)
{
    StateFixture fixture;
    const QString fonts = Paths::userFontsFolder();
    const QString configured
        = fixture.sandbox.copyFixtures(QStringLiteral("Polices"), { QStringLiteral("plain-italic.ttf") });
    fixture.sandbox.setFontFolders({ configured });
    ASSERT_TRUE(QDir().mkpath(fonts + QStringLiteral("/Sous")));
    QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/mono.ttf"));
    QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), fonts + QStringLiteral("/Sous/plain-bold.ttf"));
    const QStringList fifos { configured + QStringLiteral("/x.ttf"), fonts + QStringLiteral("/Sous/y.otf") };
    for (const QString& fifo : fifos)
        ASSERT_TRUE(makeFifo(fifo));

    // As the program starts: its configuration first (before the mend it never ended), then the load.
    ASSERT_TRUE(endsWithoutWaiting(fifos, [] { FontConfig::reinitialize(); }));
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    const auto names = [&] { return namesWithFaces(state->library().families()); };
    EXPECT_EQ(names(), QStringList { QStringLiteral("Glyphora Fixed: GlyphoraFixed-Regular") });
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("2 dossiers sont laissés de côté pour que les polices se chargent, car ils contiennent autre "
                       "chose que des fichiers ordinaires : « %1 », « %2 ».")
            .arg(configured, fonts + QStringLiteral("/Sous")));

    for (const QString& fifo : fifos)
        ASSERT_TRUE(QFile::remove(fifo));
    const QStringList all { QStringLiteral("Glyphora Fixed: GlyphoraFixed-Regular"),
        QStringLiteral("Glyphora Fixture: GlyphoraFixture-Italic, GlyphoraFixture-Bold") };
    // Each folder comes back with its own listing change, so the faces may come in two re-syncs.
    const bool back = QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(500ms);
            return names() == all;
        },
        kEventuallyMs);
    EXPECT_TRUE(back) << names().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(state->notices().notice());
    EXPECT_FALSE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("2 dossiers laissés de côté sont de nouveau lus : « %1 », « %2 ».")
            .arg(configured, fonts + QStringLiteral("/Sous")));
}
