/*
 * Builds test pictures and videos with Qt, Exiv2, libheif, libjxl and the ffmpeg program, and lays
 * out DNG files byte by byte. Failures end in check or fail, which abort the process, so callers
 * get no error to handle and the release calls run only on success. Numbered clips have two halves
 * that must agree: numberedPictureInput draws the frame number as bars, and numberedFrame samples
 * the same places to read it back. The video writers go through writeWithFfmpeg, which returns
 * only when its files are complete, so one call's output can be the next call's input.
 */
#include "support/media_fixtures.h"

#include "support/fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <jxl/encode_cxx.h>
#include <libheif/heif.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace fixtures {

namespace {

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "media fixture failed: %s\n", qPrintable(what));
    std::abort();
}

void check(bool ok, const QString& what) {
    if (!ok)
        fail(what);
}

} // namespace

QImage paintedImage(int width, int height, QColor color, bool marked) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    if (marked) {
        QPainter painter(&image);
        painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
        // The rest of the width rather than its half, so that an odd width leaves no bare column:
        // 5 wide gives 2 red and 3 green.
        painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    }
    return image;
}

QByteArray jpegBytes(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    check(image.save(&buffer, "JPEG", quality), QStringLiteral("JPEG encoding"));
    return bytes;
}

namespace {

// Rewrites the file's EXIF data with edit.
void editExif(const QString& path, const std::function<void(Exiv2::ExifData&)>& edit) {
    try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
#pragma GCC diagnostic pop
        // The tags must be read first: writeMetadata stores the whole set, and those already in
        // the file would otherwise be lost.
        image->readMetadata();
        edit(image->exifData());
        image->writeMetadata();
    } catch (const std::exception& e) {
        fail(path + ": " + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

void writeExif(const QString& path, int orientation, const QByteArray& thumbnailJpeg) {
    editExif(path, [&](Exiv2::ExifData& exif) {
        // Zero leaves an orientation already in the file as it is. The cast makes Exiv2 store a
        // short, the type this tag has.
        if (orientation)
            exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
        if (!thumbnailJpeg.isEmpty())
            Exiv2::ExifThumb(exif).setJpegThumbnail(
                reinterpret_cast<const Exiv2::byte*>(thumbnailJpeg.constData()),
                thumbnailJpeg.size());
    });
}

void writeExifTags(const QString& path, const QList<std::pair<QString, QString>>& tags) {
    editExif(path, [&](Exiv2::ExifData& exif) {
        // The index adds a tag that is absent, and setValue then parses the text by the key's own
        // type; a key given twice keeps the later value.
        for (const auto& [key, value] : tags)
            exif[key.toStdString()].setValue(value.toStdString());
    });
}

namespace {

// The caller owns the result and must release it with heif_image_release.
heif_image* heifImage(const QImage& source) {
    // Three bytes a pixel in the order red, green, blue, to match the interleaved plane created
    // below; an alpha channel is dropped.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    check(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                            heif_chroma_interleaved_RGB, &image)
                      .code == heif_error_Ok &&
              heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8)
                      .code == heif_error_Ok,
          QStringLiteral("HEIF image"));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row because the two sides may pad their rows differently: the plane advances
    // by its stride, while only width × 3 bytes are taken, 480 for a width of 160.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), static_cast<size_t>(rgb.width()) * 3);
    return image;
}

} // namespace

void writeHeif(const QString& path, const QImage& image, HeifCodec codec, int orientation,
               const QImage& thumbnail, int thumbnailBox) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    const heif_compression_format format =
        codec == HeifCodec::hevc ? heif_compression_HEVC : heif_compression_AV1;
    check(heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok,
          QStringLiteral("HEIF encoder"));
    heif_encoder_set_lossy_quality(encoder, 85);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // Applies to the thumbnail as well, since both encodes are given the same options.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    heif_image* primary = heifImage(image);
    heif_image_handle* handle = nullptr;
    check(heif_context_encode_image(context, primary, encoder, options, &handle).code ==
              heif_error_Ok,
          path);
    if (!thumbnail.isNull()) {
        heif_image* small = heifImage(thumbnail);
        heif_image_handle* thumbnailHandle = nullptr;
        // libheif reports success with a null handle when the image already fits the box, so the
        // handle is checked too. A thumbnail must therefore be larger than thumbnailBox.
        check(heif_context_encode_thumbnail(context, small, handle, encoder, options, thumbnailBox,
                                            &thumbnailHandle)
                          .code == heif_error_Ok &&
                  thumbnailHandle,
              path + " thumbnail");
        heif_image_handle_release(thumbnailHandle);
        heif_image_release(small);
    }
    // The context holds the encoded images until now, so the write must follow both encodes.
    check(heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
              heif_error_Ok,
          path);
    heif_image_handle_release(handle);
    heif_image_release(primary);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_context_free(context);
}

