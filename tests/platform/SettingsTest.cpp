#include "platform/Localization.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>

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

TEST(Localization, storedChoiceRoundTrips)
{
    Sandbox sandbox;
    Settings settings;
    EXPECT_EQ(Localization::storedChoice(settings), Localization::Choice::System);
    for (const auto choice : {Localization::Choice::English, Localization::Choice::French, Localization::Choice::System}) {
        Localization::storeChoice(settings, choice);
        EXPECT_EQ(Localization::storedChoice(settings), choice);
    }
    EXPECT_EQ(Localization::resolve(Localization::Choice::English), Localization::Language::English);
    EXPECT_EQ(Localization::resolve(Localization::Choice::French), Localization::Language::French);
}
