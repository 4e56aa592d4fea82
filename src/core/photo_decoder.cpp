#include "core/photo_decoder.h"

#include "core/decode_budget.h"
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

// The full decode, within the budget when the image is large; only then is a stop worth the work
// it throws away.
QImage decodeFull(PhotoSource& source, QSize stated, int maxPixels, const std::stop_token& stop) {
    const qint64 pixels =
        stated.width() > 0 && stated.height() > 0 ? qint64(stated.width()) * stated.height() : 0;
    const std::optional<DecodeBudget::Share> share = DecodeBudget::shared().take(pixels, stop);
    if (!share)
        return {};
    if (pixels > DecodeBudget::largePixels)
        source.stopWhen(stop);
    return source.decodeFull(maxPixels);
}

} // namespace

std::optional<DecodedPhoto> decode(const QString& path, int maxPixels, std::stop_token stop) {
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
        image = decodeFull(*source, stated, maxPixels, stop);
    if (image.isNull())
        return std::nullopt;
    return DecodedPhoto{image, stated.width() > 0 ? stated.width() : image.width(),
                        stated.height() > 0 ? stated.height() : image.height(), std::nullopt};
}

} // namespace PhotoDecoder