void writeJxl(const QString& path, const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    JxlEncoderPtr encoder = JxlEncoderMake(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<uint32_t>(rgb.width());
    info.ysize = static_cast<uint32_t>(rgb.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lets the encoder convert to its own colour space, which its lossy mode works in.
    info.uses_original_profile = JXL_FALSE;
    JxlColorEncoding color;
    JxlColorEncodingSetToSRGB(&color, JXL_FALSE);
    // QImage rows are padded to four bytes.
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4};
    // The order matters: libjxl needs the size and the colour encoding before it accepts a frame.
    check(JxlEncoderSetBasicInfo(encoder.get(), &info) == JXL_ENC_SUCCESS &&
              JxlEncoderSetColorEncoding(encoder.get(), &color) == JXL_ENC_SUCCESS &&
              JxlEncoderAddImageFrame(JxlEncoderFrameSettingsCreate(encoder.get(), nullptr),
                                      &format, rgb.constBits(),
                                      static_cast<size_t>(rgb.sizeInBytes())) == JXL_ENC_SUCCESS,
          path);
    // Tells the encoder that no frame follows; without it the output would not be brought to its
    // end.
    JxlEncoderCloseInput(encoder.get());
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    size_t written = 0;
    for (;;) {
        // Worked out anew each round because resize may move the buffer; written is an offset and
        // stays valid. After a full first round of 65536 bytes, the buffer doubles to 131072 and
        // writing goes on at the same place.
        auto* next = reinterpret_cast<uint8_t*>(bytes.data()) + written;
        size_t room = static_cast<size_t>(bytes.size()) - written;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &room);
        written = static_cast<size_t>(next - reinterpret_cast<uint8_t*>(bytes.data()));
        if (status == JXL_ENC_SUCCESS)
            break;
        check(status == JXL_ENC_NEED_MORE_OUTPUT, path);
        bytes.resize(bytes.size() * 2);
    }
    // Cuts off the unused end, which was never initialised.
    bytes.truncate(static_cast<qsizetype>(written));
    writeFile(path, bytes);
}

namespace {

// A little-endian TIFF written by hand: enough of the format for a DNG.
struct TiffTag {
    quint16 tag;
    quint16 type;
    // Counts values, not bytes: nine signed rationals have a count of 9 and 72 bytes of data.
    quint32 count;
    // Already little-endian. tiffFile puts up to four bytes into the directory entry itself and
    // longer data after the directories.
    QByteArray data;
};

enum TiffType : quint16 {
    tiffByte = 1,
    tiffAscii = 2,
    tiffShort = 3,
    tiffLong = 4,
    tiffSRational = 10
};

// Takes bytes out lowest first by shifting, whatever the host's order: the quint16 32803 (0x8023)
// becomes 23 80. Negative values keep their two's complement bytes.
template <class T> QByteArray littleEndian(std::initializer_list<T> values) {
    QByteArray bytes;
    for (T value : values)
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes.append(static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xff));
    return bytes;
}

TiffTag shorts(quint16 tag, std::initializer_list<quint16> values) {
    return {tag, tiffShort, static_cast<quint32>(values.size()), littleEndian(values)};
}
TiffTag longs(quint16 tag, std::initializer_list<quint32> values) {
    return {tag, tiffLong, static_cast<quint32>(values.size()), littleEndian(values)};
}
TiffTag bytesTag(quint16 tag, std::initializer_list<quint8> values) {
    return {tag, tiffByte, static_cast<quint32>(values.size()), littleEndian(values)};
}
// The closing zero byte belongs to an ASCII value in TIFF and is counted: a text of 7 characters
// has a count of 8.
TiffTag ascii(quint16 tag, const QByteArray& text) {
    return {tag, tiffAscii, static_cast<quint32>(text.size() + 1), text + '\0'};
}

