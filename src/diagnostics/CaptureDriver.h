#pragma once

#include <QPointF>
#include <QString>

#include <memory>

// What the scripted capture asks of the program's windows. The stages, their order and their waits are
// the capture's (ScriptedCapture); the window work behind each call is the interface's, built over the
// widgets (UiCaptureDriver) and faked in tests. Every call looks the main window up afresh; a hover keeps
// the window it found until it ends.
class CaptureDriver {
public:
    enum class SidebarFocus { taken, refused, missing };

    // One hover of the main window, from its first pointer move to the capture of its bubble.
    class Hover {
    public:
        virtual ~Hover() = default;
        // Moves the pointer to the hover point shifted `offset` points to the left or right.
        virtual void movePointer(double offset) = 0;
        // Reports the hover anchors under the point in "trace.txt" and asks the one retained for its bubble.
        virtual void probe() = 0;
        // Lists the other windows in "bulle.txt", captures a small window in "bulle-sck.png" and the bubble
        // in "bulle.png" with its place in "position.txt".
        virtual void captureBubble() = 0;
    };

    virtual ~CaptureDriver() = default;

    // Sets the main window's frame to that width, keeping its left edge and height; nothing without one.
    virtual void setWindowWidth(double width) = 0;
    // Gives the keyboard focus to the first text field whose placeholder is that text; false when there is
    // no main window or no such field.
    virtual bool focusField(const QString& placeholder) = 0;
    // Activates the main window; false without one.
    virtual bool bringMainWindowForward() = 0;
    // Gives the keyboard focus to the sidebar list: missing without a list.
    virtual SidebarFocus focusSidebar() = 0;
    // Posts one press and release of the down arrow to the main window's focus.
    virtual void pressDownArrow() = 0;
    // Starts a hover of the main window at the point (points from the frame's top-left corner), writing
    // its side files beside `output`; nothing without a main window or a screen for it.
    virtual std::unique_ptr<Hover> beginHover(const QPointF& point, const QString& output) = 0;
    // Captures the main window to the PNG file, or writes why not in its "erreur.txt".
    virtual void captureMainWindow(const QString& output) = 0;
};
