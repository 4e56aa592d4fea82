#pragma once

#include "core/exif_info.h"
#include "core/image_geometry.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <stop_token>

// One photo file as the decoder sees it, read by the library that knows its format. Every image
// a source gives is upright and fits the size asked for.
class PhotoSource {
public:
    virtual ~PhotoSource() = default;

    // The source for a regular file, chosen by its content (RAW by its extension); none when
    // the path is not a regular file or cannot be opened.
    static std::unique_ptr<PhotoSource> open(const QString& path);
    // True when the file decodes small about as fast as its embedded preview: a JPEG, scaled while
    // it decodes, or a RAW, whose full decode is that preview.
    static bool decodesSmallQuickly(const QString& path);

    // The pixel size the file states, before orientation; a side is -1 when not stated.
    virtual QSize statedSize() const = 0;
    // The preview stored in the file; a null image when there is none.
    virtual QImage embeddedThumbnail(int maxPixels, ImageGeometry::Fit fit) = 0;
    // The image from the file's full data; a null image on failure.
    virtual QImage decodeFull(int maxPixels, ImageGeometry::Fit fit) = 0;
    // From now on a decode gives up, with a null image, once the stop is requested. Honoured by
    // the sources whose libraries can be interrupted: JPEG, JPEG XL and the formats Qt reads.
    void stopWhen(std::stop_token stop) { m_stop = std::move(stop); }

protected:
    std::stop_token m_stop;

    // An encoded preview (JPEG, or any format Qt reads) decoded to fit, not yet oriented.
    static QImage decodeBytes(const QByteArray& bytes, int maxPixels, ImageGeometry::Fit fit);
    // The EXIF thumbnail decoded to fit and turned upright; null when there is none.
    static QImage exifThumbnail(const ExifInfo& exif, int maxPixels);
};
