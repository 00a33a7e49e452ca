#pragma once

#include "ui/diagnostics/WindowCapture.h"

#include <Qt>

// The capture over Qt: the visible top-level windows of QGuiApplication, drawn by QWidget::render into
// an image, which works on every platform plugin (offscreen included) and never shows the pointer.
class QtWindowCapture final : public WindowCapture {
public:
    static int layer(Qt::WindowType type);

    Listing windows() override;
    Image grab(const Window& window, qreal scale) override;
};
