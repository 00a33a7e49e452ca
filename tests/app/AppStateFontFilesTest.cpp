#include "app/AppState.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "FifoReads.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

struct FontFilesFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };

    std::unique_ptr<AppState> make()
    {
        AppState::Dependencies dependencies;
        dependencies.scheduler = &scheduler;
        dependencies.settings = &settings;
        return std::make_unique<AppState>(dependencies);
    }
};

const FontFamily* familyNamed(const QList<FontFamily>& families, const QString& name)
{
    const auto found
        = std::find_if(families.begin(), families.end(), [&](const FontFamily& family) { return family.name == name; });
    return found == families.end() ? nullptr : &*found;
}

QStringList faceNames(const QList<FontRecord>& faces)
{
    QStringList names;
    for (const FontRecord& face : faces)
        names.append(face.postScriptName);
    return names;
}

} // namespace

// Two kinds of faces fontconfig lists were missing or wrong in the library: the italic instance of a
// variable font at slnt −12 came out upright (not italic, sorted before its Regular), and a face whose
// PostScript name holds a letter outside ASCII was left out.
TEST(AppStateFontFiles, mendedSlantedInstancesAndNonAsciiNamesAreFacesLikeAnyOther)
{
    FontFilesFixture fixture;
    const QString folder = fixture.sandbox.copyFixtures(QStringLiteral("Polices"),
        { QStringLiteral("plain-regular.ttf"), QStringLiteral("../fonts-extra/variable-slanted-instances.ttf"),
            QStringLiteral("../fonts-extra/ps-name-non-ascii.ttf") });
    fixture.sandbox.setFontFolders({ folder });
    auto state = fixture.make();
    QCoro::waitFor(state->load());

    const FontFamily* slanted = familyNamed(state->families(), QStringLiteral("Glyphora Slanted"));
    ASSERT_TRUE(slanted);
    const QList<FontRecord> faces = slanted->sortedFaces();
    ASSERT_EQ(faceNames(faces),
        (QStringList { QStringLiteral("GlyphoraSlanted-Regular"), QStringLiteral("GlyphoraSlanted-Italic") }));
    EXPECT_FALSE(faces.at(0).isItalic);
    EXPECT_EQ(faces.at(0).slant, 0);
    EXPECT_TRUE(faces.at(1).isItalic);
    EXPECT_NEAR(faces.at(1).slant, 0.4, 1e-9);
    EXPECT_EQ(faces.at(1).symbolicTraits & SymbolicTraits::italic, SymbolicTraits::italic);
    EXPECT_EQ(slanted->representative().postScriptName, QStringLiteral("GlyphoraSlanted-Regular"));

    const FontFamily* eclat = familyNamed(state->families(), QStringLiteral("Éclat Didone"));
    ASSERT_TRUE(eclat);
    EXPECT_EQ(faceNames(eclat->faces), QStringList { QStringLiteral("ÉclatDidone-Regular") });

    // "Italiques seules": the family with its italic instance alone.
    Filters italics;
    italics.onlyItalic = true;
    state->setFilters(italics);
    const QList<FontFamily> visible = state->visibleFamilies();
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible.first().name, QStringLiteral("Glyphora Slanted"));
    EXPECT_EQ(faceNames(visible.first().faces), QStringList { QStringLiteral("GlyphoraSlanted-Italic") });
}

// A FIFO named like a font in the user's font folder held fontconfig, which opens every file it lists,
// and the start with it, for ever. It is left out of fontconfig's reading and named in a notice; the
// other fonts load.
TEST(AppStateFontFiles, mendedFifoInTheUserFontFolderIsNamedAndTheLibraryStillLoads)
{
    FontFilesFixture fixture;
    const QString fonts = Paths::userFontsFolder();
    QDir().mkpath(fonts);
    QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), fonts + QStringLiteral("/plain-regular.ttf"));
    const QString fifo = fonts + QStringLiteral("/x.ttf");
    ASSERT_TRUE(makeFifo(fifo));

    // Before the mend the load never ended: a writer comes and goes after a while, so that the test fails
    // instead.
    std::atomic<bool> loaded { false };
    std::thread releaser([&] {
        for (int waited = 0; !loaded; waited += 50) {
            if (waited > kEventuallyMs)
                releaseFifo(fifo);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    auto state = fixture.make();
    QCoro::waitFor(state->load());
    loaded = true;
    releaser.join();

    EXPECT_TRUE(familyNamed(state->families(), QStringLiteral("Glyphora Fixture")));
    ASSERT_TRUE(state->notice());
    EXPECT_TRUE(state->notice()->isError);
    EXPECT_EQ(state->notice()->text,
        QStringLiteral("« %1 » n'est pas un fichier ordinaire : les polices de son dossier sont lues sans lui.").arg(fifo));
}
