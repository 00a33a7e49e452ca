/*
 * Paints the bar by hand: the constructor fixes a 0 to kSteps range and a fixed height,
 * setFraction maps a share onto that range, and paintEvent draws a rounded track with a rounded
 * accent bar over the part done.
 */
#include "ui/widgets/InstallProgressBar.h"

#include "ui/widgets/Styles.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

InstallProgressBar::InstallProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setRange(0, kSteps);
    setValue(0);
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

void InstallProgressBar::setFraction(double fraction)
{
    // Clamped, then rounded to a step: 0.4567 gives 456.7, stored as 457.
    setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps)));
}

QSize InstallProgressBar::sizeHint() const
{
    return { 120, kHeight };
}

QSize InstallProgressBar::minimumSizeHint() const
{
    return { 2 * kHeight, kHeight };
}

void InstallProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, Styles::quaternaryFill(palette()));
    const int span = std::max(1, maximum() - minimum());
    const qreal done = std::clamp(qreal(value() - minimum()) / span, 0.0, 1.0);
    if (done <= 0)
        return;
    QRectF bar = track;
    // At least as wide as it is high, so a small share shows as a dot: on a 200-wide track, 0.01
    // gives 2, drawn 6 wide.
    bar.setWidth(std::max(track.height(), track.width() * done));
    QPainterPath barPath;
    barPath.addRoundedRect(bar, radius, radius);
    painter.fillPath(barPath, Styles::accent(palette()));
}
