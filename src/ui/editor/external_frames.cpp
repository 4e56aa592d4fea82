/*
 * Answers each request for a tile picture from the kept cuts, then from the pipeline's cache, and
 * otherwise starts a background load and returns nothing. When the load ends, arrived() tells the
 * caller to ask again. Stamps work alike: a worker reads them once, and until then the answer is
 * false.
 */
#include "ui/editor/external_frames.h"

#include "core/image_pipeline.h"

#include <QImage>
#include <QtConcurrent>

ExternalFrames::ExternalFrames(ImagePipeline& pipeline, QSizeF tile, QObject* parent)
    : QObject(parent), m_pipeline(pipeline), m_size(tile), m_failed(pipeline) {}

ExternalFrames::~ExternalFrames() {
    for (TaskHandle& load : m_loads)
        load.cancel();
}

std::optional<QPixmap> ExternalFrames::at(const QString& path, double devicePixelRatio) {
    // Kept cuts fit one ratio only, so a new ratio drops them. Running loads may go on, since
    // keep() reads the ratio when they finish.
    if (devicePixelRatio != m_ratio) {
        m_cut.clear();
        m_ratio = devicePixelRatio;
    }
    if (const auto kept = m_cut.constFind(path); kept != m_cut.constEnd())
        return *kept;
    if (m_failed.failed(path) || m_loads.contains(path))
        return std::nullopt;
    if (const std::optional<DecodedPhoto> cached = m_pipeline.cached(path, true)) {
        keep(path, cached->image);
        return m_cut.value(path);
    }
    start(path);
    return std::nullopt;
}

void ExternalFrames::start(const QString& path) {
    TaskHandle handle;
    // Registered before fetch(), which runs at once up to its first wait and removes the entry
    // when done.
    m_loads.insert(path, handle);
    fetch(this, path, handle);
}

// The frames may be gone when the load answers; their going cancels it, which ends the wait.
QCoro::Task<> ExternalFrames::fetch(QPointer<ExternalFrames> self, QString path,
                                    TaskHandle handle) {
    auto loading = self->m_pipeline.load(path, true, handle);
    const std::optional<DecodedPhoto> photo = co_await loading;
    if (!self || handle.isCancelled())
        co_return;
    self->m_loads.remove(path);
    if (photo && !photo->image.isNull())
        self->keep(path, photo->image);
    else
        self->m_failed.note(path);
    emit self->arrived();
}

// Scaled to cover the tile and cut to its middle, as the open video's frames are; a thumbnail is
// small enough to scale here once.
void ExternalFrames::keep(const QString& path, const QImage& image) {
    if (image.isNull()) {
        m_failed.note(path);
        return;
    }
    const QSize pixels = (m_size * m_ratio).toSize();
    const QImage scaled =
        image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 64 by 36 tile at ratio 2 is 128 by 72 pixels: a square picture becomes 128 by 128, and
    // rows 28 to 99 are kept.
    QRect middle(QPoint(), pixels);
    middle.moveCenter(scaled.rect().center());
    m_cut.insert(path, QPixmap::fromImage(scaled.copy(middle)));
}

bool ExternalFrames::isAsStamped(const QString& file, const FileStamp& stamp) {
    // A file that could not be read is kept as an empty optional, which equals no stamp and is not
    // read again.
    if (const auto known = m_stamps.constFind(file); known != m_stamps.cend())
        return *known == stamp;
    if (!m_readingStamps.contains(file))
        readStamp(file);
    return false;
}

void ExternalFrames::readStamp(const QString& file) {
    m_readingStamps.insert(file);
    // With this as its context, the continuation runs on this object's thread, so the hashes need
    // no lock, and is dropped if the object is gone.
    QtConcurrent::run([file] {
        const Result<FileStamp> read = FileStamp::of(file);
        return read ? std::optional(*read) : std::nullopt;
    }).then(this, [this, file](std::optional<FileStamp> stamp) {
        m_readingStamps.remove(file);
        m_stamps.insert(file, stamp);
        emit arrived();
    });
}
