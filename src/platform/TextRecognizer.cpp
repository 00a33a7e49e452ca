/*
 * Gives one line's box for a run of its text units by uniting the boxes of those units that have
 * one.
 */
#include "platform/TextRecognizer.h"

#include <algorithm>

std::optional<QRectF> TextRecognizer::Line::box(qsizetype start, qsizetype length) const
{
    std::optional<QRectF> result;
    // The range is clipped to the boxes held, so a negative start begins at 0 and an overlong
    // length stops at the end.
    const qsizetype end = std::min(start + length, boxes.size());
    for (qsizetype i = std::max<qsizetype>(0, start); i < end; ++i) {
        if (const std::optional<QRectF>& unit = boxes.at(i))
            result = result ? result->united(*unit) : *unit;
    }
    return result;
}
