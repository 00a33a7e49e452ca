/*
 * Works out the colours and fonts the widgets share, each from a palette or the system fonts at
 * call time. Label and fill shades are WindowText at fixed opacities. toneColour picks among them
 * and two hues. readable blends a hue toward WindowText until it meets kReadableContrast against
 * every background text is drawn on.
 */
#include "ui/widgets/Styles.h"

#include <QFontDatabase>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Styles {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the alpha rather than replacing it: alpha 0.5 with opacity 0.5 gives 0.25.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Pixel size rounded to whole pixels: 11.5 gives 12.
    result.setPixelSize(qRound(pixelSize));
    result.setWeight(weight);
    return result;
}

QFont monospaceFont(qreal pixelSize)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPixelSize(qRound(pixelSize));
    return result;
}

QColor primaryLabel(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.85);
}
QColor secondaryLabel(const QPalette& palette)
{
    // The platform's 55 % falls under 4.5:1 on the faint fill of boxes in both schemes.
    return withAlpha(palette.color(QPalette::WindowText), 0.65);
}
QColor tertiaryLabel(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.26);
}
QColor quaternaryLabel(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.16);
}
QColor quaternaryFill(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.1);
}
QColor separator(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.1);
}
QColor accent(const QPalette& palette)
{
    return palette.color(QPalette::Highlight);
}
QColor material(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::Window), 0.94);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // Only WindowText changes, in a copy of the widget's own palette, so its other roles stay as
    // they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QColor toneColour(Tone tone, const QPalette& palette)
{
    switch (tone) {
    case Tone::primary:
        return primaryLabel(palette);
    case Tone::secondary:
        return secondaryLabel(palette);
    case Tone::separator:
        return separator(palette);
    case Tone::green:
        return readable(green(), palette);
    case Tone::orange:
        return readable(orange(), palette);
    }
    return {};
}

namespace {

double luminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        // Relative luminance of an sRGB colour: each channel is made linear, then weighted; white
        // gives 1, black 0.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

QColor laidOver(const QColor& colour, const QColor& background)
{
    const double alpha = colour.alphaF();
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    // The colour blended over the background by its alpha, with an opaque result; an opaque colour
    // comes back unchanged.
    return QColor::fromRgbF(static_cast<float>(mix(colour.redF(), background.redF())),
        static_cast<float>(mix(colour.greenF(), background.greenF())),
        static_cast<float>(mix(colour.blueF(), background.blueF())));
}

} // namespace

double contrast(const QColor& colour, const QColor& background)
{
    // The colour is first laid over the background, so a translucent colour is judged as it shows.
    // The ratio runs from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05).
    const double top = luminance(laidOver(colour, background));
    const double bottom = luminance(background);
    return (std::max(top, bottom) + 0.05) / (std::min(top, bottom) + 0.05);
}

QList<QColor> textBackgrounds(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    // The faint fill is laid over the window, as it shows there.
    return { window, palette.color(QPalette::Base), palette.color(QPalette::AlternateBase),
        laidOver(quaternaryFill(palette), window) };
}

QColor readable(const QColor& colour, const QPalette& palette)
{
    const QList<QColor> backgrounds = textBackgrounds(palette);
    const QColor text = palette.color(QPalette::WindowText);
    const auto fits = [&backgrounds](const QColor& candidate) {
        return std::all_of(backgrounds.cbegin(), backgrounds.cend(),
            [&candidate](const QColor& background) { return contrast(candidate, background) >= kReadableContrast; });
    };
    // Twenty-one candidates, each 5 % further toward WindowText: step 0 is the hue itself and step
    // 10 is halfway. The first that clears every background wins, and WindowText is returned when
    // none does.
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = laidOver(withAlpha(text, step / 20.0), colour);
        if (fits(candidate))
            return candidate;
    }
    return text;
}

QColor red()
{
    return QColor(255, 59, 48);
}
QColor orange()
{
    return QColor(255, 149, 0);
}
QColor yellow()
{
    return QColor(255, 204, 0);
}
QColor green()
{
    return QColor(52, 199, 89);
}
QColor teal()
{
    return QColor(48, 176, 199);
}
QColor blue()
{
    return QColor(0, 122, 255);
}
QColor purple()
{
    return QColor(175, 82, 222);
}
QColor pink()
{
    return QColor(255, 45, 85);
}
QColor gray()
{
    return QColor(142, 142, 147);
}

} // namespace Styles
