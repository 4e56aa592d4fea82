#include "core/qt_photo_source.h"

#include "core/image_geometry.h"
#include "core/photo_decoder.h"

namespace {

// Qt refuses by default to allocate images above 256 MiB; a photo within the decoder's pixel
// limit must still decode, and one whose header states no size is still held to that limit.
constexpr int allocationLimitMiB =
    static_cast<int>(PhotoDecoder::pixelLimit * 4 / (1024 * 1024) + 1);

// A file that stops giving bytes once the decode is stopped: every plugin gives up on a read
// that fails, part way through the image.
class StoppingFile : public QFile {
public:
    StoppingFile(const QString& path, const std::stop_token& stop) : QFile(path), m_stop(stop) {}

protected:
    qint64 readData(char* data, qint64 size) override {
        return m_stop.stop_requested() ? -1 : QFile::readData(data, size);
    }

private:
    const std::stop_token& m_stop;
};

} // namespace

QtPhotoSource::QtPhotoSource(const QString& path)
    : m_file(std::make_unique<StoppingFile>(path, m_stop)) {
    // Still a QFile, so the reader also knows the format by the file's extension.
    m_reader.setDevice(m_file.get());
    m_reader.setAutoTransform(false);
    m_reader.setAllocationLimit(allocationLimitMiB);
    if (!m_reader.canRead())
        return;
    m_size = m_reader.size();
    if (!m_size.isValid())
        m_size = QSize(-1, -1);
    m_exif = ExifInfo::read(path);
}

QImage QtPhotoSource::embeddedThumbnail(int maxPixels, ImageGeometry::Fit) {
    return exifThumbnail(m_exif, maxPixels);
}

QImage QtPhotoSource::decodeFull(int maxPixels, ImageGeometry::Fit) {
    if (m_size.isValid())
        m_reader.setScaledSize(ImageGeometry::fitted(m_size, maxPixels));
    const QImage image = ImageGeometry::fitted(m_reader.read(), maxPixels);
    return ImageGeometry::oriented(ImageGeometry::forDrawing(image), m_exif.orientation);
}
