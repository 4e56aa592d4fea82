/*
 * Works out target sizes in whole pixels and produces scaled, turned or converted images from
 * them. The size overload of fitted decides what the image overload scales to. No state is kept
 * between calls.
 */
#include "core/image_geometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ImageGeometry {

QSize fitted(QSize size, int maxPixels) {
    const int longer = std::max(size.width(), size.height());
    // A size with no positive side leaves here too, so the division below never meets zero.
    if (longer <= maxPixels || longer <= 0)
        return size;
    const double scale = static_cast<double>(maxPixels) / longer;
    const auto side = [scale, maxPixels, longer](int pixels) {
        // The longer side takes maxPixels exactly, free of rounding; 5000 x 20 at 100 gives 100 x
        // 1, since 0.4 rounds to 0 and is raised.
        return pixels == longer ? maxPixels
                                : std::max(1, static_cast<int>(std::lround(pixels * scale)));
    };
    return {side(size.width()), side(size.height())};
}

QSize fittedInto(QSize size, QSize box) {
    if (size.isEmpty() || box.isEmpty())
        return {};
    const qint64 w = size.width();
    const qint64 h = size.height();
    // Whole numbers throughout, so that every caller lands on the same pixel.
    const auto across = [](qint64 side, qint64 numerator, qint64 denominator) {
        // Adding half the divisor rounds to nearest: 4000 x 3000 in a 1000 x 1000 box gives
        // 6004000 / 8000, so 750.
        return static_cast<int>(
            std::max<qint64>(1, (2 * side * numerator + denominator) / (2 * denominator)));
    };
    // Compares the aspect ratios by cross-multiplying; an image relatively wider than the box
    // fills its width.
    if (w * box.height() >= h * box.width())
        return {box.width(), across(box.width(), h, w)};
    return {across(box.height(), w, h), box.height()};
}

QImage fitted(const QImage& image, int maxPixels) {
    const QSize target = fitted(image.size(), maxPixels);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool swapsSides(int exifOrientation) {
    return exifOrientation >= 5 && exifOrientation <= 8;
}

QImage oriented(const QImage& image, int exifOrientation) {
    // Mirrors first, then the quarter turn clockwise, as the orientation tag describes the file.
    const auto turned = [](const QImage& source, int degrees) {
        return source.transformed(QTransform().rotate(degrees));
    };
    switch (exifOrientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return turned(image, 180);
    case 4:
        return image.mirrored(false, true);
    // Flipping top to bottom before the turn swaps rows with columns, keeping the top left corner
    // in place.
    case 5:
        return turned(image.mirrored(false, true), 90);
    case 6:
        return turned(image, 90);
    case 7:
        return turned(image.mirrored(true, false), 90);
    case 8:
        return turned(image, 270);
    // 1 and values outside the EXIF range change nothing.
    default:
        return image;
    }
}

QImage forDrawing(QImage image) {
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

} // namespace ImageGeometry
