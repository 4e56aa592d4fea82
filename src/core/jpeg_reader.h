#pragma once

#include "core/image_geometry.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <stop_token>

// A JPEG in memory, decoded with libjpeg's DCT scaling so that a small image never pays for the
// full-size decode. The bytes must outlive the reader.
class JpegReader {
public:
    explicit JpegReader(const QByteArray& bytes);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    static bool isJpeg(const QByteArray& head);

    bool headerRead() const;
    // False when the header is unreadable or the colour space (CMYK) needs another decoder.
    bool canRead() const;
    // The pixel size the header states, before orientation.
    QSize size() const;
    // The image at `target` (no larger than size()), or at the decoder's own scaled size when the
    // fit is close and that size is close enough; never enlarged. A null image on failure or once
    // the stop is requested. Once only.
    QImage read(QSize target, ImageGeometry::Fit fit = ImageGeometry::Fit::exact,
                std::stop_token stop = {});

private:
    struct State;
    std::unique_ptr<State> d;
};
