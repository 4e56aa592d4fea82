/*
 * Gathers the facts to show of a photo and holds the entry point shared with videos. read() sends
 * the path to the photo or the video reader; the photo reader starts from fileInfo(), which needs
 * only the file system, and adds what Exiv2 and the picture's header tell. Each tag goes through a
 * small helper that checks its type and answers with an empty optional when it is missing or
 * unfit, so one bad tag costs one field and not the rest. Wording is left to PhotoInfoText.
 */
#include "media/photo_info.h"

#include "core/exif_info.h"
#include "core/gallery_scanner.h"
#include "core/photo_source.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

// Exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

// The pointer leads into the Exif data and holds only while that lives unchanged; null means the
// tag is absent.
const Exiv2::Value* valueOf(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? nullptr : &found->value();
}

// toString() would format numbers too, so this check keeps a mistyped tag from appearing as a
// name.
bool isText(const Exiv2::Value& value) {
    return value.typeId() == Exiv2::asciiString || value.typeId() == Exiv2::string;
}

std::optional<QString> text(const Exiv2::ExifData& exif, const char* key) {
    const Exiv2::Value* value = valueOf(exif, key);
    if (!value || !isText(*value))
        return std::nullopt;
    // The stored length may count the closing NUL and padding after it. Left in, they would become
    // characters of the text and spoil the date pattern and the comparison of make and model. A
    // tag of nothing but NULs gives an empty text, not an empty optional.
    QString result = QString::fromStdString(value->toString());
    while (result.endsWith(QChar(0)))
        result.chop(1);
    return result;
}

// A rational or whole-number tag as a double; a zero denominator gives nothing.
std::optional<double> number(const Exiv2::ExifData& exif, const char* key) {
    const Exiv2::Value* value = valueOf(exif, key);
    if (!value || value->count() < 1)
        return std::nullopt;
    switch (value->typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = value->toRational(0);
        if (r.second == 0)
            return std::nullopt;
        // Both parts are converted before the division: as integers, 1/250 would come out as 0
        // instead of 0.004.
        return static_cast<double>(r.first) / static_cast<double>(r.second);
    }
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::unsignedByte:
        return static_cast<double>(value->toLong(0));
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return static_cast<double>(value->toFloat(0));
    default:
        return std::nullopt;
    }
}

// The tag may hold several values; the first one counts.
std::optional<QString> isoText(const Exiv2::ExifData& exif) {
    const Exiv2::Value* value = valueOf(exif, "Exif.Photo.ISOSpeedRatings");
    if (!value || value->count() < 1 ||
        (value->typeId() != Exiv2::unsignedShort && value->typeId() != Exiv2::unsignedLong))
        return std::nullopt;
    return QStringLiteral("ISO ") + QString::number(value->toLong(0));
}

// Spaces and tabs, not line breaks, are cut from both ends.
std::optional<QString> trimmedName(std::optional<QString> name) {
    if (!name)
        return name;
    // isSpace() is also true for line breaks, so they have to be excluded by name.
    auto blank = [](QChar c) { return c.isSpace() && c != '\n' && c != '\r'; };
    qsizetype start = 0, end = name->size();
    while (start < end && blank(name->at(start)))
        ++start;
    // Stopping at start keeps the two scans from crossing. " X1 " gives start 1 and end 3, so two
    // characters from index 1; a name of blanks alone ends as empty text.
    while (end > start && blank(name->at(end - 1)))
        --end;
    return name->mid(start, end - start);
}

