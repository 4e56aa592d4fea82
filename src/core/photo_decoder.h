#pragma once

#include "core/decoded_photo.h"

#include <QString>

#include <optional>

// Decodes a photo file straight to the size it is shown at, upright. Keeps no state; safe on any
// thread.
namespace PhotoDecoder {

// Larger images are refused from their header, before anything is decoded.
constexpr qint64 pixelLimit = 600'000'000;

// The photo with its longer side at most maxPixels (never enlarged), taken from the preview
// embedded in the file when that is large enough; none when the file cannot be shown.
std::optional<DecodedPhoto> decode(const QString& path, int maxPixels);

} // namespace PhotoDecoder
