#pragma once

#include <QImage>
#include <QSize>

// Sizes and turns shared by every image format the decoder reads.
namespace ImageGeometry {

// How near a decoder's own scaled size must come to the size asked for. `exact` scales down
// from the decoder's next larger step. `close` keeps the decoder's own size when it lands between
// closeEnough of the target and the target: an image for the screen is scaled when it is painted
// anyway, and the next larger step costs several times as much. Nothing is ever enlarged.
enum class Fit { exact, close };
constexpr double closeEnough = 0.9;

inline int longestSide(QSize size) {
    return size.width() > size.height() ? size.width() : size.height();
}

// The size with its longer side at most maxPixels, keeping the aspect; never larger than size.
QSize fitted(QSize size, int maxPixels);

// The size scaled with its aspect to fill the box along one side, up or down, the other side
// rounded to the nearest pixel and at least one; empty for an empty size or box.
QSize fittedInto(QSize size, QSize box);

// The image scaled down to fit maxPixels; returned unchanged when it already fits.
QImage fitted(const QImage& image, int maxPixels);

// The image with the EXIF orientation (1 to 8) applied, so that it stands upright.
QImage oriented(const QImage& image, int exifOrientation);

// EXIF orientations 5 to 8 turn the image a quarter, swapping width and height.
bool swapsSides(int exifOrientation);

// The common drawing formats: 32-bit, premultiplied when the image has alpha. Converted in place
// when the image is not shared.
QImage forDrawing(QImage image);

} // namespace ImageGeometry
