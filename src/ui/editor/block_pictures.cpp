/*
 * Keeps painted blocks in a cost-limited cache keyed by their look; scale and palette are not in
 * the key, so a change of either empties the cache.
 */
#include "ui/editor/block_pictures.h"

#include "ui/editor/track_layout.h"

#include <QPainter>

#include <cmath>

namespace {

// In kilobytes: a few hundred blocks at twice the scale, beside what the zoom brings.
constexpr qsizetype keptKilobytes = 48 * 1024;

} // namespace

size_t qHash(const BlockPictures::Look& look, size_t seed) {
    return qHashMulti(seed, look.url, look.start, look.end, look.width, look.selected);
}

BlockPictures::BlockPictures() : m_kept(keptKilobytes) {}

QPixmap BlockPictures::at(const Look& look, double devicePixelRatio, qint64 palette,
                          const std::function<void(QPainter&)>& paint) {
    if (devicePixelRatio != m_ratio || palette != m_palette) {
        clear();
        m_ratio = devicePixelRatio;
        m_palette = palette;
    }
    if (const QPixmap* kept = m_kept.object(look))
        return *kept;
    const QSize pixels(int(std::ceil(look.width * devicePixelRatio)),
                       int(std::ceil(track::trackHeight * devicePixelRatio)));
    auto* picture = new QPixmap(pixels);
    picture->setDevicePixelRatio(devicePixelRatio);
    picture->fill(Qt::transparent);
    QPainter painter(picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    // The copy is taken before insert(), which owns the picture from then on and deletes it at
    // once if it costs more than the whole cache may hold.
    const QPixmap made = *picture;
    // Four bytes a pixel: 200 by 100 pixels cost 78 + 1 = 79. The added one keeps tiny pictures
    // from costing nothing.
    const qsizetype kilobytes = qsizetype(pixels.width()) * pixels.height() * 4 / 1024 + 1;
    m_kept.insert(look, picture, kilobytes);
    return made;
}

void BlockPictures::clear() {
    m_kept.clear();
}
