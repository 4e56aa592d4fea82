#pragma once

#include <QCache>
#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;

// Segment blocks drawn once into pictures and copied from then on, so that scrolling and gliding
// copy pixels instead of filling rounded, antialiased tiles again: such a fill is the costliest
// part of a block, and the raster engine hands each one to worker threads whose waking costs more
// than the fill. A block is always drawn through its picture, never in place beside copies of it,
// so that a repaint of a part of the editor matches the rest to the pixel.
class BlockPictures {
public:
    // Everything a block's picture depends on, beside the strip's frames, the thumbnails, the
    // palette and the screen's scale.
    struct Look {
        QString url;
        double start = 0;
        double end = 0;
        double width = 0;
        bool selected = false;
        bool operator==(const Look&) const = default;
    };

    BlockPictures();

    // The picture of a block with the look, drawn by paint into a block-sized picture at the
    // given scale the first time.
    QPixmap at(const Look& look, double devicePixelRatio, qint64 palette,
               const std::function<void(QPainter&)>& paint);
    // What the pictures show changed: a frame or a thumbnail arrived.
    void clear();

private:
    QCache<Look, QPixmap> m_kept;
    double m_ratio = 0;
    qint64 m_palette = 0;
};

size_t qHash(const BlockPictures::Look& look, size_t seed = 0);
