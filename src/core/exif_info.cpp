#include "core/exif_info.h"

#include <QFile>

#include <mutex>

// Exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

int orientationOf(const Exiv2::ExifData& exif) {
    const auto found = Exiv2::orientation(exif);
    if (found == exif.end())
        return 1;
    const long value = found->toLong();
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

ExifInfo infoOf(Exiv2::Image& image) {
    image.readMetadata();
    const Exiv2::ExifData& exif = image.exifData();
    ExifInfo info;
    info.orientation = orientationOf(exif);
    const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(exif).copy();
    if (thumbnail.size_ > 0)
        info.thumbnail =
            QByteArray(reinterpret_cast<const char*>(thumbnail.pData_), thumbnail.size_);
    return info;
}

} // namespace

ExifInfo ExifInfo::read(const QByteArray& fileBytes) {
    ExifInfo::prepareExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(fileBytes.constData()), fileBytes.size());
        return image.get() ? infoOf(*image) : ExifInfo{};
    } catch (...) {
        return {};
    }
}

ExifInfo ExifInfo::read(const QString& path) {
    ExifInfo::prepareExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        return image.get() ? infoOf(*image) : ExifInfo{};
    } catch (...) {
        return {};
    }
}

#pragma GCC diagnostic pop

void ExifInfo::prepareExiv2() {
    // The XMP toolkit must be set up once before threads use it. HEIC, AVIF and CR3 metadata sit
    // in BMFF boxes, which Exiv2 reads only when asked to. The application keeps no log.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        Exiv2::enableBMFF(true);
    });
}
