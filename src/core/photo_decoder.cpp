#include "core/photo_decoder.h"

#include "core/photo_source.h"

#include <algorithm>

namespace PhotoDecoder {

namespace {

// An embedded preview this close to the size wanted passes for a decode of the full image.
constexpr double previewLargeEnough = 0.9;

bool largeEnough(const QImage& preview, QSize stated, int maxPixels) {
    const int width = stated.width() > 0 ? stated.width() : maxPixels;
    const int height = stated.height() > 0 ? stated.height() : maxPixels;
    const double target = previewLargeEnough * std::min(std::max(width, height), maxPixels);
    return std::max(preview.width(), preview.height()) >= target;
}

} // namespace

std::optional<DecodedPhoto> decode(const QString& path, int maxPixels) {
    if (maxPixels <= 0)
        return std::nullopt;
    const std::unique_ptr<PhotoSource> source = PhotoSource::open(path);
    if (!source)
        return std::nullopt;
    const QSize stated = source->statedSize();
    if (exceedsPixelLimit(stated))
        return std::nullopt;
    QImage image = source->embeddedThumbnail(maxPixels);
    if (image.isNull() || !largeEnough(image, stated, maxPixels))
        image = source->decodeFull(maxPixels);
    if (image.isNull())
        return std::nullopt;
    return DecodedPhoto{image, stated.width() > 0 ? stated.width() : image.width(),
                        stated.height() > 0 ? stated.height() : image.height(), std::nullopt};
}

} // namespace PhotoDecoder