struct TiffIfd {
    std::vector<TiffTag> tags; // ascending; StripOffsets (273) and SubIFDs (330) are filled in
    QByteArray strip;
};

// The file is the header, the directories, the long values and the strips, in that order. The
// first half computes the offsets and the second writes them, so both must visit directories and
// tags in the same order and agree on the four-byte limit.
QByteArray tiffFile(std::vector<TiffIfd> ifds) {
    const auto ifdSize = [](const TiffIfd& ifd) {
        // The number of entries, twelve bytes for each, and the offset of the next directory.
        // Sixteen tags take 2 + 192 + 4 = 198 bytes, so a second directory after them starts at 8
        // + 198 = 206.
        return 2 + 12 * static_cast<quint32>(ifd.tags.size()) + 4;
    };
    std::vector<quint32> ifdAt, stripAt;
    quint32 at = 8;
    for (const TiffIfd& ifd : ifds) {
        ifdAt.push_back(at);
        at += ifdSize(ifd);
    }
    QByteArray blobs;
    const quint32 blobsAt = at;
    // Only the total size matters for the offsets after this; the position of each value is
    // counted again while writing.
    for (TiffIfd& ifd : ifds)
        for (TiffTag& tag : ifd.tags)
            if (tag.data.size() > 4)
                blobs += tag.data;
    at += static_cast<quint32>(blobs.size());
    for (const TiffIfd& ifd : ifds) {
        stripAt.push_back(at);
        at += static_cast<quint32>(ifd.strip.size());
    }
    // The asterisk is 42, which with the zero byte makes TIFF's magic number; the first directory
    // follows the eight-byte header.
    QByteArray file = "II*" + QByteArray(1, '\0') + littleEndian<quint32>({8});
    quint32 blobAt = blobsAt;
    for (size_t i = 0; i < ifds.size(); ++i) {
        file += littleEndian<quint16>({static_cast<quint16>(ifds[i].tags.size())});
        // A copy, so the offsets replace the placeholders in it alone. Both are one long of four
        // bytes, so the sizes computed above still hold.
        for (TiffTag tag : ifds[i].tags) {
            if (tag.tag == 273)
                tag.data = littleEndian<quint32>({stripAt[i]});
            // Points at the directory that comes next in the list, so the last one must not carry
            // this tag.
            if (tag.tag == 330)
                tag.data = littleEndian<quint32>({ifdAt[i + 1]});
            file += littleEndian<quint16>({tag.tag, tag.type}) + littleEndian<quint32>({tag.count});
            // Longer data is replaced by its offset. Shorter data is padded on the right, so the
            // short 1 is stored as 01 00 00 00.
            if (tag.data.size() > 4) {
                file += littleEndian<quint32>({blobAt});
                blobAt += static_cast<quint32>(tag.data.size());
            } else {
                file += tag.data.leftJustified(4, '\0');
            }
        }
        // No next directory in the main chain: a second one is reached only through SubIFDs.
        file += littleEndian<quint32>({0});
    }
    file += blobs;
    for (const TiffIfd& ifd : ifds)
        file += ifd.strip;
    return file;
}

