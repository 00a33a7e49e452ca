#pragma once

#include <QSlider>

// A horizontal slider over a continuous range of doubles, laid on a QSlider of kSteps steps. The value it
// holds may lie outside the range (a value kept from another face): the thumb then stands at the nearer
// end while doubleValue() keeps the value, until the user moves the thumb.
//
// Inside a scrolling column the wheel belongs to the column: a slider passes wheel events on unless it
// has the keyboard focus (a click or Tab gives it), so scrolling over it never moves its value.
class DoubleSlider : public QSlider {
    Q_OBJECT

public:
    static constexpr int kSteps = 1000;

    explicit DoubleSlider(QWidget* parent = nullptr);

    // Keeps the value; moves the thumb. The range is used only when maximum > minimum.
    void setDoubleRange(double minimum, double maximum);
    double doubleMinimum() const { return m_minimum; }
    double doubleMaximum() const { return m_maximum; }

    double doubleValue() const { return m_value; }
    // Sets the value without reporting it as moved.
    void setDoubleValue(double value);

    // Where the thumb stands for a value in a range: 0…kSteps, clamped.
    static int stepFor(double value, double minimum, double maximum);
    static double valueAt(int step, double minimum, double maximum);

signals:
    // The user moved the thumb (drag, click, keys, wheel).
    void doubleValueMoved(double value);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeThumb();

    double m_minimum = 0;
    double m_maximum = 1;
    double m_value = 0;
    bool m_placing = false;
};
