#pragma once

#include <QString>
#include <QTextEdit>

// A value the user can select and copy, wrapped to the widget's width at spaces where it can and
// anywhere else where it must: a long unbroken token (a version string, a path) breaks rather than
// widening its column. It never scrolls itself: it is as tall as its wrapped text, or as its first
// maxLines lines, and the wheel goes on to the column it sits in. Its text colour is the palette's
// WindowText, as a label's.
class SelectableText : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit SelectableText(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // 0: no limit.
    void setMaximumLines(int lines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void followWindowText();

    QString m_text;
    int m_maximumLines = 0;
    int m_measuredWidth = -1;
    int m_measuredHeight = 0;
};
