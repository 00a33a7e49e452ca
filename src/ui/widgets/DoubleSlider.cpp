/*
 * Maps a double range onto the QSlider's integer steps 0…kSteps and back. setDoubleRange and
 * setDoubleValue store doubles and place the thumb through stepFor. A user move arrives as
 * valueChanged and becomes a double through valueAt. m_placing tells the two paths apart, so a
 * programmatic placement neither rewrites the stored value nor reports a move.
 */
#include "ui/widgets/DoubleSlider.h"

#include "ui/widgets/ScrollingColumn.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

DoubleSlider::DoubleSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    // Never focused by the wheel: a wheel turned over the slider would otherwise take the focus and move it.
    setFocusPolicy(Qt::StrongFocus);
    QSlider::setRange(0, kSteps);
    // With kSteps 1000, an arrow key moves 10 steps (a hundredth of the range) and Page Up/Down
    // moves 100.
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
    connect(this, &QSlider::valueChanged, this, [this](int step) {
        // Set only inside placeThumb. A value outside the range, say 5 in 0…1, puts the thumb at
        // step 1000 but keeps m_value at 5.
        if (m_placing)
            return;
        m_value = valueAt(step, m_minimum, m_maximum);
        emit doubleValueMoved(m_value);
    });
}

void DoubleSlider::setDoubleRange(double minimum, double maximum)
{
    if (!(maximum > minimum))
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    placeThumb();
}

void DoubleSlider::setDoubleValue(double value)
{
    m_value = value;
    placeThumb();
}

int DoubleSlider::stepFor(double value, double minimum, double maximum)
{
    if (!(maximum > minimum) || std::isnan(value))
        return 0;
    const double fraction = std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * kSteps));
}

double DoubleSlider::valueAt(int step, double minimum, double maximum)
{
    const double fraction = std::clamp(step, 0, kSteps) / double(kSteps);
    // The ends give the bounds exactly.
    if (step >= kSteps)
        return maximum;
    return minimum + fraction * (maximum - minimum);
}

void DoubleSlider::placeThumb()
{
    m_placing = true;
    setValue(stepFor(m_value, m_minimum, m_maximum));
    m_placing = false;
}

void DoubleSlider::wheelEvent(QWheelEvent* event)
{
    if (hasFocus() || !ScrollingColumn::forwardWheel(this, event))
        QSlider::wheelEvent(event);
}
