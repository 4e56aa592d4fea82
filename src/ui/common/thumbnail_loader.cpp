#include "ui/common/thumbnail_loader.h"

#include "core/decoded_photo.h"
#include "core/file_versions.h"
#include "core/image_pipeline.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Until the view tells how many cells it shows.
constexpr qsizetype firstCutBytes = 16 << 20;

qsizetype tileBytes(const ThumbnailLoader::Tile& tile) {
    const qsizetype side = qsizetype(std::ceil(tile.size * tile.ratio));
    return side * side * 4;
}

// A file of another version under the same path (renamed there, or changed) is another picture.
QString tileKey(const QString& path, std::optional<double> version,
                const ThumbnailLoader::Tile& tile) {
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(path, version ? FileVersions::text(*version) : QStringLiteral("-"))
        .arg(tile.size)
        .arg(tile.radius)
        .arg(tile.ratio);
}

// The middle square of image at the tile's pixel size, transparent outside its rounded corners.
QImage cutOut(const QImage& image, const ThumbnailLoader::Tile& tile) {
    const int side = int(std::ceil(tile.size * tile.ratio));
    const QImage scaled =
        image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scaled);
    painter.setBrushOrigin((side - scaled.width()) / 2, (side - scaled.height()) / 2);
    const double radius = tile.radius * tile.ratio;
    painter.drawRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.end();
    square.setDevicePixelRatio(tile.ratio);
    return square;
}

} // namespace

ThumbnailLoader::ThumbnailLoader(ImagePipeline& pipeline, QObject* parent)
    : QObject(parent), m_pipeline(pipeline), m_failed(pipeline), m_cut(firstCutBytes),
      m_cutting(QStringLiteral("Thumbnail cutting")) {}

ThumbnailLoader::~ThumbnailLoader() {
    for (Load& load : m_loads)
        load.handle.cancel();
}

const ThumbnailLoader::Thumbnail* ThumbnailLoader::thumbnail(const QPersistentModelIndex& index,
                                                             const QString& path,
                                                             const Tile& tile) {
    if (Thumbnail* found = m_cut.object(tileKey(path, m_pipeline.version(path), tile)))
        return found;
    // A cell that waits or failed is painted on every frame; the pipeline is asked only once for
    // each version of the file.
    if (m_failed.failed(path) || m_loads.contains(path))
        return nullptr;
    if (const Thumbnail* found = cut(path, tile))
        return found;
    start(index, path, tile);
    return nullptr;
}

// A picture already in the pipeline's cache is cut at once, so that it shows in this turn.
const ThumbnailLoader::Thumbnail* ThumbnailLoader::cut(const QString& path, const Tile& tile) {
    const std::optional<DecodedPhoto> photo = m_pipeline.cached(path, true);
    if (!photo || photo->image.isNull())
        return nullptr;
    return keep(path, tile, cutOut(photo->image, tile), photo->duration);
}

// Kept under the version the pipeline knows once it has the picture.
const ThumbnailLoader::Thumbnail* ThumbnailLoader::keep(const QString& path, const Tile& tile,
                                                        QImage cut,
                                                        std::optional<double> duration) {
    const QString key = tileKey(path, m_pipeline.version(path), tile);
    // Moved in, the pixmap takes the cut picture's pixels instead of copying them.
    m_cut.insert(key, new Thumbnail{QPixmap::fromImage(std::move(cut)), duration}, tileBytes(tile));
    return m_cut.object(key);
}

void ThumbnailLoader::prefetch(const QPersistentModelIndex& index, const QString& path,
                               const Tile& tile) {
    if (m_cut.contains(tileKey(path, m_pipeline.version(path), tile)) || m_failed.failed(path) ||
        m_loads.contains(path))
        return;
    start(index, path, tile);
}

void ThumbnailLoader::keepCut(int count, const Tile& tile) {
    m_cut.setMaxCost(std::max(qsizetype(count), qsizetype(1)) * tileBytes(tile));
}

void ThumbnailLoader::start(const QPersistentModelIndex& index, const QString& path,
                            const Tile& tile) {
    TaskHandle handle;
    m_loads.insert(path, {index, handle});
    fetch(this, path, tile, handle);
}

// A cancelled load ends its wait at once; the loader may be gone by then. A loaded picture is cut
// to its tile off the main thread.
QCoro::Task<> ThumbnailLoader::fetch(QPointer<ThumbnailLoader> self, QString path, Tile tile,
                                     TaskHandle handle) {
    auto loading = self->m_pipeline.load(path, true, handle);
    const std::optional<DecodedPhoto> photo = co_await loading;
    if (!self || handle.isCancelled())
        co_return;
    if (!photo || photo->image.isNull()) {
        self->m_failed.note(path);
        self->finish(path);
        co_return;
    }
    auto cutting = self->m_cutting.run(
        [image = photo->image, tile] { return Result<QImage>(cutOut(image, tile)); });
    Result<QImage> cut = co_await cutting;
    if (handle.isCancelled())
        co_return;
    if (cut)
        self->keep(path, tile, std::move(*cut), photo->duration);
    self->finish(path);
}

void ThumbnailLoader::finish(const QString& path) {
    const Load load = m_loads.take(path);
    if (load.index.isValid())
        emit arrived(load.index);
}

// The question is asked of every load before any is dropped: answering it may lay the view out,
// which may ask for more.
void ThumbnailLoader::keepOnly(const std::function<bool(const QModelIndex&)>& wanted) {
    QStringList unwanted;
    const QHash<QString, Load> loads = m_loads;
    for (auto load = loads.cbegin(); load != loads.cend(); ++load) {
        if (!load->index.isValid() || !wanted(load->index))
            unwanted.append(load.key());
    }
    for (const QString& path : unwanted)
        m_loads.take(path).handle.cancel();
}
