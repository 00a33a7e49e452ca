#pragma once

#include "app/FamilyBadges.h"
#include "ui/widgets/TextKey.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A small label: a translated text in its colour on the same colour at low opacity, in a rounded
// rectangle (not a capsule). Rows, cards and the inspector mark faces with it ("Variable", "Mono", ...).
class Badge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QColor color READ color)

public:
    static constexpr qreal kFontSize = 9.0;
    static constexpr qreal kHorizontalPadding = 5.0;
    static constexpr qreal kVerticalPadding = 1.5;
    static constexpr qreal kCornerRadius = 3.5;
    static constexpr qreal kFillOpacity = 0.14;

    Badge(const TextKey& text, const QColor& color, QWidget* parent = nullptr);

    // The badge of a family trait with its text and colour; the licence badge carries its hover help.
    static Badge* create(FamilyBadges::Kind kind, QWidget* parent = nullptr);
    static TextKey textKey(FamilyBadges::Kind kind);
    static QColor color(FamilyBadges::Kind kind);

    QString text() const { return m_key.text(); }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextKey m_key;
    QColor m_color;
};
