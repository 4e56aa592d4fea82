/*
 * Supplies pictures cut to rounded squares for painting. A request is answered from the cut
 * pictures, then by cutting a photo the pipeline has cached; failing both, it starts a load and
 * returns null. A finished load does no cutting itself: it emits arrived, and the next request
 * finds the photo in the pipeline's cache. Waiting loads are kept by path alone, so requests for
 * different tiles of one file share a load.
 */
#include "ui/grid/thumbnail_loader.h"

#include "core/decoded_photo.h"
#include "core/image_pipeline.h"

#include <QPainter>

#include <cmath>

namespace {

// The cut pictures of one view: a few screens of cells.
constexpr qsizetype cutCacheBytes = 32 << 20;

QString tileKey(const QString& path, const ThumbnailLoader::Tile& tile) {
    return QStringLiteral("%1|%2|%3|%4").arg(path).arg(tile.size).arg(tile.radius).arg(tile.ratio);
}

// The middle square of image at the tile's pixel size, transparent outside its rounded corners.
QPixmap cutOut(const QImage& image, const ThumbnailLoader::Tile& tile) {
    const int side = int(std::ceil(tile.size * tile.ratio));
    const QImage scaled =
        image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scaled);
    // Centres the scaled picture: 300 by 200 for a side of 100 becomes 150 by 100 and starts at
    // -25, losing 25 columns on each side.
    painter.setBrushOrigin((side - scaled.width()) / 2, (side - scaled.height()) / 2);
    // The square is still plain pixels here, so the radius is scaled by hand; the ratio is set on
    // the finished pixmap.
    const double radius = tile.radius * tile.ratio;
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(square);
    pixmap.setDevicePixelRatio(tile.ratio);
    return pixmap;
}

} // namespace

ThumbnailLoader::ThumbnailLoader(ImagePipeline& pipeline, QObject* parent)
    : QObject(parent), m_pipeline(pipeline), m_cut(cutCacheBytes) {}

ThumbnailLoader::~ThumbnailLoader() {
    for (Load& load : m_loads)
        load.handle.cancel();
}

const ThumbnailLoader::Thumbnail* ThumbnailLoader::thumbnail(const QPersistentModelIndex& index,
                                                             const QString& path,
                                                             const Tile& tile) {
    const QString key = tileKey(path, tile);
    // The cache owns the picture and may delete it on a later insertion, so callers must not keep
    // the pointer.
    if (Thumbnail* found = m_cut.object(key))
        return found;
    // A cell that waits or failed is painted on every frame; the pipeline is asked only once.
    if (m_failed.contains(path) || m_loads.contains(path))
        return nullptr;
    if (const Thumbnail* found = cut(path, tile, key))
        return found;
    start(index, path);
    return nullptr;
}

const ThumbnailLoader::Thumbnail* ThumbnailLoader::cut(const QString& path, const Tile& tile,
                                                       const QString& key) {
    const std::optional<DecodedPhoto> photo = m_pipeline.cached(path, true);
    if (!photo || photo->image.isNull())
        return nullptr;
    auto* made = new Thumbnail{cutOut(photo->image, tile), photo->duration};
    const qsizetype cost = qsizetype(made->pixmap.width()) * made->pixmap.height() * 4;
    m_cut.insert(key, made, cost);
    // Looked up again because the cache deletes at once an object that costs more than its whole
    // limit; the result is then null.
    return m_cut.object(key);
}

void ThumbnailLoader::start(const QPersistentModelIndex& index, const QString& path) {
    TaskHandle handle;
    // Entered before the fetch begins, since a load that ends at once goes straight to finish,
    // which takes this entry out.
    m_loads.insert(path, {index, handle});
    fetch(this, m_pipeline, path, handle);
}

// A cancelled load ends its wait at once; the loader may be gone by then.
QCoro::Task<> ThumbnailLoader::fetch(QPointer<ThumbnailLoader> self, ImagePipeline& pipeline,
                                     QString path, TaskHandle handle) {
    auto loading = pipeline.load(path, true, handle);
    const std::optional<DecodedPhoto> photo = co_await loading;
    // After a cancel the path may already have a newer load, whose entry finish would wrongly
    // take.
    if (!self || handle.isCancelled())
        co_return;
    self->finish(path, !photo || photo->image.isNull());
}

void ThumbnailLoader::finish(const QString& path, bool failed) {
    // The entry goes before the signal, so a request made in answer to it no longer counts as
    // waiting.
    const Load load = m_loads.take(path);
    if (failed)
        m_failed.insert(path);
    if (load.index.isValid())
        emit arrived(load.index);
}

void ThumbnailLoader::keepOnly(const std::function<bool(const QModelIndex&)>& wanted) {
    for (auto load = m_loads.begin(); load != m_loads.end();) {
        // An invalid index means the row is gone, so its load is dropped without asking wanted.
        if (load->index.isValid() && wanted(load->index)) {
            ++load;
            continue;
        }
        load->handle.cancel();
        load = m_loads.erase(load);
    }
}
