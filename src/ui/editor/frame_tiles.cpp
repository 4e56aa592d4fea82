#include "ui/editor/frame_tiles.h"

#include "video/video_frames.h"

#include <algorithm>
#include <cmath>

FrameTiles::FrameTiles(VideoFrames& frames, double tileWidth, double tileHeight)
    : m_frames(frames), m_size(tileWidth, tileHeight) {}

std::optional<QPixmap> FrameTiles::at(double sourceTime, double devicePixelRatio) {
    const int index = nearest(sourceTime);
    if (index < 0)
        return std::nullopt;
    if (devicePixelRatio != m_ratio) {
        m_scaled.clear();
        m_ratio = devicePixelRatio;
    }
    if (const auto kept = m_scaled.constFind(index); kept != m_scaled.constEnd())
        return *kept;
    const QSize pixels = (m_size * devicePixelRatio).toSize();
    const QImage scaled = m_frames.frames()[index].scaled(pixels, Qt::KeepAspectRatioByExpanding,
                                                          Qt::SmoothTransformation);
    // Cut to the tile's middle, so that a tile narrower than nominal shows the picture's centre.
    QRect middle(QPoint(), pixels);
    middle.moveCenter(scaled.rect().center());
    const QPixmap tile = QPixmap::fromImage(scaled.copy(middle));
    m_scaled.insert(index, tile);
    return tile;
}

int FrameTiles::nearest(double sourceTime) const {
    const QList<double>& times = m_frames.frameTimes();
    const qsizetype count = std::min(times.size(), m_frames.frames().size());
    if (count == 0)
        return -1;
    const auto end = times.begin() + count;
    const auto after = std::lower_bound(times.begin(), end, sourceTime);
    if (after == times.begin())
        return 0;
    if (after == end)
        return int(count - 1);
    const auto before = after - 1;
    return int(std::abs(*after - sourceTime) < std::abs(sourceTime - *before)
                   ? after - times.begin()
                   : before - times.begin());
}
