#include "core/qt_photo_source.h"

#include "core/image_geometry.h"
#include "core/photo_decoder.h"

namespace {

// Qt refuses by default to allocate images above 256 MiB; a photo within the decoder's pixel
// limit must still decode, and one whose header states no size is still held to that limit.
constexpr int allocationLimitMiB =
    static_cast<int>(PhotoDecoder::pixelLimit * 4 / (1024 * 1024) + 1);

} // namespace

QtPhotoSource::QtPhotoSource(const QString& path) : m_reader(path) {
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
