#include "platform/Settings.h"
#include "platform/Localization.h"
#include "platform/Paths.h"

#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>

TEST(Settings, valuesKeepTheirTypeAndWrongTypesReadAsAbsent)
{
    Sandbox sandbox;
    {
        Settings settings;
        settings.setValue(QStringLiteral("previewSize"), 48.5);
        settings.setValue(QStringLiteral("previewText"), QStringLiteral("Hamburgefonstiv"));
        settings.setValue(QStringLiteral("showMenuBarExtra"), false);
        settings.setValue(QStringLiteral("textSize"), QStringLiteral("40"));
    }
    EXPECT_TRUE(QFile::exists(Paths::configHome() + QStringLiteral("/Sablewick/Glyphora.json")));

    Settings settings;
    EXPECT_EQ(settings.number(QStringLiteral("previewSize")), 48.5);
    EXPECT_EQ(settings.string(QStringLiteral("previewText")), QStringLiteral("Hamburgefonstiv"));
    EXPECT_EQ(settings.boolean(QStringLiteral("showMenuBarExtra")), false);
    // Text is not a number, a number is not text, and absent keys are absent.
    EXPECT_EQ(settings.number(QStringLiteral("textSize")), std::nullopt);
    EXPECT_EQ(settings.string(QStringLiteral("previewSize")), std::nullopt);
    EXPECT_EQ(settings.boolean(QStringLiteral("previewText")), std::nullopt);
    EXPECT_EQ(settings.number(QStringLiteral("missing")), std::nullopt);
}

TEST(Settings, integersReadOnlyWholeNumbersADoubleHoldsExactly)
{
    Sandbox sandbox;
    Settings settings;
    struct Case {
        double stored;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        { 42, 42 },
        { -7, -7 },
        { 2.5, std::nullopt },
        { 9007199254740992.0, 9007199254740992 },
        // Beyond what an integer holds: the conversion itself went wrong before.
        { 1e300, std::nullopt },
        { -1e19, std::nullopt },
    };
    for (const Case& c : cases) {
        settings.setValue(QStringLiteral("count"), c.stored);
        EXPECT_EQ(settings.integer(QStringLiteral("count")), c.expected) << c.stored;
    }
}

