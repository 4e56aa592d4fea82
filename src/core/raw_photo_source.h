#pragma once

#include "core/photo_source.h"

class LibRaw;

// A camera RAW file read by LibRaw. Its embedded preview stands for the full image whenever
// there is one: developing the sensor data is far too slow for browsing.
class RawPhotoSource : public PhotoSource {
public:
    explicit RawPhotoSource(const QString& path);
    ~RawPhotoSource() override;

    bool isOpen() const { return m_open; }
    QSize statedSize() const override;
    QImage embeddedThumbnail(int maxPixels, ImageGeometry::Fit fit) override;
    QImage decodeFull(int maxPixels, ImageGeometry::Fit fit) override;

private:
    QImage preview(int maxPixels, ImageGeometry::Fit fit);
    QImage developed(int maxPixels);

    std::unique_ptr<LibRaw> m_raw;
    bool m_open = false;
    int m_orientation = 1;
    bool m_previewRead = false;
    QImage m_preview;
};
