/*
 * Builds a SettingsWindow over an AppState from StateBuilder, wired to fakes for scheduling and
 * the workspace and to Settings stored in a sandboxed file. Each test then checks tab controls by
 * object name. The fixture's updaterWith chooses among three update setups: no feed, a feed with
 * dependencies for a controller, or a feed given an empty controller. window opens a fresh, shown
 * window from these sources each time. reread syncs the settings and loads a new Settings from the
 * same file, so a test proves a change reached the file and not only memory.
 */
#include "ui/settings/SettingsView.h"

#include "app/AppState.h"
#include "app/BundleInfo.h"
#include "app/Updater.h"
#include "bridge/HostApp.h"
#include "core/FontIndexStore.h"
#include "platform/Localization.h"
#include "platform/Settings.h"
#include "ui/settings/AppsSettingsTab.h"
#include "ui/settings/GeneralSettingsTab.h"
#include "ui/settings/SettingsWindow.h"

#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

const QString kFeed = QStringLiteral("https://glyphora.example/feed.xml");

class SettingsViewTest : public ::testing::Test {
protected:
    SettingsViewTest()
    {
        // The fakes and settings are members declared before state, so they are built first and
        // destroyed after the state that points to them.
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withWorkspace(&workspace)
                    .build();
    }

    // none leaves the bundle without a feed; the other two add kFeed and differ only in what the
    // Updater is given for its controller.
    enum class Feed { none, withController, withoutController };

    std::unique_ptr<Updater> updaterWith(Feed feed)
    {
        // Version 1.2 with build 34, which the updates section shows as 1.2 (34).
        QVariantHash values { { BundleInfo::kShortVersionKey, QStringLiteral("1.2") },
            { BundleInfo::kBuildKey, QStringLiteral("34") } };
        if (feed != Feed::none)
            values.insert(BundleInfo::kUpdateFeedKey, kFeed);
        const BundleInfo bundle(values);
        if (feed == Feed::withoutController)
            return std::make_unique<Updater>(bundle, std::unique_ptr<UpdateController>());
        // Otherwise the Updater receives dependencies sharing the fixture's settings and fake
        // scheduler, so the controller's writes land in the same file reread loads.
        UpdateController::Dependencies dependencies;
        dependencies.settings = &settings;
        dependencies.scheduler = &scheduler;
        return std::make_unique<Updater>(bundle, dependencies);
    }

    std::unique_ptr<SettingsWindow> window(Updater& updater)
    {
        auto result = std::make_unique<SettingsWindow>(
            SettingsView::Sources { state->library(), state->hostApps(), updater, settings });
        // present shows the window; running events afterwards lets visibility and layout settle
        // before any check.
        result->present();
        QCoreApplication::processEvents();
        return result;
    }

