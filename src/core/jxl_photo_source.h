#pragma once

#include "core/photo_source.h"

#include <memory>

// A JPEG XL file read by libjxl, which turns the image upright itself.
class JxlPhotoSource : public PhotoSource {
public:
    explicit JxlPhotoSource(const QString& path);
    ~JxlPhotoSource() override;

    static bool isJxl(const QByteArray& head);

    bool isOpen() const;
    QSize statedSize() const override;
    QImage embeddedThumbnail(int, ImageGeometry::Fit) override { return {}; }
    QImage decodeFull(int maxPixels, ImageGeometry::Fit) override;

private:
    struct State;
    std::unique_ptr<State> d;
};
