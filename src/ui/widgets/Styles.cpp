#include "ui/widgets/Styles.h"

#include <QFontDatabase>
#include <QWidget>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

namespace Styles {

QFont font(qreal pixelSize, QFont::Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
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
    return withAlpha(palette.color(QPalette::WindowText), 0.55);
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
    case Tone::tertiary:
        return tertiaryLabel(palette);
    case Tone::separator:
        return separator(palette);
    case Tone::green:
        return green();
    case Tone::orange:
        return orange();
    }
    return {};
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
