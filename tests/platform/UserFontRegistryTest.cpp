/*
 * Exercises UserFontRegistry, which activates font files by making symbolic links to them under
 * Paths::activationLinkFolder and deactivates them by removing those links. Each test copies
 * fixture fonts into a Sandbox and runs registerFiles or unregisterFiles to completion with
 * QCoro::waitFor. It then checks the returned error list, the links on disk, the families
 * fontconfig and the process see, and the registeredFontsChanged signal. An empty error list means
 * every file succeeded, and each failing file gets its own entry. The last test runs in a child
 * process, so stopping the work pools for quit does not reach the other tests.
 */
#include "platform/UserFontRegistry.h"

#include "platform/Paths.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/WorkPools.h"

#include "FontListing.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison against real content then
    // fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, so a file can be written where a link's subfolder does not
    // exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(UserFontRegistry, registeredFileIsSeenByOtherProgramsUntilUnregistered)
{
    Sandbox sandbox;
    const QString file = sandbox.copyFixtures(QStringLiteral("Mes polices"), { QStringLiteral("plain-regular.ttf") })
        + QStringLiteral("/plain-regular.ttf");
    const QByteArray original = contentOf(file);
    UserFontRegistry registry;
    QSignalSpy changed(&RegisteredFontsNotifier::instance(), &RegisteredFontsNotifier::registeredFontsChanged);
    // Precondition: the fixture family must not be visible before registration, or the checks
    // below would prove nothing.
    ASSERT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));

    EXPECT_TRUE(QCoro::waitFor(registry.registerFiles({ file })).isEmpty());
    const QString link = UserFontRegistry::linkPath(file);
    const QFileInfo linkInfo(link);
    EXPECT_TRUE(linkInfo.isSymLink());
    // Each link sits in a subfolder named after the first two characters of the link's own name.
    EXPECT_EQ(linkInfo.dir().dirName(), linkInfo.fileName().left(2));
    EXPECT_EQ(QDir::cleanPath(linkInfo.dir().absolutePath() + QStringLiteral("/..")),
        QDir::cleanPath(Paths::activationLinkFolder()));
    EXPECT_TRUE(linkInfo.fileName().endsWith(QStringLiteral("-plain-regular.ttf")));
    EXPECT_EQ(UserFontRegistry::targetOf(link), file);
    // Registration must reach both fontconfig's listing and the fonts this process sees.
    EXPECT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_TRUE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_EQ(changed.count(), 1);

    // A second registration changes nothing and announces nothing.
    EXPECT_TRUE(QCoro::waitFor(registry.registerFiles({ file })).isEmpty());
    // The subfolder still holds exactly one entry, counting system entries, so no second link was
    // made.
    EXPECT_EQ(linkInfo.dir().entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(QCoro::waitFor(registry.unregisterFiles({ file })).isEmpty());
    // exists() follows the link, so isSymLink() is also checked to catch a dangling link left
    // behind.
    EXPECT_FALSE(QFileInfo(link).exists() || QFileInfo(link).isSymLink());
    // Unregistering removes only the link and leaves the font file's bytes as they were.
    EXPECT_EQ(contentOf(file), original);
    EXPECT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_FALSE(FontListing::inProcessFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_EQ(changed.count(), 2);
}

TEST(UserFontRegistry, refusesMissingAndUnreadableFilesOneByOne)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(QStringLiteral("Batch"), { QStringLiteral("plain-bold.ttf") });
    const QString good = folder + QStringLiteral("/plain-bold.ttf");
    const QString missing = folder + QStringLiteral("/absent.ttf");
    const QString text = folder + QStringLiteral("/notes.ttf");
    const QString directory = folder + QStringLiteral("/x.otf");
    writeFile(text, "not a font");
    QDir().mkpath(directory);

    // The errors come back in input order and name only the failing files. The missing file gets
    // its own message, and a text file or a folder are both "not a readable font".
    const QList<FontRegistry::Error> errors
        = QCoro::waitFor(UserFontRegistry().registerFiles({ missing, good, text, directory }));
    const QList<FontRegistry::Error> expected {
        { missing, QStringLiteral("Le fichier « absent.ttf » est introuvable.") },
        { text, QStringLiteral("Le fichier « notes.ttf » n'est pas une police lisible.") },
        { directory, QStringLiteral("Le fichier « x.otf » n'est pas une police lisible.") },
    };
    EXPECT_EQ(errors, expected);
    // The one good file in the batch is still linked despite the failures around it.
    EXPECT_TRUE(QFileInfo(UserFontRegistry::linkPath(good)).isSymLink());
    EXPECT_FALSE(QFileInfo(UserFontRegistry::linkPath(text)).isSymLink());
}

