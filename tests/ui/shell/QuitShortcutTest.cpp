// Ctrl+Q quits from a sheet, where the main window's own shortcut cannot act, and only once anywhere.
#include "ui/shell/QuitShortcut.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

TEST(QuitShortcut, ctrlQQuitsFromAnOpenSheetAndOnlyOnceFromTheWindow)
{
    Sandbox sandbox;
    int quits = 0;
    QuitShortcut filter([&quits] { ++quits; });
    qApp->installEventFilter(&filter);

    // The main window as the program builds it: Ctrl+Q on the File menu's "Quitter".
    QMainWindow window;
    int menuQuits = 0;
    QAction* quit = window.menuBar()->addMenu(QStringLiteral("Fichier"))->addAction(QStringLiteral("Quitter"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, [&menuQuits] { ++menuQuits; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A sheet with a text field holding the keyboard: the menu's shortcut is blocked, the filter quits.
    QDialog sheet(&window);
    auto* field = new QLineEdit(&sheet);
    (new QVBoxLayout(&sheet))->addWidget(field);
    sheet.open();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(menuQuits, 0);
    // Other keys go on as usual.
    QTest::keyClick(field, Qt::Key_Q);
    EXPECT_EQ(field->text(), QStringLiteral("q"));
    EXPECT_EQ(quits, 1);
    sheet.close();

    // Without a sheet the menu item acts, and the filter does not quit a second time.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(menuQuits, 1);
    EXPECT_EQ(quits, 1);
    qApp->removeEventFilter(&filter);
}
