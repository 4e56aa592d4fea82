#include "video/still_movie.h"

#include "core/photo_decoder.h"
#include "media/packet_digest.h"
#include "media/still_encoder.h"
#include "platform/cache_folder.h"
#include "platform/file_names.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/temporaries.h"
#include "video/clip_exporter_failure.h"
#include "video/written_media.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPainter>
#include <QSet>

#include <atomic>
#include <filesystem>
#include <optional>

namespace StillMovie {
namespace {

const QString temporaryPrefix = QStringLiteral(".morvane-still-");

std::atomic<int> decodes = 0;

Error unsupported() {
    return ClipExporter::Failure{ClipExporter::Failure::Kind::unsupported, std::nullopt}.error();
}

// Whole seconds since 1970, truncated; 0 when the time can't be read.
qint64 modifiedSeconds(const QString& photo) {
    const QDateTime modified = QFileInfo(photo).lastModified();
    return modified.isValid() ? modified.toSecsSinceEpoch() : 0;
}

// "<photo's name without extension>-<hash of path and time>.mov"; a long photo name is cut so
// that the whole stays within the file systems' limit, the hash keeping the names apart.
QString movieName(const QString& photo) {
    const QString key = photo + '|' + QString::number(modifiedSeconds(photo));
    const QString suffix = '-' + hashText(key.toUtf8()) + QStringLiteral(".mov");
    const QString base = paths::splitExtension(paths::lastComponent(photo)).first;
    return paths::fittingName(base, suffix);
}

// A movie made while the still movies had a folder of their own is used where it is: the edits
// kept across restarts name it there.
std::optional<QString> formerMovie(const QString& folder, const QString& name) {
    if (folder != defaultFolder())
        return std::nullopt;
    const QString former = paths::appending(CacheFolder::formerOf(QStringLiteral("Stills")), name);
    if (!fileops::exists(former))
        return std::nullopt;
    return former;
}

Status makeFolder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(paths::native(folder).toStdString(), error);
    return error ? Status(Error::posix(error.value(), folder)) : success();
}

// What a killed writer left goes the first time this process writes into a folder.
void removeLeftoversOnce(const QString& folder) {
    static QMutex mutex;
    static QSet<QString> cleaned;
    {
        const QMutexLocker lock(&mutex);
        if (cleaned.contains(folder))
            return;
    }
    if (Temporaries::removeLeftovers(folder, {temporaryPrefix})) {
        const QMutexLocker lock(&mutex);
        cleaned.insert(folder);
    }
}

int evenAtLeastTwo(int side) {
    return std::max(2, side & ~1);
}

// The photo upright, in sRGB, stretched by at most a pixel to even sides, on black where it is
// transparent.
std::optional<QImage> picture(const QString& photo) {
    ++decodes;
    std::optional<DecodedPhoto> decoded = PhotoDecoder::decode(photo, maxPixels);
    if (!decoded || decoded->image.isNull())
        return std::nullopt;
    QImage image = std::move(decoded->image);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    QImage canvas(evenAtLeastTwo(image.width()), evenAtLeastTwo(image.height()),
                  QImage::Format_RGB32);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(canvas.rect(), image);
    return canvas;
}

// Writes the movie through a hidden temporary beside it, which takes its name once it is seen to
// hold the whole picture. Another writer that put the same movie in place first has done the
// work: its movie stays and counts as this one.
Status write(const QImage& image, const QString& folder, const QString& target) {
    removeLeftoversOnce(folder);
    const QString temporary = paths::appending(folder, Temporaries::name(temporaryPrefix));
    PacketDigest written;
    Status done = encoder::encodeStill(image, seconds, temporary, written);
    if (done)
        done = writtenmedia::verify(
            temporary, {heldmedia::Reach{seconds, 1.0 / 30 + 0.002}, {}, written.streams()},
            paths::lastComponent(target));
    if (done) {
        done = fileops::moveNoReplace(temporary, target);
        if (!done && done.error().kind() == Error::Kind::fileExists && fileops::exists(target))
            done = success();
    }
    if (!done)
        done = ClipExporter::told(Temporaries::told(done.error(), temporary, target),
                                  ClipExporter::Failure::Made::stillMovie);
    QFile::remove(temporary);
    return done;
}

} // namespace

QString defaultFolder() {
    return CacheFolder::of(QStringLiteral("Stills"));
}

QString hashText(QByteArrayView bytes) {
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= uchar(byte);
        hash *= 0x100000001b3ULL;
    }
    return QString::number(hash, 36);
}

Result<QString> movie(const QString& photo, const QString& folder) {
    if (Status made = makeFolder(folder); !made)
        return made.error();
    const QString target = paths::appending(folder, movieName(photo));
    if (fileops::exists(target))
        return target;
    if (std::optional<QString> former = formerMovie(folder, paths::lastComponent(target)))
        return *former;
    const std::optional<QImage> image = picture(photo);
    if (!image)
        return unsupported();
    if (Status written = write(*image, folder, target); !written)
        return written.error();
    return target;
}

int decodeCount() {
    return decodes;
}

} // namespace StillMovie
