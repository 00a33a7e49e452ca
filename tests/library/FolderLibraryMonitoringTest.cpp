// The whole road of a font file dropped into a watched folder, on the real event loop and file system.
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "platform/ProcessFontRegistry.h"
#include "platform/UserFontRegistry.h"

#include "Eventually.h"
#include "FontListing.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTest>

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
