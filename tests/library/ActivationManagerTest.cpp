#include "library/ActivationManager.h"

#include "library/GlyphoraJson.h"
#include "platform/UserFontRegistry.h"

#include "FakeFontRegistry.h"
#include "FontListing.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

namespace {

QByteArray savedBytes()
{
    QFile file(ActivationManager::stateFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray jsonOf(const QStringList& paths)
{
    return GlyphoraJson::encode(QJsonArray::fromStringList(paths));
}

QSet<QString> setOf(const QStringList& paths)
{
    return QSet<QString>(paths.begin(), paths.end());
}

} // namespace

TEST(ActivationManager, activatedFileIsListedByFontconfigAndSavedUntilDeactivated)
{
    Sandbox sandbox;
    const QString file = sandbox.copyFixtures(QStringLiteral("Polices/Fixture"), { QStringLiteral("plain-italic.ttf") })
        + QStringLiteral("/plain-italic.ttf");
    UserFontRegistry registry;
    ActivationManager manager(registry);

    EXPECT_TRUE(QCoro::waitFor(manager.activate({ file })));
    EXPECT_EQ(manager.activePaths(), setOf({ file }));
    EXPECT_FALSE(manager.lastError());
    EXPECT_TRUE(
        FontListing::fcList(QStringLiteral("%{family}:%{style}")).contains(QStringLiteral("Glyphora Fixture:Italic")));
    QString escaped = file;
    escaped.replace(QLatin1Char('/'), QStringLiteral("\\/"));
    EXPECT_EQ(savedBytes(), QByteArray("[\n  \"") + escaped.toUtf8() + QByteArray("\"\n]"));

    EXPECT_TRUE(QCoro::waitFor(manager.deactivate({ file })));
    EXPECT_TRUE(manager.activePaths().isEmpty());
    EXPECT_EQ(savedBytes(), QByteArray("[]"));
    EXPECT_FALSE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_TRUE(QFile::exists(file));
}

TEST(ActivationManager, missingFileAnswersFalseAndStaysInTheSet)
{
    Sandbox sandbox;
    const QString missing = sandbox.path(QStringLiteral("gone.otf"));
    UserFontRegistry registry;
    ActivationManager manager(registry);

    EXPECT_FALSE(QCoro::waitFor(manager.activate({ missing })));
    ASSERT_TRUE(manager.lastError());
    EXPECT_EQ(*manager.lastError(), QStringLiteral("Le fichier « gone.otf » est introuvable. (1 fichiers)"));
    EXPECT_EQ(manager.activePaths(), setOf({ missing }));
    EXPECT_EQ(savedBytes(), jsonOf({ missing }));
}

TEST(ActivationManager, reapplyOnLaunchDropsGoneFilesAndRegistersTheRest)
{
    Sandbox sandbox;
    const QString kept
        = sandbox.copyFixtures(QStringLiteral("Kept"), { QStringLiteral("mono.ttf") }) + QStringLiteral("/mono.ttf");
    const QString gone = sandbox.path(QStringLiteral("Kept/removed.ttf"));
    ASSERT_FALSE(GlyphoraJson::writeAtomically(ActivationManager::stateFilePath(), jsonOf({ gone, kept })));

    UserFontRegistry registry;
    ActivationManager manager(registry);
    manager.setActivePaths(ActivationManager::loadSavedPaths());
    EXPECT_EQ(manager.activePaths(), setOf({ gone, kept }));
    QCoro::waitFor(manager.reapplyOnLaunch());

    EXPECT_EQ(manager.activePaths(), setOf({ kept }));
    EXPECT_EQ(savedBytes(), jsonOf({ kept }));
    EXPECT_TRUE(FontListing::fcListFamilies().contains(QStringLiteral("Glyphora Fixed")));
    QCoro::waitFor(manager.deactivate({ kept }));
}

TEST(ActivationManager, reapplyWithEmptySetCallsNothingAndWritesEmptyArray)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    QCoro::waitFor(manager.reapplyOnLaunch());
    EXPECT_TRUE(registry.registerCalls.isEmpty());
    EXPECT_EQ(savedBytes(), QByteArray("[]"));
}

TEST(ActivationManager, refusedFileSetsLastErrorAndTheSetTakesEveryPath)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    registry.refuse(QStringLiteral("/f/y.otf"), QStringLiteral("Refusé"));
    ActivationManager manager(registry);
    QSignalSpy errorChanged(&manager, &ActivationManager::lastErrorChanged);

    EXPECT_FALSE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/x.otf"), QStringLiteral("/f/y.otf") })));
    EXPECT_EQ(manager.lastError(), std::optional<QString>(QStringLiteral("Refusé (1 fichiers)")));
    EXPECT_EQ(manager.activePaths(), setOf({ QStringLiteral("/f/x.otf"), QStringLiteral("/f/y.otf") }));
    EXPECT_EQ(savedBytes(), jsonOf({ QStringLiteral("/f/x.otf"), QStringLiteral("/f/y.otf") }));

    // Paths all active already: no call, no write, the error stays.
    QFile::remove(ActivationManager::stateFilePath());
    EXPECT_TRUE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/y.otf") })));
    EXPECT_EQ(registry.registerCalls.size(), 1);
    EXPECT_FALSE(QFile::exists(ActivationManager::stateFilePath()));
    EXPECT_TRUE(manager.lastError());

    EXPECT_TRUE(QCoro::waitFor(manager.activate({ QStringLiteral("/f/z.otf") })));
    EXPECT_FALSE(manager.lastError());
    EXPECT_EQ(errorChanged.count(), 2);

    // None of these is active: nothing happens.
    EXPECT_TRUE(QCoro::waitFor(manager.deactivate({ QStringLiteral("/f/none.otf") })));
    EXPECT_TRUE(registry.unregisterCalls.isEmpty());
}

TEST(ActivationManager, savedListIsSortedInPlainOrderOfComposedTexts)
{
    Sandbox sandbox;
    FakeFontRegistry registry;
    ActivationManager manager(registry);
    const QString decomposed = QStringLiteral("/f/e\u0301.ttf"); // "é" as e + combining acute
    QSignalSpy changed(&manager, &ActivationManager::activePathsChanged);

    QCoro::waitFor(manager.activate({ QStringLiteral("/f/b.ttf"), decomposed, QStringLiteral("/f/b.ttf") }));
    QCoro::waitFor(
        manager.activate({ QStringLiteral("/f/f.ttf"), QStringLiteral("/f/B.ttf"), QStringLiteral("/f/a.ttf") }));
    QCoro::waitFor(manager.activate({ QStringLiteral("/f/a.ttf") }));

    // A path given twice is handed over twice.
    EXPECT_EQ(registry.registerCalls.first(),
        (QStringList { QStringLiteral("/f/b.ttf"), decomposed, QStringLiteral("/f/b.ttf") }));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(savedBytes(),
        jsonOf({ QStringLiteral("/f/B.ttf"), QStringLiteral("/f/a.ttf"), QStringLiteral("/f/b.ttf"),
            QStringLiteral("/f/f.ttf"), decomposed }));
}
