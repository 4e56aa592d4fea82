#include "ui/grid/thumbnail_loader.h"

#include "core/decoded_photo.h"
#include "core/image_pipeline.h"

namespace {

// The scaled copies of one view: a few screens of large cells.
constexpr qsizetype scaledCacheBytes = 64 << 20;

QString scaledKey(const QString& path, int side) {
    return path + QLatin1Char('|') + QString::number(side);
}

} // namespace

ThumbnailLoader::ThumbnailLoader(ImagePipeline& pipeline, QObject* parent)
    : QObject(parent), m_pipeline(pipeline), m_scaled(scaledCacheBytes) {}

ThumbnailLoader::~ThumbnailLoader() {
    for (Load& load : m_loads)
        load.handle.cancel();
}

const ThumbnailLoader::Thumbnail* ThumbnailLoader::thumbnail(const QPersistentModelIndex& index,
                                                             const QString& path, int side) {
    if (const Thumbnail* found = scaled(path, side))
        return found;
    if (!m_failed.contains(path) && !m_loads.contains(path))
        start(index, path);
    return nullptr;
}

const ThumbnailLoader::Thumbnail* ThumbnailLoader::scaled(const QString& path, int side) {
    const QString key = scaledKey(path, side);
    if (Thumbnail* found = m_scaled.object(key))
        return found;
    const std::optional<DecodedPhoto> photo = m_pipeline.cached(path, true);
    if (!photo || photo->image.isNull())
        return nullptr;
    // Fills the square: the shorter side becomes side, the longer is cropped when painted.
    const QImage image =
        photo->image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    auto* made = new Thumbnail{QPixmap::fromImage(image), photo->duration};
    const qsizetype cost = qsizetype(image.width()) * image.height() * 4;
    m_scaled.insert(key, made, cost);
    return m_scaled.object(key);
}

void ThumbnailLoader::start(const QPersistentModelIndex& index, const QString& path) {
    TaskHandle handle;
    m_loads.insert(path, {index, handle});
    fetch(this, m_pipeline, path, handle);
}

// A cancelled load ends its wait at once; the loader may be gone by then.
QCoro::Task<> ThumbnailLoader::fetch(QPointer<ThumbnailLoader> self, ImagePipeline& pipeline,
                                     QString path, TaskHandle handle) {
    auto loading = pipeline.load(path, true, handle);
    const std::optional<DecodedPhoto> photo = co_await loading;
    if (!self || handle.isCancelled())
        co_return;
    self->finish(path, !photo || photo->image.isNull());
}

void ThumbnailLoader::finish(const QString& path, bool failed) {
    const Load load = m_loads.take(path);
    if (failed)
        m_failed.insert(path);
    if (load.index.isValid())
        emit arrived(load.index);
}

void ThumbnailLoader::keepOnly(const std::function<bool(const QModelIndex&)>& wanted) {
    for (auto load = m_loads.begin(); load != m_loads.end();) {
        if (load->index.isValid() && wanted(load->index)) {
            ++load;
            continue;
        }
        load->handle.cancel();
        load = m_loads.erase(load);
    }
}