    // Records a non-fatal failure naming the missing child, and still returns the pointer even
    // when it is null.
    template <typename T> static T* child(QWidget* parent, const char* name)
    {
        T* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The settings as a new launch reads them from the file.
    std::unique_ptr<Settings> reread()
    {
        // Flushes pending writes first; without it the new Settings could read a file that lacks
        // the latest change.
        settings.sync();
        return std::make_unique<Settings>(sandbox.path(QStringLiteral("defaults.json")));
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeWorkspace workspace;
    // Members are built in declaration order, so sandbox exists before its path is used here.
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    StateBuilder builder;
    std::unique_ptr<AppState> state;
};

TEST_F(SettingsViewTest, theWindowOpensOnTheStoredTabAndIsTitledWithItsLabel)
{
    auto updater = updaterWith(Feed::none);
    struct Case {
        std::optional<QString> stored;
        const char* shown;
    };
    // No stored value or an unknown one such as appearance both open on the general tab; apps
    // opens the apps tab.
    const Case cases[] = {
        { std::nullopt, "Général" },
        { QStringLiteral("apps"), "Applications" },
        { QStringLiteral("general"), "Général" },
        { QStringLiteral("appearance"), "Général" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Clears the key before each case so the tab stored by the previous window does not carry
        // over.
        settings.remove(QLatin1String(SettingsView::kTabKey));
        if (c.stored)
            settings.setValue(QLatin1String(SettingsView::kTabKey), *c.stored);
        auto shown = window(*updater);
        // Each window opens at the fixed kWidth by kHeight whatever tab it shows.
        EXPECT_EQ(shown->size(), QSize(SettingsWindow::kWidth, SettingsWindow::kHeight));
        EXPECT_EQ(shown->view()->currentLabel(), QString::fromUtf8(c.shown));
        EXPECT_EQ(shown->windowTitle(), QString::fromUtf8(c.shown));
    }

    auto shown = window(*updater);
    // Index 1 is the apps tab; switching retitles the window and writes the tab key to the file at
    // once.
    shown->view()->setCurrentIndex(1);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Applications"));
    EXPECT_EQ(reread()->string(QLatin1String(SettingsView::kTabKey)), QStringLiteral("apps"));
    shown->view()->setCurrentIndex(0);
    EXPECT_EQ(reread()->string(QLatin1String(SettingsView::kTabKey)), QStringLiteral("general"));
}

TEST_F(SettingsViewTest, theUpdatesSectionShowsTheVersionAndWhatTheFeedAndControllerAllow)
{
    {
        SCOPED_TRACE("no feed");
        auto updater = updaterWith(Feed::none);
        auto shown = window(*updater);
        // Without a feed only the version and a not-configured note show; the switch, button and
        // caption are never created, so each lookup gives null rather than a hidden widget.
        EXPECT_EQ(child<QLabel>(shown.get(), "installedVersion")->text(), QStringLiteral("1.2 (34)"));
        EXPECT_EQ(child<QLabel>(shown.get(), "updatesUnavailable")->text(),
            QStringLiteral("Les mises à jour automatiques ne sont pas configurées dans cette version."));
        EXPECT_EQ(shown->findChild<QCheckBox*>(QStringLiteral("automaticChecksToggle")), nullptr);
        EXPECT_EQ(shown->findChild<QPushButton*>(QStringLiteral("checkNowButton")), nullptr);
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("updatesCaption")), nullptr);
    }
    {
        SCOPED_TRACE("a feed, checks off: the switch, what the checker does, no date");
        auto updater = updaterWith(Feed::withController);
        // Runs events left pending after the updater was created, before the window reads its
        // state.
        QCoreApplication::processEvents();
        auto shown = window(*updater);
        auto* checks = child<QCheckBox>(shown.get(), "automaticChecksToggle");
        EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("updatesUnavailable")), nullptr);
        // Only what the checker does: it never downloads or installs, so nothing offers to.
        EXPECT_EQ(shown->findChild<QCheckBox*>(QStringLiteral("automaticDownloadsToggle")), nullptr);
        auto* caption = child<QLabel>(shown.get(), "updatesCaption");
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text(),
            QStringLiteral("Quand une nouvelle version sort, Glyphora vous la présente avec ses nouveautés et le lien "
                           "de sa page. Rien n'est téléchargé ni installé sans vous."));
        // Automatic checks start off and no check has run yet, so the last-check label stays
        // hidden while the button is usable.
        EXPECT_FALSE(checks->isChecked());
        EXPECT_TRUE(child<QPushButton>(shown.get(), "checkNowButton")->isEnabled());
        EXPECT_FALSE(child<QLabel>(shown.get(), "lastCheckLabel")->isVisible());

        // Each click writes the automatic-checks key to the file at once, true and then false.
        checks->click();
        EXPECT_EQ(reread()->boolean(QLatin1String(UpdateController::kAutomaticChecksKey)), true);
        checks->click();
        EXPECT_EQ(reread()->boolean(QLatin1String(UpdateController::kAutomaticChecksKey)), false);
    }
    {
        SCOPED_TRACE("a feed and a last check");
        // A stored UTC timestamp is shown converted to local time in the app locale's short
        // format, after a fixed prefix.
        settings.setValue(QLatin1String(UpdateController::kLastCheckDateKey), QStringLiteral("2026-03-01T09:30:00Z"));
        auto updater = updaterWith(Feed::withController);
        auto shown = window(*updater);
        auto* last = child<QLabel>(shown.get(), "lastCheckLabel");
        EXPECT_TRUE(last->isVisible());
        const QDateTime date(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        EXPECT_EQ(last->text(),
            QStringLiteral("Dernière vérification : ")
                + Localization::locale().toString(date.toLocalTime(), QLocale::ShortFormat));
    }
    {
        SCOPED_TRACE("a feed without a controller: switches off and deaf, the button does nothing");
        // Stored as on, yet with no controller the switch shows off and a click cannot turn it on.
        settings.setValue(QLatin1String(UpdateController::kAutomaticChecksKey), true);
        auto updater = updaterWith(Feed::withoutController);
        auto shown = window(*updater);
        auto* checks = child<QCheckBox>(shown.get(), "automaticChecksToggle");
        EXPECT_FALSE(checks->isChecked());
        checks->click();
        EXPECT_FALSE(checks->isChecked());
        EXPECT_FALSE(child<QPushButton>(shown.get(), "checkNowButton")->isEnabled());
        EXPECT_FALSE(child<QLabel>(shown.get(), "lastCheckLabel")->isVisible());
    }
}

