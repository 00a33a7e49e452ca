// In the French interface Qt's own texts read French too: the file dialogs, the menus of text fields and
// the key names of shortcuts, as the program's hover help writes them.
#include "platform/Localization.h"
#include "ui/host/ApplyPanel.h"
#include "ui/settings/AppsSettingsTab.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <memory>

namespace {

// Each test starts without tables and installs its own; when it ends, the program's French tables that
// every test runs with are back.
class InstalledTables {
public:
    // Removes every installed table, so the one each test installs is the only one in effect.
    InstalledTables() { removeAll(); }
    ~InstalledTables()
    {
        removeAll();
        // Puts the French tables back after this test's own are removed.
        Localization::installTranslator(*qApp, Localization::Language::French);
    }

private:
    static void removeAll()
    {
        // Only translators that are direct children of qApp are found; each is unregistered before
        // it is deleted, so the application never keeps a pointer to a deleted object.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result.append(action->text().section(QLatin1Char('\t'), 0, 0)); // without the shortcut
    return result;
}

} // namespace

TEST(QtFrenchTexts, fileDialogsTextFieldMenusAndShortcutsReadFrench)
{
    Sandbox sandbox;
    InstalledTables tables;
    ASSERT_TRUE(Localization::installTranslator(*qApp, Localization::Language::French))
        << "qtbase_fr.qm is missing: make installs qt6-translations-l10n";

    // NativeText builds key names through Qt's own tables, so French shows Shift as "Maj".
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I).toString(QKeySequence::NativeText),
        QStringLiteral("Ctrl+Maj+I"));

    QFileDialog dialog;
    // Forces Qt's widget-based dialog, whose children have object names such as lookInLabel; a
    // native dialog would have none.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text(), QCoreApplication::translate("QFileDialog", "Look in:"));
    // The label must match the translation and differ from the English source, so a missing table
    // fails here and is not matched by accident.
    EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons.append(button->text().remove(QLatin1Char('&')));
    EXPECT_TRUE(buttons.contains(QStringLiteral("Annuler"))) << buttons.join(QLatin1Char('|')).toStdString();

    QLineEdit field;
    // createStandardContextMenu gives the caller a menu it owns; the unique_ptr deletes it.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    const QStringList items = texts(menu->actions());
    EXPECT_TRUE(items.contains(QStringLiteral("Co&ller"))) << items.join('|').toStdString();
}

TEST(QtFrenchTexts, englishInterfaceKeepsQtsOwnEnglishAndHasTheLinuxTexts)
{
    Sandbox sandbox;
    InstalledTables tables;
    ASSERT_TRUE(Localization::installTranslator(*qApp, Localization::Language::English));
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I).toString(QKeySequence::NativeText),
        QStringLiteral("Ctrl+Shift+I"));

    EXPECT_EQ(AppsSettingsTab::hotKeyUnavailableReason(false, HotKeyCenter::Registration::none),
        QStringLiteral("Shortcut unavailable: it needs an X11 session."));
    EXPECT_EQ(ApplyPanel::help(HostApp::photoshop, false, false), QStringLiteral("Photoshop does not run on Linux."));
    const char* installed = "« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres "
                            "applications. Relancez DaVinci Resolve pour l'y voir.";
    // The French text is the source key and English its translation; n = 1 and n = 3 select the
    // singular and plural forms, "file" and "files".
    EXPECT_EQ(QCoreApplication::translate("GoogleFontsState", installed, nullptr, 1).arg(QStringLiteral("Inter")),
        QStringLiteral("“Inter” installed (1 file): available in Glyphora and in your other applications. Restart "
                       "DaVinci Resolve to see it there."));
    EXPECT_EQ(QCoreApplication::translate("GoogleFontsState", installed, nullptr, 3).arg(QStringLiteral("Inter")),
        QStringLiteral("“Inter” installed (3 files): available in Glyphora and in your other applications. Restart "
                       "DaVinci Resolve to see it there."));
}
