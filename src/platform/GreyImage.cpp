#include "platform/GreyImage.h"

#include <QPainter>

namespace GreyImage {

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
