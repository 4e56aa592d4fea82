#pragma once

#include "platform/error.h"

#include <QImage>
#include <QString>

class PacketDigest;

// Writes one picture as a still H.264 QuickTime movie: the same frame at 30 frames a second, so
// that any stretch of the movie can be cut and still holds frames. Blocks while it works: on a
// worker only.
namespace encoder {

// The picture's sides must be even. The target is written as QuickTime whatever its name; every
// packet handed to the container goes into digest. On failure what was written may remain for
// the caller to remove.
Status encodeStill(const QImage& picture, double seconds, const QString& target,
                   PacketDigest& digest);

} // namespace encoder
