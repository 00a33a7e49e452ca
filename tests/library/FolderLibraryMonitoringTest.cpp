// The whole road of a font file dropped into a watched folder, on the real event loop and file system.
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/ProcessFontRegistry.h"
#include "platform/UserFontRegistry.h"

#include "Eventually.h"
#include "FontFilePatch.h"
#include "FontListing.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

TEST(FolderLibraryMonitoring, droppedFileIsRegisteredAndActivatedWithoutAManualRescan)
{
    Sandbox sandbox;
    const QString folder = FolderLibrary::normalizedPath(
        sandbox.copyFixtures(QStringLiteral("Watched"), { QStringLiteral("plain-regular.ttf") }));
    const QString manual
        = FolderLibrary::normalizedPath(sandbox.copyFixtures(QStringLiteral("Manual"), { QStringLiteral("mono.ttf") }));
    UserFontRegistry userRegistry;
    ProcessFontRegistry processRegistry;
    ActivationManager activation(userRegistry);
    FolderLibrary library(activation, processRegistry);

    ASSERT_TRUE(QCoro::waitFor(library.add(folder)).ok());
    ASSERT_TRUE(QCoro::waitFor(library.add(manual)).ok());
    QCoro::waitFor(library.setAutoActivate(library.folders().first().id, true));
    ASSERT_TRUE(library.isMonitoring());

    const QString bold = folder + QStringLiteral("/Sub/plain-bold.ttf");
    const QString italic = manual + QStringLiteral("/plain-italic.ttf");
    QDir().mkpath(folder + QStringLiteral("/Sub"));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), bold));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-italic.ttf")), italic));

    // One second of event latency and the 1.5 s debounce, with room to spare.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return library.previewRegistered().contains(bold) && library.previewRegistered().contains(italic)
                && !library.isScanning();
        },
        kEventuallyMs));
    EXPECT_TRUE(processRegistry.files().contains(bold));
    EXPECT_TRUE(FontListing::inProcessFiles().contains(italic));
    EXPECT_TRUE(activation.activePaths().contains(bold));
    EXPECT_FALSE(activation.activePaths().contains(italic));
    const QStringList listed = FontListing::fcList(QStringLiteral("%{family}:%{style}"));
    EXPECT_TRUE(listed.contains(QStringLiteral("Glyphora Fixture:Bold")));
    EXPECT_FALSE(listed.contains(QStringLiteral("Glyphora Fixture:Italic")));

    QCoro::waitFor(
        activation.deactivate(QStringList(activation.activePaths().begin(), activation.activePaths().end())));
}

// An active font rewritten in place in a watched folder, nothing else in the folder changing: the watch
// followed listings alone, so its link was never made anew and other programs listed the old version
// until the next start. Now fc-list shows the new version within seconds, with no rescan asked for.
TEST(FolderLibraryMonitoring, mendedActiveFontRewrittenInPlaceReachesOtherProgramsOnItsOwn)
{
    Sandbox sandbox;
    const QString folder = FolderLibrary::normalizedPath(
        sandbox.copyFixtures(QStringLiteral("Watched"), { QStringLiteral("plain-regular.ttf") }));
    const QString file = folder + QStringLiteral("/plain-regular.ttf");
    UserFontRegistry userRegistry;
    ProcessFontRegistry processRegistry;
    ActivationManager activation(userRegistry);
    FolderLibrary library(activation, processRegistry);
    ASSERT_TRUE(QCoro::waitFor(library.add(folder)).ok());
    QCoro::waitFor(library.setAutoActivate(library.folders().first().id, true));
    ASSERT_TRUE(activation.activePaths().contains(file));
    const QString version = QStringLiteral("GlyphoraFixture-Regular:%1");
    ASSERT_TRUE(FontListing::fcList(QStringLiteral("%{postscriptname}:%{fontversion}")).contains(version.arg(65536)));

    // The link dated a second back, as if made a second before the change: file times tick coarsely.
    const QString link = UserFontRegistry::linkPath(file);
    struct stat linkInfo { };
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &linkInfo), 0);
    const timespec back[2] = { { linkInfo.st_mtim.tv_sec - 1, 0 }, { linkInfo.st_mtim.tv_sec - 1, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), back, AT_SYMLINK_NOFOLLOW), 0);
    QFile newer(Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf"));
    ASSERT_TRUE(newer.open(QIODevice::ReadOnly));
    const QByteArray bytes = newer.readAll();
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // fontconfig shows the head table's revision, which the name table's version does not change.
    ASSERT_TRUE(patchSfntTable(file, "head", 4, u16BE(2) + u16BE(0)));

    // One second of event latency and the 1.5 s debounce, with room to spare.
    const auto renewed = [&] {
        struct stat now { };
        return ::lstat(QFile::encodeName(link).constData(), &now) == 0 && now.st_ino != linkInfo.st_ino
            && !library.isScanning();
    };
    ASSERT_TRUE(QTest::qWaitFor(renewed, kEventuallyMs));
    const QStringList listed = FontListing::fcList(QStringLiteral("%{postscriptname}:%{fontversion}"));
    EXPECT_TRUE(listed.contains(version.arg(131072))) << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(listed.contains(version.arg(65536)));

    QCoro::waitFor(activation.deactivate({ file }));
}
