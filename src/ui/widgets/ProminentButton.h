#pragma once

#include <QAbstractButton>
#include <QString>

// The one action a place offers above all others: white text on the accent colour, in a rounded
// rectangle, at the small control size.
class ProminentButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal kTextSize = 11;
    static constexpr int kHorizontalPadding = 10;
    static constexpr int kHeight = 20;
    static constexpr qreal kCornerRadius = 5;

    explicit ProminentButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
