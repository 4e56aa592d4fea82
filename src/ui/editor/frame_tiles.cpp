/*
 * Turns the strip frame for a time into a pixmap of tile size, scaling each frame once per pixel
 * ratio and serving repeats from a hash.
 */
#include "ui/editor/frame_tiles.h"

#include "video/video_frames.h"

FrameTiles::FrameTiles(VideoFrames& frames, double tileWidth, double tileHeight)
    : m_frames(frames), m_size(tileWidth, tileHeight) {}

std::optional<QPixmap> FrameTiles::at(double sourceTime, double devicePixelRatio) {
    const std::optional<QImage> frame = m_frames.frameAtSource(sourceTime);
    if (!frame)
        return std::nullopt;
    if (devicePixelRatio != m_ratio) {
        m_scaled.clear();
        m_ratio = devicePixelRatio;
    }
    // Times that fall on the same strip frame share its cache key, and so one tile.
    if (const auto kept = m_scaled.constFind(frame->cacheKey()); kept != m_scaled.constEnd())
        return *kept;
    const QSize pixels = (m_size * devicePixelRatio).toSize();
    const QImage scaled =
        frame->scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Cut to the tile's middle, so that a tile narrower than nominal shows the picture's centre.
    QRect middle(QPoint(), pixels);
    middle.moveCenter(scaled.rect().center());
    const QPixmap tile = QPixmap::fromImage(scaled.copy(middle));
    m_scaled.insert(frame->cacheKey(), tile);
    return tile;
}
