#pragma once

#include <QColor>
#include <QWidget>

// A rounded rectangle filled with one colour behind its children.
class FilledBox : public QWidget {
public:
    FilledBox(const QColor& fill, qreal radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    qreal m_radius;
};
