#pragma once

#include <QList>

#include <utility>

// What a wrapped text measured at the last few widths it was asked for. A layout pass asks a text its
// height at each width it tries, pass after pass, and laying the text out is most of such a pass; the
// owner clears the measures whenever what it draws changes (text, font, style, margins).
template <typename Measure> class MeasuresByWidth {
public:
    static constexpr qsizetype kKept = 4;

    // The measure at this width, made by make(width) unless it is kept.
    template <typename Make> const Measure& at(int width, Make&& make)
    {
        for (const auto& [measuredWidth, measure] : std::as_const(m_measures)) {
            if (measuredWidth == width)
                return measure;
        }
        if (m_measures.size() == kKept)
            m_measures.removeFirst();
        m_measures.append({ width, make(width) });
        return m_measures.constLast().second;
    }
    void clear() { m_measures.clear(); }

private:
    QList<std::pair<int, Measure>> m_measures; // the latest last
};
