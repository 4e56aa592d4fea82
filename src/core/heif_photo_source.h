#pragma once

#include "core/photo_source.h"

struct heif_context;
struct heif_image_handle;

// A HEIF or AVIF file read by libheif: the primary image and its thumbnail items. libheif applies
// the file's rotation and mirroring itself.
class HeifPhotoSource : public PhotoSource {
public:
    explicit HeifPhotoSource(const QString& path);
    ~HeifPhotoSource() override;

    static bool isHeif(const QByteArray& head);

    bool isOpen() const { return m_primary != nullptr; }
    QSize statedSize() const override;
    QImage embeddedThumbnail(int maxPixels, ImageGeometry::Fit fit) override;
    QImage decodeFull(int maxPixels, ImageGeometry::Fit fit) override;

private:
    heif_context* m_context = nullptr;
    heif_image_handle* m_primary = nullptr;
};
