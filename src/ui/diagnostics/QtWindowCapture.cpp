/*
 * Lists the application's visible top-level windows and ranks each into a layer by its window
 * type. It also renders a listed window's widget into a transparent image at a given scale. grab
 * finds the window again by native id, so a window closed in between yields an error message
 * instead of an image.
 */
#include "ui/diagnostics/QtWindowCapture.h"

#include "ui/diagnostics/WindowSnapshot.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>

int QtWindowCapture::layer(Qt::WindowType type)
{
    switch (type) {
    case Qt::Tool:
        return kToolLayer;
    case Qt::ToolTip:
    case Qt::Popup:
        return kPopupLayer;
    default:
        return kNormalLayer;
    }
}

WindowCapture::Listing QtWindowCapture::windows()
{
    Listing listing;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Hidden windows and windows with no platform window are left out of the listing.
        if (!window->isVisible() || !window->handle())
            continue;
        listing.windows.append(
            Window { quint64(window->winId()), layer(window->type()), window->frameGeometry(), window->title() });
    }
    return listing;
}

WindowCapture::Image QtWindowCapture::grab(const Window& listed, qreal scale)
{
    QWidget* widget = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && quint64(window->winId()) == listed.id) {
            widget = WindowSnapshot::widgetOf(window);
            break;
        }
    }
    if (!widget)
        return { {}, QStringLiteral("la fenetre n'est plus a l'ecran") };
    // A zero, negative, NaN or infinite scale falls back to 1; NaN fails the scale > 0 test.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    // Example: a 200 x 40 widget at scale 2 gives a 400 x 80 image with pixel ratio 2, so render
    // still draws in widget coordinates.
    const QSize pixels(int(widget->width() * scale), int(widget->height() * scale));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return { {},
            QStringLiteral("image de %1 x %2 pixels impossible")
                .arg(QString::number(pixels.width()), QString::number(pixels.height())) };
    image.setDevicePixelRatio(scale);
    // Translucent windows (the hover bubble) keep their transparent corners.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return { image, std::nullopt };
}
