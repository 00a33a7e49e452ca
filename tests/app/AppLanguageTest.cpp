/*
 * Tests how AppLanguage reads, records and names the app language, against a settings file in a
 * sandbox. The first test stores raw values under Localization::kLanguageKey and checks what
 * current() returns, both live and from a new Settings opened on the same file after sync(). The
 * second test applies each language in turn and checks what is recorded, the raw-value round trip
 * and the order of allCases(). Each test reuses one Settings across its cases, so every case must
 * start from a known key state.
 */
#include "app/AppLanguage.h"

#include "platform/Localization.h"
#include "platform/Settings.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AppLanguage, theRecordedLanguageIsReadFromTheFirstEntryOfItsList)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        AppLanguage expected;
    };
    const Case cases[] = {
        { "nothing recorded", std::nullopt, AppLanguage::system },
        { "fr", QStringList { "fr" }, AppLanguage::french },
        { "fr-CA", QStringList { "fr-CA" }, AppLanguage::french },
        { "en-GB before fr", QStringList { "en-GB", "fr" }, AppLanguage::english },
        { "de", QStringList { "de" }, AppLanguage::system },
        { "de before fr", QStringList { "de", "fr" }, AppLanguage::system },
        { "an empty list", QStringList {}, AppLanguage::system },
        { "a text, not a list", QStringLiteral("fr"), AppLanguage::system },
        { "a number", 42, AppLanguage::system },
    };
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the key first keeps a case that stores nothing from reading the previous case's
        // value.
        settings.remove(QLatin1String(Localization::kLanguageKey));
        if (c.stored)
            settings.setValue(QLatin1String(Localization::kLanguageKey), *c.stored);
        EXPECT_EQ(AppLanguage::current(settings), c.expected);
        // What the settings file holds after a restart reads the same.
        settings.sync();
        // A second Settings on the same path sees only what sync() wrote, so a value kept only in
        // memory would fail here.
        const Settings reread(sandbox.path(QStringLiteral("defaults.json")));
        EXPECT_EQ(AppLanguage::current(reread), c.expected);
    }
}

TEST(AppLanguage, applyRecordsTheLanguageForTheNextLaunchAndTheLastChoiceWins)
{
    struct Case {
        AppLanguage language;
        const char* rawValue;
        std::optional<QStringList> recorded;
    };
    // The cases run in order on one Settings and nothing is cleared between them. So system after
    // french must remove the key, and the last french checks that a choice made after system is
    // written again.
    const Case cases[] = {
        { AppLanguage::english, "english", QStringList { "en" } },
        { AppLanguage::french, "french", QStringList { "fr" } },
        { AppLanguage::system, "system", std::nullopt },
        { AppLanguage::french, "french", QStringList { "fr" } },
    };
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rawValue);
        EXPECT_EQ(c.language.rawValue(), QLatin1String(c.rawValue));
        EXPECT_EQ(AppLanguage::fromRawValue(QLatin1String(c.rawValue)), c.language);
        c.language.apply(settings);
        EXPECT_EQ(settings.stringList(QLatin1String(Localization::kLanguageKey)), c.recorded);
        // contains() is checked as well, so system must leave no key at all rather than an empty
        // list.
        EXPECT_EQ(settings.contains(QLatin1String(Localization::kLanguageKey)), c.recorded.has_value());
        EXPECT_EQ(AppLanguage::current(settings), c.language);
    }
    // Raw values are matched exactly: other letter case, a trailing space and bare language codes
    // all give nullopt.
    for (const char* other : { "", "System", "fr", "en", "french " })
        EXPECT_EQ(AppLanguage::fromRawValue(QLatin1String(other)), std::nullopt) << other;
    EXPECT_EQ(AppLanguage::allCases(),
        (QList<AppLanguage> { AppLanguage::system, AppLanguage::french, AppLanguage::english }));
}

} // namespace
