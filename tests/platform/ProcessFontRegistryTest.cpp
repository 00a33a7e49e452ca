/*
 * Tests ProcessFontRegistry, which adds font files to fontconfig's application font set for this
 * process alone. Registering a batch answers a list of per-file errors with French messages, keeps
 * the readable files in the order given, and makes one pattern per member of a collection. The
 * tests check that FontConfig::reinitialize brings every registered file back once, that
 * unregistering or destroying a registry drops its own files while another registry's stay, and
 * that the files themselves stay on disk.
 */
#include "platform/ProcessFontRegistry.h"

#include "platform/FontConfig.h"

#include "FontListing.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace {

// Counts the patterns in fontconfig's application set whose file is exactly path, holding
// FontConfig's mutex for the whole walk since the set belongs to the configuration upToDate
// answers.
int applicationPatternsFor(const QString& path)
{
    std::lock_guard guard(FontConfig::mutex());
    FcFontSet* set = FcConfigGetFonts(FontConfig::upToDate(), FcSetApplication);
    int count = 0;
    // The set may be null; the loop then counts zero.
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        // FC_FILE is decoded as UTF-8 and compared to the exact path, so a path spelled
        // differently, such as an uncleaned one, would not be counted.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch
            && QString::fromUtf8(reinterpret_cast<const char*>(file)) == path)
            ++count;
    }
    return count;
}

} // namespace

TEST(ProcessFontRegistry, filesAreSeenInThisProcessOnlyAndSurviveRebuilds)
{
    Sandbox sandbox;
    // The folder name holds a ç, so the paths go through UTF-8 on their way into fontconfig and
    // back through applicationPatternsFor.
    const QString folder = sandbox.copyFixtures(
        QStringLiteral("Aperçus"), { QStringLiteral("plain-regular.ttf"), QStringLiteral("collection.ttc") });
    const QString regular = folder + QStringLiteral("/plain-regular.ttf");
    const QString pair = folder + QStringLiteral("/collection.ttc");
    const QString missing = folder + QStringLiteral("/absent.otf");
    // A file with a font extension but text content, to draw the unreadable-font error rather than
    // the missing-file one.
    const QString text = folder + QStringLiteral("/notes.otf");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a font");
    }

    auto registry = std::make_unique<ProcessFontRegistry>();
    // Good and bad files are mixed in one batch: errors come back in the batch's order, and the
    // bad files do not keep the others from registering.
    const QList<FontRegistry::Error> errors = QCoro::waitFor(registry->registerFiles({ regular, missing, pair, text }));
    const QList<FontRegistry::Error> expected {
        { missing, QStringLiteral("Le fichier « absent.otf » est introuvable.") },
        { text, QStringLiteral("Le fichier « notes.otf » n'est pas une police lisible.") },
    };
    EXPECT_EQ(errors, expected);
    // files lists only what registered, in the order given.
    EXPECT_EQ(registry->files(), (QStringList { regular, pair }));

    EXPECT_TRUE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_TRUE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Pair")));
    // fc-list runs as another process and does not see the family, so registration stayed within
    // this one.
    EXPECT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));
    // One pattern per member of a file.
    EXPECT_EQ(applicationPatternsFor(regular), 1);
    EXPECT_EQ(applicationPatternsFor(pair), 2);

    // After the rebuild the counts stay at 1 and 2: the registered files are back in the new
    // configuration, once each.
    FontConfig::reinitialize();
    EXPECT_EQ(applicationPatternsFor(regular), 1);
    EXPECT_EQ(applicationPatternsFor(pair), 2);

    // Unregistering one file removes its family from the process but leaves the collection's
    // family, and the file stays on disk.
    EXPECT_TRUE(QCoro::waitFor(registry->unregisterFiles({ regular })).isEmpty());
    EXPECT_FALSE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_TRUE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Pair")));
    EXPECT_TRUE(QFile::exists(regular));

    // Destroying the registry removes the files it still held.
    registry.reset();
    EXPECT_FALSE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Pair")));
}

TEST(ProcessFontRegistry, twoRegistriesKeepEachOthersFiles)
{
    Sandbox sandbox;
    const QString folder
        = sandbox.copyFixtures(QStringLiteral("Deux"), { QStringLiteral("mono.ttf"), QStringLiteral("color.ttf") });
    ProcessFontRegistry first;
    // Held by pointer so it can be destroyed while first lives on.
    auto second = std::make_unique<ProcessFontRegistry>();
    ASSERT_TRUE(QCoro::waitFor(first.registerFiles({ folder + QStringLiteral("/mono.ttf") })).isEmpty());
    ASSERT_TRUE(QCoro::waitFor(second->registerFiles({ folder + QStringLiteral("/color.ttf") })).isEmpty());
    // Destroying the second registry removes only its colour font; the first registry's mono
    // family stays listed.
    second.reset();
    EXPECT_TRUE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Fixed")));
    EXPECT_FALSE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Colour")));
    EXPECT_TRUE(QCoro::waitFor(first.unregisterFiles({ folder + QStringLiteral("/mono.ttf") })).isEmpty());
}

// A batch is added to the configuration's application set as it stands, instead of filling the set again;
// a rebuilt configuration gets every batch back once.
TEST(ProcessFontRegistry, batchesAreAddedOnceEachAndSurviveRebuilds)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(QStringLiteral("Lots"),
        { QStringLiteral("plain-regular.ttf"), QStringLiteral("mono.ttf"), QStringLiteral("collection.ttc") });
    const QString regular = folder + QStringLiteral("/plain-regular.ttf");
    const QString mono = folder + QStringLiteral("/mono.ttf");
    const QString pair = folder + QStringLiteral("/collection.ttc");
    ProcessFontRegistry registry;
    ASSERT_TRUE(QCoro::waitFor(registry.registerFiles({ regular })).isEmpty());
    // regular comes again in this batch; the counts below stay at 1, so a file already registered
    // is not added a second time.
    ASSERT_TRUE(QCoro::waitFor(registry.registerFiles({ mono, regular })).isEmpty());
    ASSERT_TRUE(QCoro::waitFor(registry.registerFiles({ pair })).isEmpty());
    // Counts are checked before a rebuild and after each of two, so each batch comes back once per
    // configuration rather than piling up across rebuilds.
    for (int rebuilt = 0; rebuilt < 2; ++rebuilt) {
        EXPECT_EQ(applicationPatternsFor(regular), 1);
        EXPECT_EQ(applicationPatternsFor(mono), 1);
        EXPECT_EQ(applicationPatternsFor(pair), 2);
        FontConfig::reinitialize();
    }
    // files keeps the order of first registration and lists regular once despite the repeat.
    EXPECT_EQ(registry.files(), (QStringList { regular, mono, pair }));
}
