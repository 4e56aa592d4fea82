#pragma once

#include <QImage>
#include <QSize>

// Sizes and turns shared by every image format the decoder reads.
namespace ImageGeometry {

// The size with its longer side at most maxPixels, keeping the aspect; never larger than size.
QSize fitted(QSize size, int maxPixels);

// The image scaled down to fit maxPixels; returned unchanged when it already fits.
QImage fitted(const QImage& image, int maxPixels);

// The image with the EXIF orientation (1 to 8) applied, so that it stands upright.
QImage oriented(const QImage& image, int exifOrientation);

// EXIF orientations 5 to 8 turn the image a quarter, swapping width and height.
bool swapsSides(int exifOrientation);

// The common drawing formats: 32-bit, premultiplied when the image has alpha.
QImage forDrawing(const QImage& image);

} // namespace ImageGeometry
