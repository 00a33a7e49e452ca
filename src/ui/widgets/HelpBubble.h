#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

// The content of a hover-help bubble: a semibold title over an optional secondary detail, at most
// kMaxTextWidth wide; long details grow the bubble downward. A frameless top-level window that never
// takes focus or input, reused for every bubble.
class HelpBubble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString detail READ detail)

public:
    static constexpr int kMaxTextWidth = 280;
    static constexpr int kHorizontalPadding = 9;
    static constexpr int kVerticalPadding = 6;
    static constexpr int kSpacing = 3;
    static constexpr qreal kCornerRadius = 7.0;

    explicit HelpBubble(QWidget* parent = nullptr);

    // An empty detail shows the title alone.
    void setContent(const QString& title, const QString& detail);
    QString title() const;
    QString detail() const;

    // The size the bubble takes for its content: text no wider than kMaxTextWidth, plus padding.
    QSize fittingSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_detail;
};
