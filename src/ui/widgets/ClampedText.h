#pragma once

#include "ui/widgets/MeasuresByWidth.h"

#include <QString>
#include <QStringList>
#include <QWidget>

// Text wrapped to the widget's width, at spaces where it can and anywhere else where it must (so a long
// word or address never widens its column), shown on at most a few lines: when text is left over, the
// last line shown ends in an ellipsis. A layout pass asks the height at several widths in turn: the lines
// cut at the last few widths are kept until the text or the font changes.
class ClampedText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)

public:
    ClampedText(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    // The lines drawn at a width.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList cut(int width) const;

    QString m_text;
    int m_maxLines;
    mutable MeasuresByWidth<QStringList> m_cuts;
};
