#pragma once

#include "core/decoded_photo.h"
#include "core/image_geometry.h"

#include <QSize>
#include <QString>

#include <optional>
#include <stop_token>

// Decodes a photo file straight to the size it is shown at, upright. Keeps no state; safe on any
// thread.
namespace PhotoDecoder {

// Larger images are refused from their header, before anything is decoded.
constexpr qint64 pixelLimit = 600'000'000;

// True when both sides are stated and their product is over the limit.
inline bool exceedsPixelLimit(QSize stated) {
    return stated.width() > 0 && stated.height() > 0 &&
           qint64(stated.width()) * stated.height() > pixelLimit;
}

// The photo with its longer side at most maxPixels (never enlarged), taken from the preview
// embedded in the file when that is large enough; none when the file cannot be shown. A full
// decode of a very large image waits for its share of the process's DecodeBudget, so never call
// this on the main thread; it gives up, with none, once the stop is requested.
std::optional<DecodedPhoto> decode(const QString& path, int maxPixels,
                                   ImageGeometry::Fit fit = ImageGeometry::Fit::exact,
                                   std::stop_token stop = {});

// The preview embedded in a file, as a quick first answer while the full image decodes.
struct Preview {
    DecodedPhoto photo;
    // The preview passes for the decode of the full image at that size: decode would return it.
    bool enough = false;
};

// The file's embedded preview fitted to maxPixels and upright; none when there is none, when the
// file cannot be shown, or when the file decodes small about as fast as its preview.
std::optional<Preview> preview(const QString& path, int maxPixels);

} // namespace PhotoDecoder
