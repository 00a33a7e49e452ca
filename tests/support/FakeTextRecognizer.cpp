/*
 * Stands in for a recognizer. A handler, when set, answers each call; otherwise the stored result
 * does. line() builds a box for each character for tests.
 */
#include "FakeTextRecognizer.h"

TextRecognizer::Result FakeTextRecognizer::recognize(const QImage& image)
{
    ++m_calls;
    if (handler)
        return handler(image);
    std::lock_guard lock(m_mutex);
    return m_result;
}

void FakeTextRecognizer::setResult(const Result& result)
{
    std::lock_guard lock(m_mutex);
    m_result = result;
}

TextRecognizer::Line FakeTextRecognizer::line(const QString& text, const QList<QRectF>& wordBoxes)
{
    Line result;
    result.text = text;
    qsizetype word = -1;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char(' ')) {
            result.boxes.append(std::nullopt);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text.at(end) != QLatin1Char(' '))
            ++end;
        ++word;
        // The n-th run of non-spaces takes wordBoxes[n], or an empty box when there are fewer
        // boxes, and is cut into equal slices, one per UTF-16 unit. "ab c" with boxes (0,0,20,10)
        // and (30,0,10,10) gives a at x 0 width 10, b at 10, none for the space, and c at 30 width
        // 10.
        const QRectF box = wordBoxes.value(word);
        const qsizetype units = end - i;
        for (qsizetype unit = 0; unit < units; ++unit) {
            const double width = box.width() / double(units);
            result.boxes.append(QRectF(box.left() + unit * width, box.top(), width, box.height()));
        }
        i = end;
    }
    return result;
}
