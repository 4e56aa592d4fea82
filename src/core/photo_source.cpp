/*
 * Picks the reader for a photo file and holds the preview decoding that the readers share. Opening
 * goes from the cheapest test to the costlier ones: file type, extension, then the first bytes,
 * with Qt as the last resort. Each candidate reads its file in its constructor and is handed out
 * only if it reports itself open.
 */
#include "core/photo_source.h"

#include "core/heif_photo_source.h"
#include "core/image_geometry.h"
#include "core/jpeg_photo_source.h"
#include "core/jpeg_reader.h"
#include "core/jxl_photo_source.h"
#include "core/photo_decoder.h"
#include "core/qt_photo_source.h"
#include "core/raw_photo_source.h"
#include "platform/paths.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <sys/stat.h>

namespace {

// Lower case and without the dot, to match the lower-cased extension they are compared with.
const QSet<QString>& rawExtensions() {
    static const QSet<QString> set{"dng", "cr2", "cr3", "nef", "arw", "raf",
                                   "orf", "rw2", "pef", "srw", "raw"};
    return set;
}

bool isRegularFile(const QString& path) {
    // stat follows symbolic links, so a link to a regular file passes.
    struct stat st;
    return stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QByteArray head(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(32);
}

template <class Source> std::unique_ptr<PhotoSource> opened(std::unique_ptr<Source> source) {
    if (!source->isOpen())
        return nullptr;
    return source;
}

} // namespace

std::unique_ptr<PhotoSource> PhotoSource::open(const QString& path) {
    // A FIFO or a device named like a photo would block or never end.
    if (!isRegularFile(path))
        return nullptr;
    if (rawExtensions().contains(paths::extensionLower(path)))
        return opened(std::make_unique<RawPhotoSource>(path));
    const QByteArray start = head(path);
    if (JpegReader::isJpeg(start)) {
        auto jpeg = std::make_unique<JpegPhotoSource>(path);
        // Only a JPEG whose header is readable but whose colours need converting falls through to
        // Qt. One with a broken header is refused here, without a second attempt.
        if (!jpeg->needsQt())
            return opened(std::move(jpeg));
    } else if (HeifPhotoSource::isHeif(start)) {
        return opened(std::make_unique<HeifPhotoSource>(path));
    } else if (JxlPhotoSource::isJxl(start)) {
        return opened(std::make_unique<JxlPhotoSource>(path));
    }
    return opened(std::make_unique<QtPhotoSource>(path));
}

bool PhotoSource::decodesSmallQuickly(const QString& path) {
    // A RAW is recognised by name alone; other files are opened to read their head, so the
    // regular-file test must come first.
    return rawExtensions().contains(paths::extensionLower(path)) ||
           (isRegularFile(path) && JpegReader::isJpeg(head(path)));
}

QImage PhotoSource::decodeBytes(const QByteArray& bytes, int maxPixels, ImageGeometry::Fit fit) {
    // A preview is held to the same limit as the image it stands for.
    if (JpegReader::isJpeg(bytes)) {
        // The reader refers to the bytes without copying them; the caller's array outlives it
        // here.
        JpegReader reader(bytes);
        if (PhotoDecoder::exceedsPixelLimit(reader.size()))
            return {};
        return reader.read(ImageGeometry::fitted(reader.size(), maxPixels), fit);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The caller applies the orientation, so turning the image here as well would rotate it twice.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (PhotoDecoder::exceedsPixelLimit(size))
        return {};
    // A format that does not state its size is decoded in full and reduced by the last line
    // instead.
    if (size.isValid())
        reader.setScaledSize(ImageGeometry::fitted(size, maxPixels));
    return ImageGeometry::forDrawing(ImageGeometry::fitted(reader.read(), maxPixels));
}

QImage PhotoSource::exifThumbnail(const ExifInfo& exif, int maxPixels) {
    if (exif.thumbnail.isEmpty())
        return {};
    // The orientation comes from the photo's EXIF data, not from the thumbnail's own bytes.
    return ImageGeometry::oriented(
        decodeBytes(exif.thumbnail, maxPixels, ImageGeometry::Fit::exact), exif.orientation);
}
