#pragma once

#include <QObject>

class QKeyEvent;
class QMainWindow;

// The main window's menu commands before the key bindings of its text fields. A line edit claims some keys
// for itself before any shortcut is looked at, and under X11 those include Ctrl+E (end of line, as in Emacs),
// Ctrl+U and Ctrl+K: with the focus in the sample text field, Ctrl+E moved the cursor instead of exporting a
// specimen, and the file name typed next went into the sample. Installed on the application, this filter
// turns down a field's claim on a key that an enabled command of the window's menus holds, so the command
// acts; every other key, the field's editing keys included, stays the field's.
class MenuShortcutsFirst : public QObject {
    Q_OBJECT

public:
    // Watches the window's own widgets; goes with the window.
    explicit MenuShortcutsFirst(QMainWindow& window);

    // Whether an enabled command of the window's menus, or of their submenus, has the key as its shortcut.
    static bool isMenuShortcut(const QMainWindow& window, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& m_window;
};