QByteArray bayerMosaic(QSize size) {
    QByteArray pixels(static_cast<qsizetype>(size.width()) * size.height() * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<quint16*>(pixels.data());
    // A slope of 7 a column and 3 a row that wraps at 2048, so samples stay within 512 to 2559,
    // below the white level of 4095 in rawIfd. At x = 300, y = 0 the sum 2100 wraps to 52 and
    // gives 564.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            *out++ = static_cast<quint16>(512 + ((x * 7 + y * 3) % 2048));
    return pixels;
}

// As main, this is the file's first directory and also carries the camera names, the orientation
// and the DNG version; otherwise the preview's directory has them and orientation is ignored. The
// tags are added in pieces because TIFF wants them in ascending order.
TiffIfd rawIfd(QSize size, bool main, int orientation) {
    const auto width = static_cast<quint32>(size.width());
    const auto height = static_cast<quint32>(size.height());
    TiffIfd ifd;
    // Made before the tags, since its size goes into StripByteCounts (279).
    ifd.strip = bayerMosaic(size);
    ifd.tags = {longs(254, {0}),   longs(256, {width}), longs(257, {height}),
                shorts(258, {16}), shorts(259, {1}),    shorts(262, {32803})};
    if (main)
        ifd.tags.insert(ifd.tags.end(), {ascii(271, "Morvane"), ascii(272, "Fixture")});
    ifd.tags.insert(ifd.tags.end(), {longs(273, {0})});
    if (main)
        ifd.tags.push_back(shorts(274, {static_cast<quint16>(orientation)}));
    // One strip holds all rows. The colour filter repeats every 2 × 2 pixels: red, green, then
    // green, blue.
    ifd.tags.insert(ifd.tags.end(), {shorts(277, {1}), longs(278, {height}),
                                     longs(279, {static_cast<quint32>(ifd.strip.size())}),
                                     shorts(33421, {2, 2}), bytesTag(33422, {0, 1, 1, 2})});
    if (main)
        ifd.tags.insert(ifd.tags.end(),
                        {bytesTag(50706, {1, 4, 0, 0}), ascii(50708, "Morvane Fixture")});
    // The white level, then the colour matrix as nine pairs of numerator and denominator: 1/1 on
    // the diagonal and 0/1 elsewhere, the identity.
    ifd.tags.insert(
        ifd.tags.end(),
        {longs(50717, {4095}),
         {50721, tiffSRational, 9,
          littleEndian<qint32>({1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1})}});
    return ifd;
}

TiffIfd previewIfd(const QImage& preview, int orientation) {
    TiffIfd ifd;
    ifd.strip = jpegBytes(preview, 90);
    // The 1 in NewSubfileType (254) marks a reduced picture, so that readers look for the full one
    // through SubIFDs. Compression 7 is JPEG and photometric 6 is YCbCr, as the strip holds a JPEG
    // stream.
    ifd.tags = {longs(254, {1}),
                longs(256, {static_cast<quint32>(preview.width())}),
                longs(257, {static_cast<quint32>(preview.height())}),
                shorts(258, {8, 8, 8}),
                shorts(259, {7}),
                shorts(262, {6}),
                ascii(271, "Morvane"),
                ascii(272, "Fixture"),
                longs(273, {0}),
                shorts(274, {static_cast<quint16>(orientation)}),
                shorts(277, {3}),
                longs(278, {static_cast<quint32>(preview.height())}),
                longs(279, {static_cast<quint32>(ifd.strip.size())}),
                longs(330, {0}),
                bytesTag(50706, {1, 4, 0, 0}),
                ascii(50708, "Morvane Fixture")};
    return ifd;
}

} // namespace

void writeDng(const QString& path, QSize rawSize, const QImage& preview, int orientation) {
    // The preview must come first: its SubIFDs tag points at the directory after it, here the
    // mosaic.
    if (preview.isNull())
        writeFile(path, tiffFile({rawIfd(rawSize, true, orientation)}));
    else
        writeFile(path, tiffFile({previewIfd(preview, orientation), rawIfd(rawSize, false, 1)}));
}

void writeWithFfmpeg(const QList<FfmpegOutput>& outputs) {
    // Held by pointer because a QProcess can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<QProcess>> running;
    // All start before any is waited for, so no output may serve as another's input within one
    // call.
    for (const FfmpegOutput& output : outputs) {
        makeFolder(QFileInfo(output.path).absolutePath());
        auto& ffmpeg = running.emplace_back(std::make_unique<QProcess>());
        ffmpeg->setProcessChannelMode(QProcess::ForwardedChannels);
        ffmpeg->start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} +
                                                    output.arguments + QStringList{output.path});
    }
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        QProcess& ffmpeg = *running[static_cast<size_t>(i)];
        // The wait comes first, as the exit status and code mean nothing before the end; it also
        // fails for a program that did not start. The two minutes count from this wait, not from
        // the start.
        check(ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
                  ffmpeg.exitCode() == 0,
              outputs[i].path);
    }
}

