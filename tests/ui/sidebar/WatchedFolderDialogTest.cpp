/*
 * Checks that the watched-folder picker opens at the sandbox home rather than at the program's
 * working folder. It picks directories only, shows the "Surveiller" accept label and a French
 * prompt in a child label named "message", and lets the user take several folders at once. The
 * test makes three subfolders and points the dialog at their parent. It then waits for the folder
 * model to list them, selects A and C, accepts, and compares the sorted result.
 */
#include "ui/sidebar/WatchedFolderDialog.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QTest>

TEST(WatchedFolderDialog, choosesSeveralFoldersWithTheWatchPrompt)
{
    Sandbox sandbox;
    // Each run gets its own fresh folder tree, and the ASSERT stops the test at once if a
    // subfolder cannot be made.
    const QString root = sandbox.path(QStringLiteral("Polices"));
    for (const char* name : { "A", "B", "C" })
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(name)));

    WatchedFolderDialog dialog;
    // It starts at home, whatever the program's working folder.
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(sandbox.home()).absolutePath());
    // Fails if the sandbox home equals the working folder, so the check above cannot pass merely
    // by falling back to the current path.
    EXPECT_NE(dialog.directory().absolutePath(), QDir::currentPath());
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Surveiller"));
    auto* message = dialog.findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
        QStringLiteral("Choisissez un ou plusieurs dossiers de polices. Glyphora les affiche sans les installer."));

    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Extended selection lets the select() calls below add rows to the selection without clearing
    // earlier ones.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    dialog.setDirectory(root);
    // The folder model fills in from a worker thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 3; }, kEventuallyMs));
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
        // B is skipped, so the test proves that only the selected rows come back, not every listed
        // folder.
        if (index.data().toString() != QStringLiteral("B"))
            list->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Invoking the slot by name from the same thread runs it directly, so result() is already set
    // on the next line.
    QMetaObject::invokeMethod(&dialog, "accept");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QStringList chosen = dialog.selectedFiles();
    // The selection order is not what is under test, so both lists are compared sorted.
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList { root + QStringLiteral("/A"), root + QStringLiteral("/C") }));
}
