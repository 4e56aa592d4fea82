/*
 * Loads a whole JPEG into memory once, then serves its embedded EXIF thumbnail or a decode at a
 * requested size from those bytes.
 */
#include "core/jpeg_photo_source.h"

#include "core/image_geometry.h"

#include <QFile>

JpegPhotoSource::JpegPhotoSource(const QString& path) {
    QFile file(path);
    // On failure the reader stays unset.
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_bytes = file.readAll();
    m_reader.emplace(m_bytes);
    if (m_reader->canRead())
        m_exif = ExifInfo::read(m_bytes);
}

QImage JpegPhotoSource::embeddedThumbnail(int maxPixels, ImageGeometry::Fit) {
    return exifThumbnail(m_exif, maxPixels);
}

QImage JpegPhotoSource::decodeFull(int maxPixels, ImageGeometry::Fit fit) {
    // Size is fitted to the stored, unrotated dimensions; EXIF orientation is applied afterwards.
    const QImage image =
        m_reader->read(ImageGeometry::fitted(m_reader->size(), maxPixels), fit, m_stop);
    return ImageGeometry::oriented(image, m_exif.orientation);
}
