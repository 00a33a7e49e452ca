#pragma once

#include <QImage>
#include <QSize>

// The forms in which text recognition and identification read an image the user handed in.
namespace GreyImage {

// The picture as it is seen, without transparency: an image with transparent or translucent pixels is
// drawn over white, or over black when what it shows is light (white lettering exported on a transparent
// ground would vanish on white), so that the ink keeps its contrast with the ground. The choice weighs
// each pixel's grey level by its opacity. An image without transparency comes back as it is; a null
// image stays null.
QImage flattened(const QImage& image);

// A Grayscale8 image of that size, drawn over black and scaled smoothly; a null image when the source is
// null or the size is empty. Flatten an image with transparency first: its transparent pixels count as
// black here.
QImage overBlack(const QImage& image, QSize size);
inline QImage overBlack(const QImage& image)
{
    return overBlack(image, image.size());
}

} // namespace GreyImage
