#pragma once

#include <QImage>
#include <QString>

namespace fixtures {

// A HEIC whose primary image is a grid of tileSide tiles, as phones write them, with the
// thumbnail stored at its own size. Fails the process when it cannot write the file.
void writeTiledHeic(const QString& path, const QImage& image, int tileSide,
                    const QImage& thumbnail);

} // namespace fixtures