TEST(UserFontRegistry, unregisterRemovesOnlyOurLinksToThatFile)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(
        QStringLiteral("Safe"), { QStringLiteral("plain-regular.ttf"), QStringLiteral("mono.ttf") });
    const QString file = folder + QStringLiteral("/plain-regular.ttf");
    const QString other = folder + QStringLiteral("/mono.ttf");
    const QString link = UserFontRegistry::linkPath(file);

    // A regular file where the link would be, and a link of the same hash to another file.
    writeFile(link, "someone else's file");
    const QString foreignLink
        = QFileInfo(link).path() + QLatin1Char('/') + QFileInfo(link).fileName().left(17) + QStringLiteral("other.ttf");
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(foreignLink).constData()), 0);

    const QList<FontRegistry::Error> errors = QCoro::waitFor(UserFontRegistry().unregisterFiles({ file }));
    // With no link of its own to that file, the result is a notRegistered error, not an empty
    // list.
    const QList<FontRegistry::Error> expected { { file,
        QStringLiteral("Le fichier « plain-regular.ttf » n'est pas activé."),
        FontRegistry::Error::Kind::notRegistered } };
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(contentOf(link), QByteArray("someone else's file"));
    EXPECT_TRUE(QFileInfo(foreignLink).isSymLink());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(other));

    // Registering over a regular file of that name refuses rather than replacing it.
    const QList<FontRegistry::Error> refused = QCoro::waitFor(UserFontRegistry().registerFiles({ file }));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().description,
        QStringLiteral("Impossible de créer le lien d'activation de « plain-regular.ttf »."));
    EXPECT_EQ(contentOf(link), QByteArray("someone else's file"));
}

// Every deactivation used to leave its link's subfolder behind, empty: 17 of them after one move and
// restore. A subfolder stays while it holds a link, and only then.
TEST(UserFontRegistry, unregisteringRemovesTheLinkFoldersItLeavesEmpty_mendedEmptyFolders)
{
    Sandbox sandbox;
    const QStringList names { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf"),
        QStringLiteral("plain-italic.ttf"), QStringLiteral("mono.ttf"), QStringLiteral("color.ttf") };
    const QString folder = sandbox.copyFixtures(QStringLiteral("Dossier"), names);
    QStringList remaining;
    for (const QString& name : names)
        remaining.append(folder + QLatin1Char('/') + name);
    UserFontRegistry registry;
    ASSERT_TRUE(QCoro::waitFor(registry.registerFiles(remaining)).isEmpty());
    const QDir links(Paths::activationLinkFolder());
    const auto subfolders = [&links] {
        // Hidden folders are listed too, and a set makes the comparison ignore order.
        const QStringList entries = links.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        return QSet<QString>(entries.begin(), entries.end());
    };
    while (!remaining.isEmpty()) {
        const QString file = remaining.takeFirst();
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QCoro::waitFor(registry.unregisterFiles({ file })).isEmpty());
        QSet<QString> expected;
        for (const QString& other : std::as_const(remaining))
            expected.insert(QFileInfo(QFileInfo(UserFontRegistry::linkPath(other)).path()).fileName());
        EXPECT_EQ(subfolders(), expected);
    }
    EXPECT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));
    // The next activation makes its folder again.
    const QString again = folder + QStringLiteral("/mono.ttf");
    ASSERT_TRUE(QCoro::waitFor(registry.registerFiles({ again })).isEmpty());
    EXPECT_TRUE(QFileInfo(UserFontRegistry::linkPath(again)).isSymLink());
    // mono.ttf registers a family of its own, and it must reappear once the link is made again.
    EXPECT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));
    EXPECT_TRUE(QCoro::waitFor(registry.unregisterFiles({ again })).isEmpty());
}

// A quit in the first seconds of a start that linked fonts crashed now and then: a batch went on forcing
// fontconfig to read its folders while the teardown destroyed the configuration. Once the quit has begun,
// a batch still makes its links but calls fontconfig no more: no folder is read, so no cache is written.
TEST(UserFontRegistryDeathTest, mendedABatchCallsFontconfigNoMoreOnceTheQuitHasBegun)
{
    // The threadsafe style re-runs the test binary for the child, which matters when the program
    // has started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process exits with 2 if linking failed and with 1 if a fontconfig cache file
    // appeared. The alarm kills a child that hangs, so the test also fails then.
    EXPECT_EXIT(
        {
            ::alarm(20);
            Sandbox sandbox;
            const QString file
                = sandbox.copyFixtures(QStringLiteral("Mes polices"), { QStringLiteral("plain-regular.ttf") })
                + QStringLiteral("/plain-regular.ttf");
            const QDir caches(sandbox.path(QStringLiteral("fontconfig-cache")));
            const QStringList before = caches.entryList(QDir::Files);
            UserFontRegistry registry;
            WorkPools::stopForQuit();
            const QList<FontRegistry::Error> errors = QCoro::waitFor(registry.registerFiles({ file }));
            if (!errors.isEmpty() || !QFileInfo(UserFontRegistry::linkPath(file)).isSymLink())
                ::_exit(2);
            ::_exit(caches.entryList(QDir::Files) == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
