#include "ui/widgets/ClampedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The width a lone widget asks for before its layout gives it one.
constexpr int kPreferredWidth = 240;

} // namespace

ClampedText::ClampedText(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(1, maxLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList ClampedText::lines(int width) const
{
    return m_cuts.at(width, [this](int atWidth) { return cut(atWidth); });
}

QStringList ClampedText::cut(int width) const
{
    QStringList result;
    if (m_text.isEmpty() || width <= 0)
        return result;
    // A line feed in the text is a line break of its own, as QTextLayout knows it.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype lastStart = 0;
    while (result.size() < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        result.append(text.mid(line.textStart(), line.textLength()));
    }
    const bool leftOver = layout.createLine().isValid();
    layout.endLayout();
    if (leftOver && !result.isEmpty()) {
        // The last line shown runs on with the rest of its paragraph, cut to the width; it ends in an
        // ellipsis even when the paragraph ends there, since more text follows.
        QString rest = text.mid(lastStart);
        const qsizetype lineBreak = rest.indexOf(QChar::LineSeparator);
        if (lineBreak >= 0)
            rest.truncate(lineBreak);
        const QFontMetricsF metrics(font());
        QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
        if (shown == rest)
            shown = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
        result.last() = shown;
    }
    for (QString& line : result) {
        while (line.endsWith(QChar::LineSeparator))
            line.chop(1);
    }
    return result;
}

int ClampedText::heightForWidth(int width) const
{
    const qsizetype count = lines(width).size();
    return count == 0 ? 0 : static_cast<int>(std::ceil(count * QFontMetricsF(font()).lineSpacing()));
}

QSize ClampedText::sizeHint() const
{
    return { kPreferredWidth, heightForWidth(kPreferredWidth) };
}

QSize ClampedText::minimumSizeHint() const
{
    return { 0, 0 };
}

void ClampedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_cuts.clear();
    updateGeometry();
    update();
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    qreal y = metrics.ascent();
    for (const QString& line : lines(width())) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

void ClampedText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_cuts.clear();
}