TEST(Settings, anUnreadableFileGivesNoValues)
{
    Sandbox sandbox;
    Paths::ensureFolder(Paths::configHome() + QStringLiteral("/Sablewick"));
    QFile file(Settings::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    Settings settings;
    EXPECT_EQ(settings.number(QStringLiteral("previewSize")), std::nullopt);
}

// An unreadable settings file used to be written over at the first change, with no copy; a FIFO in its place
// hung the start before a window appeared.
TEST(Settings, anUnreadableFileIsKeptAsideBeforeAnyChange)
{
    struct Case {
        const char* what;
        QByteArray contents; // empty: a FIFO
    };
    const Case cases[] = {
        { "not JSON", "{ \"previewSize\": 48, " },
        { "an array", "[1, 2]" },
        { "a FIFO", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        Paths::ensureFolder(Paths::configHome() + QStringLiteral("/Sablewick"));
        const QByteArray path = QFile::encodeName(Settings::defaultFilePath());
        if (c.contents.isEmpty()) {
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        } else {
            QFile file(Settings::defaultFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
        }
        {
            Settings settings;
            EXPECT_EQ(settings.number(QStringLiteral("previewSize")), std::nullopt);
            settings.setValue(QStringLiteral("previewSize"), 20);
        }
        const QDir folder(Paths::configHome() + QStringLiteral("/Sablewick"));
        const QStringList aside
            = folder.entryList({ QStringLiteral("Glyphora.json.unreadable-*") }, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        if (!c.contents.isEmpty()) {
            QFile kept(folder.filePath(aside.first()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.contents);
        }
        EXPECT_EQ(Settings().number(QStringLiteral("previewSize")), 20);
    }
}

TEST(Localization, storedChoiceRoundTrips)
{
    Sandbox sandbox;
    Settings settings;
    EXPECT_EQ(Localization::storedChoice(settings), Localization::Choice::System);
    for (const auto choice :
        { Localization::Choice::English, Localization::Choice::French, Localization::Choice::System }) {
        Localization::storeChoice(settings, choice);
        EXPECT_EQ(Localization::storedChoice(settings), choice);
    }
    EXPECT_EQ(Localization::resolve(Localization::Choice::English), Localization::Language::English);
    EXPECT_EQ(Localization::resolve(Localization::Choice::French), Localization::Language::French);
}

// Settings that could not be written used to be dropped without a word (QSettings answered through a
// status no one read, and on a full disk left an empty file). A refused write keeps the file as it was,
// says what, where and why, each time; the change stays pending and is written once there is room.
TEST(Settings, aWriteTheDiskRefusesKeepsTheFileAndIsTold)
{
    Sandbox sandbox;
    SmallFileSystem disk(Paths::configHome() + QStringLiteral("/Sablewick"), 64 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    Settings settings;
    settings.setValue(QStringLiteral("previewSize"), 48);
    ASSERT_TRUE(settings.sync());
    QFile file(Settings::defaultFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_TRUE(disk.fill());

    QSignalSpy failed(&settings, &Settings::writeFailed);
    settings.setValue(QStringLiteral("previewSize"), 20);
    EXPECT_FALSE(settings.sync());
    settings.setValue(QStringLiteral("previewText"), QStringLiteral("Hamburgefonstiv"));
    EXPECT_FALSE(settings.sync());
    const QString expected = QStringLiteral("Les réglages n'ont pas pu être enregistrés dans « %1 » : plus de place "
                                            "sur le disque. Le fichier garde les réglages précédents.")
                                 .arg(Paths::displayPath(Settings::defaultFilePath()));
    EXPECT_EQ(settings.writeError(), expected);
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).at(0).toString(), expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_EQ(settings.number(QStringLiteral("previewSize")), 20);

    disk.freeSpace();
    EXPECT_TRUE(settings.sync());
    EXPECT_FALSE(settings.writeError());
    Settings reread;
    EXPECT_EQ(reread.number(QStringLiteral("previewSize")), 20);
    EXPECT_EQ(reread.string(QStringLiteral("previewText")), QStringLiteral("Hamburgefonstiv"));
}

// Without a disk to fill (no root): a file where the settings folder should be refuses every write.
TEST(Settings, aWriteThatCannotBeMadeIsToldOnTheNextRound)
{
    Sandbox sandbox;
    const QString blocked = sandbox.path(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Settings settings(blocked + QStringLiteral("/settings.json"));
    QSignalSpy failed(&settings, &Settings::writeFailed);
    settings.setValue(QStringLiteral("previewSize"), 20);
    // Written when the event loop takes the round of changes in, not at each change.
    EXPECT_EQ(failed.count(), 0);
    ASSERT_TRUE(failed.wait(5000));
    ASSERT_TRUE(settings.writeError());
    EXPECT_TRUE(settings.writeError()->startsWith(QStringLiteral("Les réglages n'ont pas pu être enregistrés")));
}

// The user names a setting in the file while the program runs (the Adobe pane's advice): reading it again
// takes the file's values in, after the program's own pending change is written, so neither is lost; a
// file that no longer reads leaves the values as they are.
TEST(Settings, theFileReadAgainGivesTheUsersEditsAndKeepsThePendingChange)
{
    Sandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("settings.json"));
    Settings settings(path);
    settings.setValue(QStringLiteral("previewSize"), 40);
    ASSERT_TRUE(settings.sync());
    const auto edit = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    edit("{ \"previewSize\": 40, \"adobeFontsFolder\": \"/x\" }");
    settings.setValue(QStringLiteral("previewText"), QStringLiteral("Kern"));
    QSignalSpy changed(&settings, &Settings::valueChanged);

    settings.readFileAgain();
    EXPECT_EQ(settings.string(QStringLiteral("adobeFontsFolder")), QStringLiteral("/x"));
    EXPECT_EQ(settings.string(QStringLiteral("previewText")), QStringLiteral("Kern"));
    EXPECT_EQ(settings.integer(QStringLiteral("previewSize")), 40);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("adobeFontsFolder"));

    edit("{ not json");
    settings.readFileAgain();
    EXPECT_EQ(settings.string(QStringLiteral("adobeFontsFolder")), QStringLiteral("/x"));
}
