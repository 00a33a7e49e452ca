#pragma once

#include <QAbstractButton>

// A small on/off switch: a rounded track, filled with the accent colour when on, and a round knob.
class MiniSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 26;
    static constexpr int kHeight = 15;

    explicit MiniSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return { kWidth, kHeight }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
