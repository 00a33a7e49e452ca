/*
 * Checks that the stored light or dark choice and the system's preference pick the application
 * palette, that the dark-mode switch writes the choice and mirrors the window, and that portal
 * values map to a system preference. The palette tests read the scheme back from QApplication's
 * palette, which the whole test program shares, so TearDown resets it to light. Settings live in a
 * file inside the fixture's Sandbox.
 */
#include "ui/shell/AppAppearance.h"

#include "platform/Settings.h"
#include "platform/SystemColorScheme.h"
#include "ui/shell/DarkModeSwitch.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/MiniSwitch.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDBusVariant>
#include <QStyle>
#include <QTest>

namespace {

using Scheme = AppAppearance::Scheme;

Scheme applicationScheme()
{
    return AppAppearance::schemeOf(QApplication::palette());
}

class AppAppearanceTest : public ::testing::Test {
protected:
    // The palette is the application's: every test leaves it light, as the other tests expect.
    void TearDown() override { AppAppearance::apply(QStringLiteral("light"), false); }

    // Declared before settings, so the sandbox exists when settings is built from its path, and it
    // outlives settings on destruction.
    Sandbox sandbox;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
};

TEST_F(AppAppearanceTest, storedChoicePicksThePalette)
{
    struct Case {
        std::optional<QString> stored;
        bool systemPrefersDark;
        Scheme expected;
    };
    // Only an exact "dark" or "light" overrides the system. "Dark" with a light system must come
    // out light, while an empty string or "auto" follows the system as an absent key does.
    const Case cases[] = {
        { QStringLiteral("dark"), false, Scheme::dark },
        { QStringLiteral("dark"), true, Scheme::dark },
        { QStringLiteral("light"), true, Scheme::light },
        { QStringLiteral("light"), false, Scheme::light },
        { std::nullopt, true, Scheme::dark },
        { std::nullopt, false, Scheme::light },
        { QString(), true, Scheme::dark },
        { QStringLiteral("Dark"), false, Scheme::light },
        { QStringLiteral("auto"), true, Scheme::dark },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("(absent)")).toStdString());
        // Removing the key keeps the absent rows apart from the QString() row, which stores an
        // empty value.
        if (c.stored)
            settings.setValue(QLatin1String(AppAppearance::kSettingKey), *c.stored);
        else
            settings.remove(QLatin1String(AppAppearance::kSettingKey));
        AppAppearance::applySaved(settings, c.systemPrefersDark);
        EXPECT_EQ(applicationScheme(), c.expected);
        // Every choice keeps the Fusion style, compared without regard to case.
        EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    }
    // A stored value of another type counts as absent.
    settings.setValue(QLatin1String(AppAppearance::kSettingKey), 1);
    AppAppearance::applySaved(settings, false);
    EXPECT_EQ(applicationScheme(), Scheme::light);
}

TEST_F(AppAppearanceTest, darkModeSwitchStoresTheChoiceAndFollowsTheWindow)
{
    SystemColorScheme system;
    AppAppearance::applySaved(settings, false);
    DarkModeSwitch control(settings, system);
    control.show();
    EXPECT_NE(HoverHelp::anchorOf(&control), nullptr);
    EXPECT_EQ(HoverHelp::anchorOf(&control)->title(), QStringLiteral("Mode clair / sombre"));
    EXPECT_EQ(control.followSystemAction()->text(), QStringLiteral("Suivre le système"));

    // No stored choice: the switch mirrors the system and "Suivre le système" is disabled.
    EXPECT_FALSE(control.toggle()->isChecked());
    EXPECT_FALSE(control.followSystemAction()->isEnabled());

    // One click turns following the system into an explicit "dark": it is stored and applied at
    // once, and following the system becomes possible again.
    QTest::mouseClick(control.toggle(), Qt::LeftButton);
    EXPECT_EQ(AppAppearance::stored(settings), QStringLiteral("dark"));
    EXPECT_EQ(applicationScheme(), Scheme::dark);
    EXPECT_TRUE(control.toggle()->isChecked());
    EXPECT_TRUE(control.followSystemAction()->isEnabled());

    QTest::mouseClick(control.toggle(), Qt::LeftButton);
    EXPECT_EQ(AppAppearance::stored(settings), QStringLiteral("light"));
    EXPECT_EQ(applicationScheme(), Scheme::light);
    EXPECT_FALSE(control.toggle()->isChecked());

    // Following the system again stores an empty string rather than removing the key, and it
    // disables the action since no choice remains to drop.
    control.followSystemAction()->trigger();
    EXPECT_EQ(AppAppearance::stored(settings), QString());
    EXPECT_TRUE(settings.contains(QLatin1String(AppAppearance::kSettingKey)));
    EXPECT_FALSE(control.followSystemAction()->isEnabled());
}

TEST_F(AppAppearanceTest, switchIsOnWhenTheSystemDrawsDarkWithoutAStoredChoice)
{
    SystemColorScheme system;
    // An empty choice with a dark system makes the window dark with nothing stored, so the switch
    // must read its state from the window.
    AppAppearance::apply(QString(), true);
    DarkModeSwitch control(settings, system);
    control.show();
    EXPECT_TRUE(control.toggle()->isChecked());
    // Turning it off stores "light" and the window turns light at once.
    QTest::mouseClick(control.toggle(), Qt::LeftButton);
    EXPECT_EQ(AppAppearance::stored(settings), QStringLiteral("light"));
    EXPECT_EQ(applicationScheme(), Scheme::light);
    EXPECT_FALSE(control.toggle()->isChecked());
}

// 1 is dark and 2 is light. Any other number, a string or an invalid variant is none, and
// QDBusVariant wrappers, even nested twice, are unwrapped first.
TEST(SystemColorScheme, portalValuesMapToPreferences)
{
    using Preference = SystemColorScheme::Preference;
    struct Case {
        QVariant value;
        Preference expected;
    };
    const Case cases[] = {
        { QVariant(1u), Preference::dark },
        { QVariant(2u), Preference::light },
        { QVariant(0u), Preference::none },
        { QVariant(7u), Preference::none },
        { QVariant::fromValue(QDBusVariant(QVariant(1u))), Preference::dark },
        { QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u))))), Preference::light },
        { QVariant(QStringLiteral("1")), Preference::none },
        { QVariant(), Preference::none },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemColorScheme::fromPortalValue(c.value), c.expected);
}

} // namespace