TEST_F(SettingsViewTest, theCheckButtonFollowsTheUpdaterFlag)
{
    // An http feed is refused before any connection: the check ends within the call.
    auto updater = std::make_unique<Updater>(
        BundleInfo({ { BundleInfo::kUpdateFeedKey, QStringLiteral("http://127.0.0.1:1/feed.xml") } }),
        UpdateController::Dependencies { &settings, &scheduler, {}, {}, {} });
    auto shown = window(*updater);
    auto* button = child<QPushButton>(shown.get(), "checkNowButton");
    EXPECT_TRUE(button->isEnabled());
    QList<bool> seen;
    // Records the button state at each flag change, so the button must already follow the flag
    // when the signal arrives.
    QObject::connect(
        updater.get(), &Updater::canCheckForUpdatesChanged, button, [&] { seen.append(button->isEnabled()); });
    button->click();
    QCoreApplication::processEvents();
    // Disabled while the check runs, enabled again once it has failed, both within the click and
    // the events after it.
    EXPECT_EQ(seen, (QList<bool> { false, true }));
    // A failed check leaves no date.
    EXPECT_FALSE(child<QLabel>(shown.get(), "lastCheckLabel")->isVisible());
}

TEST_F(SettingsViewTest, switchesWriteTheirSettingsToTheFileAtOnce)
{
    auto updater = updaterWith(Feed::none);
    auto shown = window(*updater);
    struct Case {
        const char* toggle;
        const char* key;
    };
    // Both switches start on; each click must announce only its own key and persist the new value
    // at once.
    const Case cases[] = {
        { "showMenuBarToggle", "showMenuBarExtra" },
        { "autoActivateToggle", AppsSettingsTab::kAutoActivateMissingKey },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        auto* toggle = child<QCheckBox>(shown.get(), c.toggle);
        EXPECT_TRUE(toggle->isChecked());
        QStringList announced;
        // Connected per case and disconnected at the end, so announcements from the previous
        // switch are not counted.
        const auto connection
            = QObject::connect(&settings, &Settings::valueChanged, [&](const QString& key) { announced.append(key); });
        toggle->click();
        EXPECT_EQ(announced, QStringList { QLatin1String(c.key) });
        EXPECT_EQ(reread()->boolean(QLatin1String(c.key)), false);
        toggle->click();
        EXPECT_EQ(reread()->boolean(QLatin1String(c.key)), true);
        QObject::disconnect(connection);
    }

    // A window opened later shows what is stored.
    settings.setValue(QLatin1String(AppsSettingsTab::kAutoActivateMissingKey), false);
    // Replacing the pointer destroys the old window, and the new one reads the stored false.
    shown = window(*updater);
    EXPECT_FALSE(child<QCheckBox>(shown.get(), "autoActivateToggle")->isChecked());
    // Only the first 20 characters are compared: the shortcut and the verb that follows it.
    EXPECT_EQ(child<QLabel>(shown.get(), "hotKeyCaption")->text().left(20), QStringLiteral("Ctrl+Alt+V applique "));
}