std::optional<QDateTime> captureDate(const Exiv2::ExifData& exif) {
    const auto stamp = text(exif, "Exif.Photo.DateTimeOriginal");
    if (!stamp)
        return std::nullopt;
    // Exif puts colons in the date as well, hence the explicit pattern, and the C locale keeps the
    // user's settings out of the parsing. The text names no time zone, so it is taken as local
    // time. A stamp of blanks or zeros parses to an invalid date and is dropped.
    const QDateTime date = QLocale::c().toDateTime(*stamp, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

void readExif(const Exiv2::ExifData& exif, PhotoInfo& info) {
    info.captured = captureDate(exif);
    // Make and model are trimmed first because camera() searches one in the other and joins them
    // with a space; padding would defeat the search and widen the gap.
    info.camera = PhotoInfoText::camera(trimmedName(text(exif, "Exif.Image.Make")),
                                        trimmedName(text(exif, "Exif.Image.Model")));
    info.lens = text(exif, "Exif.Photo.LensModel");
    if (const auto f = number(exif, "Exif.Photo.FNumber"))
        info.aperture = PhotoInfoText::aperture(*f);
    if (const auto t = number(exif, "Exif.Photo.ExposureTime"))
        info.shutter = PhotoInfoText::shutter(*t);
    info.iso = isoText(exif);
    if (const auto mm = number(exif, "Exif.Photo.FocalLength"))
        info.focalLength = PhotoInfoText::focalLength(*mm);
}

std::optional<QString> profileName(Exiv2::Image& image) {
    const Exiv2::DataBuf* icc = image.iccProfile();
    if (!icc || icc->size_ <= 0)
        return std::nullopt;
    // The byte array copies the profile, so nothing here refers to the image's buffer afterwards.
    // Data that is no readable profile leaves the description empty, which counts as no name.
    const QColorSpace space = QColorSpace::fromIccProfile(
        QByteArray(reinterpret_cast<const char*>(icc->pData_), icc->size_));
    const QString name = space.description();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

// The size the file states, from its header only; Exiv2 knows a JPEG's, the format's own
// library the rest.
std::optional<QSize> statedSize(Exiv2::Image* image, const QString& path) {
    // The image is null when Exiv2 could not read the file, so it is tested before use. A JPEG
    // with a zero side falls through to the photo source like other formats.
    if (image && image->mimeType() == "image/jpeg" && image->pixelWidth() > 0 &&
        image->pixelHeight() > 0)
        return QSize(image->pixelWidth(), image->pixelHeight());
    const auto source = PhotoSource::open(path);
    if (!source)
        return std::nullopt;
    const QSize size = source->statedSize();
    return size.width() > 0 && size.height() > 0 ? std::optional(size) : std::nullopt;
}

} // namespace

PhotoInfo PhotoInfo::read(const QString& path) {
    return GalleryScanner::isVideo(path) ? readVideo(path) : readPhoto(path);
}

PhotoInfo PhotoInfo::fileInfo(const QString& path) {
    PhotoInfo info;
    const QFileInfo file(path);
    if (!file.exists())
        return info;
    static const QMimeDatabase mimes;
    // Matching by extension alone spares reading the file's content, so a renamed file is
    // described by its new ending.
    info.kind = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).comment();
    // SI units count in thousands: 2,500,000 bytes become 2.5 MB, with the decimal sign of the
    // user's locale.
    info.fileSize = QLocale().formattedDataSize(file.size(), 1, QLocale::DataSizeSIFormat);
    info.modified = file.lastModified();
    return info;
}

PhotoInfo PhotoInfo::readPhoto(const QString& path) {
    PhotoInfo info = fileInfo(path);
    // An empty modification date means fileInfo() found nothing. A folder does have one, so it is
    // stopped by isFile() and keeps just its general facts.
    if (!info.modified || !QFileInfo(path).isFile())
        return info;
    // Has to come before the first Exiv2 call below.
    ExifInfo::prepareExiv2();
    std::unique_ptr<Exiv2::Image> image;
    try {
        // The factory's auto_ptr gives up its image through release(), so that the unique_ptr is
        // its one owner.
        image.reset(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
        if (image)
            image->readMetadata();
    } catch (...) {
        // Dropping the image keeps half-read metadata out of the result; the size can still come
        // from the photo source.
        image.reset();
    }
    const auto size = statedSize(image.get(), path);
    if (!image && !size)
        return info;
    // Size and metadata are independent: a file Exiv2 rejects can still show its size, and one
    // without a known size its camera data.
    if (size)
        info.pixelSize = PhotoInfoText::pixelSize(size->width(), size->height(), true);
    if (image) {
        info.colorProfile = profileName(*image);
        readExif(image->exifData(), info);
    }
    return info;
}

#pragma GCC diagnostic pop
