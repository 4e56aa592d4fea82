#pragma once

#include "platform/error.h"

#include <QByteArrayView>
#include <QString>

// A photo as a short movie that the editor can put on a timeline like any video: the photo
// upright, still for three seconds. Each version of a photo becomes a movie once; the movies stay
// in the cache folder under a name made of the photo's name, path and modification time, so an
// unchanged photo is found again without decoding it. Keeps no state in memory.
namespace StillMovie {

constexpr double seconds = 3;
// The longest side of the movie's picture.
constexpr int maxPixels = 1920;

// The "Stills" folder of the application's caches (platform/cache_folder.h). A movie that an
// earlier version made in the former folder of still movies is found there.
QString defaultFolder();

// FNV-1a, 64 bits, in base 36 with lower-case letters.
QString hashText(QByteArrayView bytes);

// The movie of the photo in folder, made when the folder holds none for this version of it.
// Blocks on a decode and an encode: on a worker only. A photo that can't be decoded fails with
// the exporter's "unsupported" message.
Result<QString> movie(const QString& photo, const QString& folder = defaultFolder());

// How many photos movie() has decoded in this process.
int decodeCount();

} // namespace StillMovie
