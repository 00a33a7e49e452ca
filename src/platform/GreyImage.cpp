/*
 * flattened makes a picture opaque in two passes over an ARGB32 copy: the first sums each pixel's
 * grey weighted by its alpha and notes whether any pixel is below full opacity, and the second
 * blends every pixel over a white or black ground picked from that weighted mean. overBlack draws
 * an image, scaled, onto a canvas filled with black and converts the result to Grayscale8. The two
 * functions share no state.
 */
#include "platform/GreyImage.h"

#include <QPainter>

namespace GreyImage {

QImage flattened(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    // The non-premultiplied ARGB32 copy lets qAlpha and the colour channels be read directly; if
    // the conversion fails, a null image comes back.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return {};
    // The opacity-weighted mean grey of what the picture shows, and whether anything is not opaque.
    double weightedGrey = 0;
    double opacity = 0;
    bool translucent = false;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        // Each term is at most 255 × 255, so a row sums exactly in qint64 before being added to
        // the double totals.
        qint64 rowGrey = 0;
        qint64 rowOpacity = 0;
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            translucent = translucent || alpha < 255;
            rowGrey += qint64(qGray(row[x])) * alpha;
            rowOpacity += alpha;
        }
        weightedGrey += double(rowGrey);
        opacity += double(rowOpacity);
    }
    if (!translucent)
        return image;
    // Light ink stands out on black, dark ink on white; a picture showing nothing goes on white.
    const int ground = opacity > 0 && weightedGrey / opacity >= 128 ? 0 : 255;
    QImage canvas(pixels.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    // Keeps the source's device pixel ratio, so the flattened image has the same logical size.
    canvas.setDevicePixelRatio(image.devicePixelRatio());
    const auto over
        = [ground](int channel, int alpha) { return (channel * alpha + ground * (255 - alpha) + 127) / 255; };
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            out[x] = qRgb(over(qRed(in[x]), alpha), over(qGreen(in[x]), alpha), over(qBlue(in[x]), alpha));
        }
    }
    return canvas;
}

QImage overBlack(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    QImage canvas(size, QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), image);
    }
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace GreyImage
