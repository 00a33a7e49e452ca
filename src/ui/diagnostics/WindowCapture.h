#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The capture service of the window diagnostics: which of the program's windows are on screen, and a
// window drawn into an image. Each answer is whole or an error text.
class WindowCapture {
public:
    // Window layers, as the window lists of the diagnostics write them.
    static constexpr int kNormalLayer = 0; // windows and dialogs
    static constexpr int kToolLayer = 3; // tool windows, kept above the others
    static constexpr int kPopupLayer = 101; // tooltips, hover bubbles and pop-ups

    struct Window {
        quint64 id = 0;
        int layer = kNormalLayer;
        QRect frame; // frame geometry, in global coordinates
        QString title;
        bool operator==(const Window& other) const = default;
    };

    struct Listing {
        QList<Window> windows;
        std::optional<QString> error; // set when the windows could not be listed
    };

    struct Image {
        QImage image;
        std::optional<QString> error; // set when the window could not be drawn
    };

    virtual ~WindowCapture() = default;

    // The program's visible top-level windows, in the application's order.
    virtual Listing windows() = 0;
    // The listed window drawn at `scale` pixels per point: its size in points times the scale, each side
    // with the fraction dropped.
    virtual Image grab(const Window& window, qreal scale) = 0;
};
