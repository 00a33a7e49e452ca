#pragma once

#include <QWidget>

// Drawn over the detail column while a dragged image hovers it: a faint accent wash and, in the middle,
// a rounded bubble saying the image can be dropped to identify its font. It never takes mouse events.
class ImageDropHighlight : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kWashOpacity = 0.08;
    static constexpr int kHorizontalPadding = 22;
    static constexpr int kVerticalPadding = 14;
    static constexpr qreal kCornerRadius = 12.0;
    static constexpr int kSymbolSize = 20;
    static constexpr int kSymbolSpacing = 8;
    static constexpr qreal kTitle3 = 15.0;

    explicit ImageDropHighlight(QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