TEST_F(SettingsViewTest, aShortcutThatCannotWorkHasItsSwitchOffAndDisabledWithTheReason)
{
    // The test programs run without X11, as a Wayland session would.
    settings.setValue(QLatin1String(SettingsView::kTabKey), QStringLiteral("apps"));
    auto updater = updaterWith(Feed::none);
    auto shown = window(*updater);
    auto* toggle = child<QCheckBox>(shown.get(), "hotKeyToggle");
    auto* reason = child<QLabel>(shown.get(), "hotKeyReason");
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), QStringLiteral("Raccourci indisponible : il demande une session X11."));
    // The choice the user made stays for a session where the shortcut works.
    EXPECT_EQ(reread()->boolean(QLatin1String(AppsSettingsTab::kApplyHotKeyKey)), std::nullopt);

    using Registration = HotKeyCenter::Registration;
    struct Case {
        bool x11;
        Registration registration;
        std::optional<QString> reason;
    };
    // A reason shows only without X11 or when registration is refused; under X11 a grabbed or
    // unregistered key gives none.
    const Case cases[] = {
        { false, Registration::none, QStringLiteral("Raccourci indisponible : il demande une session X11.") },
        { true, Registration::refused,
            QStringLiteral("Raccourci indisponible : Ctrl+Alt+V est déjà pris par un autre programme.") },
        { true, Registration::grabbed, std::nullopt },
        { true, Registration::none, std::nullopt }, // turned off, or not yet registered
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppsSettingsTab::hotKeyUnavailableReason(c.x11, c.registration), c.reason);
}

TEST_F(SettingsViewTest, pickingALanguageRecordsItForTheNextLaunchAndSaysSo)
{
    auto updater = updaterWith(Feed::none);
    auto shown = window(*updater);
    auto* picker = child<QComboBox>(shown.get(), "languagePicker");
    auto* note = child<QLabel>(shown.get(), "languageNote");
    // The first entry follows the system language.
    EXPECT_EQ(picker->currentText(), QStringLiteral("Celle du système"));
    EXPECT_FALSE(note->isVisible());

    // Index 2 records en and index 1 records fr, each stored as a one-item list.
    picker->setCurrentIndex(2);
    EXPECT_EQ(reread()->stringList(QLatin1String(Localization::kLanguageKey)), QStringList { "en" });
    // The note appears once a language is picked, since the change applies at the next launch.
    EXPECT_TRUE(note->isVisible());
    // The running program keeps its language.
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Celle du système"));
    picker->setCurrentIndex(1);
    EXPECT_EQ(reread()->stringList(QLatin1String(Localization::kLanguageKey)), QStringList { "fr" });

    // A new window starts on the recorded language, without the note.
    shown = window(*updater);
    picker = child<QComboBox>(shown.get(), "languagePicker");
    EXPECT_EQ(picker->currentText(), QStringLiteral("Français"));
    EXPECT_FALSE(child<QLabel>(shown.get(), "languageNote")->isVisible());
    // Going back to the system entry removes the key rather than storing an empty list.
    picker->setCurrentIndex(0);
    EXPECT_FALSE(reread()->contains(QLatin1String(Localization::kLanguageKey)));
}

