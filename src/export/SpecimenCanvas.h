#pragma once

#include "core/FontRecord.h"

#include <QPointF>
#include <QRectF>
#include <QString>

// What a specimen page is drawn on. The page is laid out in points with its origin at the bottom-left
// corner of the page and y pointing up, so the layout's cursor only ever moves down by what it sets; the
// canvas alone turns those positions into its device's (y down). Measuring goes through the canvas too,
// so the layout can be checked on exact, made-up metrics.
class SpecimenCanvas {
public:
    // Texts set in the system fonts, laid out as wrapping blocks.
    enum class BlockStyle {
        familyName, // medium weight, 26 points, black
        metadata, // regular, 9 points, grey
        heading, // semibold, 7.5 points, grey
        footer, // monospaced, 7 points, grey
    };

    struct LineMetrics {
        double ascent = 0;
        double descent = 0;
    };

    virtual ~SpecimenCanvas() = default;

    // The height the text needs at this width, wrapping onto as many lines as it takes.
    virtual double blockHeight(const QString& text, BlockStyle style, double width) = 0;
    // Lays the text out from the top of the rectangle whose lower-left corner is (rect.x(), rect.y()), y up,
    // and draws the lines that fit in its height.
    virtual void drawBlock(const QString& text, BlockStyle style, const QRectF& rect) = 0;
    // The ascent and descent of the face at this size in points.
    virtual LineMetrics lineMetrics(const FontRecord& face, double size) = 0;
    // One line in the face, black, its baseline starting at `baselineStart` (y up); a line wider than
    // maxWidth is cut at its end and ends with "…".
    virtual void drawLine(
        const QString& text, const FontRecord& face, double size, QPointF baselineStart, double maxWidth)
        = 0;
    // Whether the face's own file still gives the face (one truncated in place or damaged since it was
    // read does not): the page leaves such a face out and says so rather than draw it in another font.
    virtual bool reads(const FontRecord& face)
    {
        Q_UNUSED(face);
        return true;
    }
};
