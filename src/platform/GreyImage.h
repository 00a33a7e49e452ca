#pragma once

#include <QImage>
#include <QSize>

// The 8-bit grey form in which text recognition and identification read an image: drawn over black,
// so transparent pixels count as black, and scaled smoothly to the size asked for.
namespace GreyImage {

// A Grayscale8 image of that size; a null image when the source is null or the size is empty.
QImage overBlack(const QImage& image, QSize size);
inline QImage overBlack(const QImage& image)
{
    return overBlack(image, image.size());
}

} // namespace GreyImage