TEST_F(SettingsViewTest, hostRowsShowTheInstallationLookedUpEachTimeTheTabShows)
{
    // The first bundle ID of that host, the key the fake workspace is searched by.
    const QString resolve = HostApp(HostApp::davinciResolve).bundleIDs().first();
    settings.setValue(QLatin1String(SettingsView::kTabKey), QStringLiteral("apps"));
    auto updater = updaterWith(Feed::none);
    auto shown = window(*updater);

    // Reads each row as name=status, in allCases order, finding rows by hostRow- plus the host's
    // raw value.
    const auto statuses = [&] {
        QStringList result;
        for (const HostApp host : HostApp::allCases()) {
            QWidget* row = shown->findChild<QWidget*>(QStringLiteral("hostRow-") + host.rawValue());
            result.append(child<QLabel>(row, "hostName")->text() + QLatin1Char('=')
                + child<QLabel>(row, "installedStatus")->text());
        }
        return result;
    };
    // Adobe's applications do not exist for Linux, and say so.
    EXPECT_EQ(statuses(),
        (QStringList { "Photoshop=Indisponible sous Linux", "Illustrator=Indisponible sous Linux",
            "InDesign=Indisponible sous Linux", "After Effects=Indisponible sous Linux", "DaVinci Resolve=Absente" }));

    // Installed while the window is open: seen when the tab is drawn again.
    workspace.installed.insert(resolve, QStringLiteral("/opt/resolve/bin/resolve"));
    // Switching away and back shows the tab again, which looks up installations anew and so finds
    // the path added to the fake.
    shown->view()->setCurrentIndex(0);
    shown->view()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(statuses().last(), QStringLiteral("DaVinci Resolve=Installée"));
}

TEST_F(SettingsViewTest, textsThatNameAdobesApplicationsOrTheTraySayWhatHoldsOnLinux)
{
    auto updater = updaterWith(Feed::none);
    auto shown = window(*updater);
    // The menu bar switch speaks of the notification area, as on Linux.
    EXPECT_EQ(child<QCheckBox>(shown.get(), "showMenuBarToggle")->text(),
        QStringLiteral("Afficher l'icône dans la zone de notification"));
    EXPECT_EQ(child<QLabel>(shown.get(), "hotKeyCaption")->text(),
        QStringLiteral(
            "Ctrl+Alt+V applique la police sélectionnée à votre sélection dans l'application au premier plan "
            "(DaVinci Resolve ; les applications Adobe ne fonctionnent pas sous Linux)."));
    EXPECT_EQ(child<QLabel>(shown.get(), "autoActivateCaption")->text(),
        QStringLiteral("Quand vous ouvrez un document dans Photoshop, Illustrator ou InDesign, Glyphora active les "
                       "polices dont il a besoin si elles se trouvent dans un dossier surveillé. Ces applications ne "
                       "fonctionnent pas sous Linux."));
    EXPECT_EQ(child<QLabel>(shown.get(), "bridgeNotes")->text(),
        QStringLiteral("Adobe : Photoshop, Illustrator, InDesign et After Effects ne fonctionnent pas sous Linux. "
                       "DaVinci Resolve : activez Préférences > Système > Général > Scripting externe : Local ; depuis "
                       "la version 21.1, le scripting demande DaVinci Resolve Studio."));
}

TEST_F(SettingsViewTest, theLibraryRowCountsFamiliesAndFacesAndShowsTheIndexPath)
{
    auto updater = updaterWith(Feed::none);
    auto shown = window(*updater);
    // An empty library reads zero for both counts, with the nouns left singular.
    EXPECT_EQ(child<QLabel>(shown.get(), "libraryCounts")->text(), QStringLiteral("0 famille · 0 graisse"));
    auto* path = child<QLabel>(shown.get(), "indexPath");
    // The path is the store's default location, which lies under the sandbox root, and it can be
    // selected with the mouse.
    EXPECT_EQ(path->text(), FontIndexStore::defaultURL());
    EXPECT_TRUE(path->text().startsWith(sandbox.root())) << path->text().toStdString();
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Rebuilding stays available even with no fonts indexed.
    EXPECT_TRUE(child<QPushButton>(shown.get(), "rebuildIndexButton")->isEnabled());
}

} // namespace
