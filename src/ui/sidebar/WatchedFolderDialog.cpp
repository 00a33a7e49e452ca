/*
 * Sets up Qt's own folder chooser, opening at the home folder, so its file views can select
 * several folders at once. It adds a full-width explanatory line under the dialog's grid. choose
 * runs it modally and returns either the selection or nothing.
 */
#include "ui/sidebar/WatchedFolderDialog.h"

#include "platform/Paths.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>

WatchedFolderDialog::WatchedFolderDialog(QWidget* parent)
    : QFileDialog(parent)
{
    // The views looked up below by name belong to Qt's own dialog, not to a native one.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    setDirectory(Paths::home());
    const QString prompt = tr("Surveiller");
    setWindowTitle(prompt);
    setLabelText(QFileDialog::Accept, prompt);

    // The two file views are named by Qt; the sidebar of places, also a list view, keeps single selection.
    for (const char* name : { "listView", "treeView" }) {
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name)))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    auto* message = new QLabel(
        tr("Choisissez un ou plusieurs dossiers de polices. Glyphora les affiche sans les installer."), this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    // Appended as a new row spanning every column; if the layout is not a grid, the label is left
    // unplaced.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
}

std::optional<QStringList> WatchedFolderDialog::choose(QWidget* parent)
{
    WatchedFolderDialog dialog(parent);
    // A cancelled dialog yields nullopt, which is distinct from an accepted empty list.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}
