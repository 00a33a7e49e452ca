#pragma once

#include "ui/widgets/MeasuresByWidth.h"

#include <QLabel>

#include <optional>

// A one-line plain text, cut where the mode says when the width is short; it asks for no width of its
// own, so a narrow card or row can take it in.
//
// A card sets another name at each rebind, and QLabel lays the text out three times to size it; the
// label sizes one line itself instead, from the font's advances and height, once per text, whenever the
// font alone draws the text on one line (else it asks QLabel, whose answer it matches). Each paint of the
// card (a rebind, the pointer passing, the selection) would cut the name again: the cut text is kept per
// width until the text or the font changes.
class ElidedLabel final : public QLabel {
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QSize> lineSize() const;
    const QString& shownText(int width);

    Qt::TextElideMode m_mode;
    mutable QString m_hintText; // the text m_hint was measured for
    mutable std::optional<QSize> m_hint;
    QString m_shownFor; // the text m_shown was cut from
    MeasuresByWidth<QString> m_shown;
};
