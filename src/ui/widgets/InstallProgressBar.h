#pragma once

#include <QProgressBar>

// The thin bar of an install under way, alike on the Google card and in its inspector: a rounded track in
// the faint fill with the accent over the part done. Drawn by hand because the style's bar, empty, is a
// white sunken box that reads as a text field. Values run over 0…kSteps.
class InstallProgressBar : public QProgressBar {
public:
    static constexpr int kSteps = 1000;
    static constexpr int kHeight = 6;

    explicit InstallProgressBar(QWidget* parent = nullptr);

    // The share done, 0 to 1 (clamped).
    void setFraction(double fraction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
