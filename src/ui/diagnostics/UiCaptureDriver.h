#pragma once

#include "diagnostics/CaptureDriver.h"

#include <memory>

class WindowCapture;

// The scripted capture's window work over the program's widgets: the main window and its views as
// WindowSnapshot finds them, key and pointer events posted to them, captures through the WindowCapture.
//
// The pointer is moved with QCursor::setPos and each position also posted to the main window as a
// mouse move, so the views see the pointer arrive even where the platform moves no real pointer
// (offscreen). Keys are posted to the main window's focus widget (the window itself without one), where
// the arrow-key router and the text fields take them as typed ones.
class UiCaptureDriver final : public CaptureDriver {
public:
    explicit UiCaptureDriver(std::shared_ptr<WindowCapture> capture);

    void setWindowWidth(double width) override;
    bool focusField(const QString& placeholder) override;
    bool bringMainWindowForward() override;
    SidebarFocus focusSidebar() override;
    void pressDownArrow() override;
    std::unique_ptr<Hover> beginHover(const QPointF& point, const QString& output) override;
    void captureMainWindow(const QString& output) override;

    // The widest window the width stage makes: wider ones would need a backing store of gigabytes.
    static constexpr int kMaximumWidth = 16384;
    // Hover bubbles and pop-ups lower than this and wider than the other bound count as small windows,
    // also captured at twice their size.
    static constexpr int kSmallWindowMaximumHeight = 120;
    static constexpr int kSmallWindowMinimumWidth = 40;
    static constexpr qreal kSmallWindowScale = 2.0;

private:
    std::shared_ptr<WindowCapture> m_capture;
};
