/*
 * Chooses between a file's embedded preview and its full decode. Both entry points open the source
 * through the same checks and judge a preview by the same threshold, so that what preview() calls
 * enough is what decode() would accept. Full decodes pass through the shared budget, and the state
 * of a call lives in its own source and locals.
 */
#include "core/photo_decoder.h"

#include "core/decode_budget.h"
#include "core/photo_source.h"

#include <algorithm>
#include <memory>

namespace PhotoDecoder {

namespace {

// An embedded preview this close to the size wanted passes for a decode of the full image.
constexpr double previewLargeEnough = 0.9;

// For a stated 6000 x 4000 and maxPixels 1600 the preview needs a longer side of 1440. For a
// stated 800 x 600 it needs 720, as the full image is no larger than that. A side that is not
// stated counts as maxPixels.
bool largeEnough(const QImage& preview, QSize stated, int maxPixels) {
    const int width = stated.width() > 0 ? stated.width() : maxPixels;
    const int height = stated.height() > 0 ? stated.height() : maxPixels;
    const double target = previewLargeEnough * std::min(std::max(width, height), maxPixels);
    return std::max(preview.width(), preview.height()) >= target;
}

// The file's source when it can be shown at all.
std::unique_ptr<PhotoSource> opened(const QString& path, int maxPixels) {
    if (maxPixels <= 0)
        return nullptr;
    std::unique_ptr<PhotoSource> source = PhotoSource::open(path);
    // A size that is not stated passes this check, so the limit holds only for files that state
    // both sides.
    if (!source || exceedsPixelLimit(source->statedSize()))
        return nullptr;
    return source;
}

// The full decode, within the budget when the image is large; only then is a stop worth the work
// it throws away.
QImage decodeFull(PhotoSource& source, QSize stated, int maxPixels, ImageGeometry::Fit fit,
                  const std::stop_token& stop) {
    // The product is taken in 64 bits because it can exceed an int. An unstated size asks the
    // budget for 0 pixels.
    const qint64 pixels =
        stated.width() > 0 && stated.height() > 0 ? qint64(stated.width()) * stated.height() : 0;
    // Held in a local until the function returns, so the share covers the whole decode.
    const std::optional<DecodeBudget::Share> share = DecodeBudget::current().take(pixels, stop);
    if (!share)
        return {};
    if (pixels > DecodeBudget::largePixels)
        source.stopWhen(stop);
    return source.decodeFull(maxPixels, fit);
}

// Reports the file's stated size rather than that of the reduced image, falling back to the image
// for each side not stated.
DecodedPhoto photoOf(const QImage& image, QSize stated) {
    return DecodedPhoto{image, stated.width() > 0 ? stated.width() : image.width(),
                        stated.height() > 0 ? stated.height() : image.height(), std::nullopt};
}

} // namespace

std::optional<DecodedPhoto> decode(const QString& path, int maxPixels, ImageGeometry::Fit fit,
                                   std::stop_token stop) {
    const std::unique_ptr<PhotoSource> source = opened(path, maxPixels);
    if (!source)
        return std::nullopt;
    const QSize stated = source->statedSize();
    QImage image = source->embeddedThumbnail(maxPixels, fit);
    // A preview that is too small is dropped here, so a failed full decode gives none rather than
    // the small preview.
    if (image.isNull() || !largeEnough(image, stated, maxPixels))
        image = decodeFull(*source, stated, maxPixels, fit, stop);
    if (image.isNull())
        return std::nullopt;
    return photoOf(image, stated);
}

std::optional<Preview> preview(const QString& path, int maxPixels) {
    // Asked before the file is opened as a source, which spares reading it for a preview nobody
    // needs.
    if (PhotoSource::decodesSmallQuickly(path))
        return std::nullopt;
    const std::unique_ptr<PhotoSource> source = opened(path, maxPixels);
    if (!source)
        return std::nullopt;
    const QSize stated = source->statedSize();
    const QImage image = source->embeddedThumbnail(maxPixels, ImageGeometry::Fit::exact);
    if (image.isNull())
        return std::nullopt;
    return Preview{photoOf(image, stated), largeEnough(image, stated, maxPixels)};
}

} // namespace PhotoDecoder
