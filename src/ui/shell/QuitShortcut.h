#pragma once

#include <QObject>

#include <functional>

// Ctrl+Q quits from every window of the program. The main window's "Quitter" item holds the shortcut, but
// Qt does not let a window's shortcuts act while a sheet (a window-modal dialog: identify, the library
// manager, a file dialog, a prompt) or another window has the keyboard. Installed on the application, this
// filter takes the Ctrl+Q presses that nothing else handled and quits.
class QuitShortcut : public QObject {
    Q_OBJECT

public:
    explicit QuitShortcut(std::function<void()> quit, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_quit;
};
