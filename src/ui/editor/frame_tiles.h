#pragma once

#include <QHash>
#include <QPixmap>

#include <optional>

class VideoFrames;

// The pictures of the segment blocks: the frame of the video's strip nearest to a time of the
// file, scaled once to cover a 16:9 tile of the track's height and kept, so that painting a tile
// only copies pixels.
class FrameTiles {
public:
    FrameTiles(VideoFrames& frames, double tileWidth, double tileHeight);

    // In device pixels: a nominal tile times the ratio. None while the strip is not made.
    std::optional<QPixmap> at(double sourceTime, double devicePixelRatio);
    // The strip changed: the kept pictures go.
    void clear() { m_scaled.clear(); }

private:
    VideoFrames& m_frames;
    QSizeF m_size;
    double m_ratio = 0;
    // By the strip picture's cache key.
    QHash<qint64, QPixmap> m_scaled;
};
