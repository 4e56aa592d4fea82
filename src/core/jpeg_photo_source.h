#pragma once

#include "core/exif_info.h"
#include "core/jpeg_reader.h"
#include "core/photo_source.h"

#include <optional>

// A JPEG: decoded scaled by libjpeg, with its EXIF thumbnail and orientation.
class JpegPhotoSource : public PhotoSource {
public:
    explicit JpegPhotoSource(const QString& path);

    bool isOpen() const { return m_reader && m_reader->canRead(); }
    // A readable header in a colour space only Qt's reader converts (CMYK).
    bool needsQt() const { return m_reader && m_reader->headerRead() && !m_reader->canRead(); }
    QSize statedSize() const override { return m_reader->size(); }
    QImage embeddedThumbnail(int maxPixels, ImageGeometry::Fit fit) override;
    QImage decodeFull(int maxPixels, ImageGeometry::Fit fit) override;

private:
    QByteArray m_bytes;
    std::optional<JpegReader> m_reader;
    ExifInfo m_exif;
};