namespace {

// The bars of the number in the top quarter of a numbered clip, each a tenth of its width.
constexpr int numberBars = 9;

// The number is in Gray code, white bars for ones from the lowest bit, so that one bar changes
// from a frame to the next and the encoder never sees a new scene.
QStringList numberedPictureInput(double seconds) {
    // Ten columns, of which the tenth stays mid-grey. Nine bars can tell 512 frames apart, about
    // 17 s at 30 frames a second.
    const QString bar = "floor(X*10/W)";
    // Bit k of the Gray code, by arithmetic since the filter's expression works on floating-point
    // numbers. Frame 5 has floor(6/2) = 3, floor(7/4) = 1 and floor(9/8) = 1, all odd, then zeros:
    // code 7.
    const QString bit = QString("mod(floor((N+pow(2,%1))/pow(2,%1+1)),2)").arg(bar);
    // Bars are 16 or 235, black and white in video levels. The grey below reaches 16 + 18 × 12 =
    // 232 after twelve seconds, just under that white.
    const QString luma = QString("if(lt(Y,H/4),if(lt(%1,%2),16+219*%3,128),16+%4*T)")
                             .arg(bar)
                             .arg(numberBars)
                             .arg(bit)
                             .arg(numberedLumaPerSecond);
    return {"-f", "lavfi", "-i",
            QString("color=black:s=320x180:r=30:d=%1,geq=lum='%2':cb=128:cr=128")
                .arg(QString::number(seconds), luma)};
}

} // namespace

void writeNumberedClip(const QString& path, double seconds, double pictureLate) {
    // Frames at their own times: ffmpeg would otherwise fill the late start with copies.
    QStringList late, timing;
    if (pictureLate > 0) {
        // This option acts on the input that follows it, so it must stand before the picture's and
        // not the sound's.
        late = {"-itsoffset", QString::number(pictureLate)};
        timing = {"-fps_mode", "passthrough"};
    }
    // The picture is input 0 and the tone input 1; the encoder and timing options come after both
    // because they belong to the output.
    writeWithFfmpeg(
        {{path, late + numberedPictureInput(seconds) +
                    QStringList{"-f", "lavfi", "-i", "sine=f=440:d=" + QString::number(seconds),
                                "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"} +
                    timing}});
}

void writeNumberedPicture(const QString& path, const QStringList& encoder, double seconds) {
    writeWithFfmpeg(
        {{path, numberedPictureInput(seconds) + encoder + QStringList{"-pix_fmt", "yuv420p"}}});
}

int numberedFrame(const QImage& image) {
    if (image.isNull())
        return -1;
    int gray = 0;
    for (int k = 0; k < numberBars; ++k) {
        // The middle of bar k, halfway down the top quarter, in proportions so that a scaled
        // picture reads the same. At 320 × 180, bar 0 is read at x = 16 and bar 8 at x = 272, both
        // at y = 22.
        const QRgb pixel = image.pixel((2 * k + 1) * image.width() / 20, image.height() / 8);
        // A bar must be clearly dark or light: greys from 65 to 191 mean that this is no numbered
        // picture.
        if (std::abs(qGray(pixel) - 128) < 64)
            return -1;
        gray |= (qGray(pixel) > 128 ? 1 : 0) << k;
    }
    // Undoes the Gray code by combining all its right shifts with exclusive or: 7 gives 7 ^ 3 ^ 1
    // = 5.
    int number = 0;
    for (; gray; gray >>= 1)
        number ^= gray;
    return number;
}

void writeCopyTrimmed(const QString& path) {
    const QString source = path + QStringLiteral(".uncut.mp4");
    writeNumberedClip(source);
    // Placed before the input, the cut seeks in the source; the first frame shown is 3.1 × 30 =
    // 93.
    writeWithFfmpeg({{path, {"-ss", QString::number(copyTrimmedCut), "-i", source, "-c", "copy"}}});
    // Can go now, because writeWithFfmpeg has waited for the copy to finish.
    check(QFile::remove(source), source);
}

QString sharedMediaFolder() {
    // Fixed when compiled, so the program that fills the folder and the tests that read it must be
    // built with the same value.
    return QStringLiteral(MORVANE_SHARED_MEDIA);
}

QString sharedMedia(const QString& name) {
    const QString path = sharedMediaFolder() + QLatin1Char('/') + name;
    check(QFileInfo(path).isFile(), path + " is missing: ctest makes it first (make_shared_media)");
    return path;
}

} // namespace fixtures
