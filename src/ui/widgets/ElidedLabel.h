#pragma once

#include <QLabel>

// A one-line plain text, cut where the mode says when the width is short; it asks for no width of its
// own, so a narrow card or row can take it in.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};
