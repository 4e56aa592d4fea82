#pragma once

#include "core/exif_info.h"
#include "core/photo_source.h"

#include <QFile>
#include <QImageReader>

#include <memory>

// Every other format Qt's image plugins read (PNG, WebP, TIFF, GIF, BMP, icons, CMYK JPEG), with
// the orientation and thumbnail of its EXIF data where it has any.
class QtPhotoSource : public PhotoSource {
public:
    explicit QtPhotoSource(const QString& path);

    bool isOpen() const { return m_reader.canRead(); }
    QSize statedSize() const override { return m_size; }
    QImage embeddedThumbnail(int maxPixels, ImageGeometry::Fit fit) override;
    QImage decodeFull(int maxPixels, ImageGeometry::Fit fit) override;

private:
    std::unique_ptr<QFile> m_file;
    QImageReader m_reader;
    QSize m_size;
    ExifInfo m_exif;
};
