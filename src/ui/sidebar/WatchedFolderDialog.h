#pragma once

#include <QFileDialog>
#include <QStringList>

#include <optional>

// The folder chooser of the "watch a font folder" commands. Qt's own dialog, not the desktop's: the
// desktop dialogs choose one folder only, while Qt's lets its file views select several.
class WatchedFolderDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit WatchedFolderDialog(QWidget* parent = nullptr);

    // Runs the dialog modally: nothing when it is cancelled, else the chosen folders in its order (which
    // the caller hands to LibraryState::addWatchedFolder, even when empty).
    static std::optional<QStringList> choose(QWidget* parent);
};
