#pragma once

#include "ui/widgets/MeasuresByWidth.h"

#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>

// A value the user can select and copy, wrapped to the widget's width at spaces where it can and
// anywhere else where it must: a long unbroken token (a version string, a path) breaks rather than
// widening its column. It is as tall as its wrapped text, or as its first maxLines lines. Its colour is
// the palette's WindowText, as a label's.
//
// Drawn with one QTextLayout, laid out again only when the text, the font or the width changes: the
// inspector refills dozens of values at every step through the library, which a text editor per value
// made costly. A layout pass asks the height at several widths in turn, so the heights measured since
// the last change are kept apart from the drawn layout. A drag selects (a double click the whole value); Ctrl+C and the
// context menu copy the selection as it stands in the value, never with the breaks the wrapping made.
class SelectableText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit SelectableText(QWidget* parent = nullptr);
    ~SelectableText() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    // 0: no limit.
    void setMaximumLines(int lines);

    QString selectedText() const;
    void selectAll();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text laid out at a width; the layout is kept for the width it was made for.
    const QTextLayout& laidOut(int width) const;
    int lineCount(const QTextLayout& layout) const;
    void forgetLayout();
    int positionAt(const QPointF& point) const;
    void copySelection() const;

    QString m_text;
    int m_maximumLines = 0;
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable int m_layoutWidth = -1;
    mutable MeasuresByWidth<int> m_heights; // since the text, lines or font changed
    int m_anchor = 0;
    int m_cursor = 0;
};
