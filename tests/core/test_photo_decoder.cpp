/*
 * Runs PhotoDecoder and PhotoSource on files written on the spot: ordinary photos in several
 * formats, files whose headers or structure ask for far more memory than their size suggests,
 * damaged files, and a decode that is stopped. The helpers at the top patch JPEG and PNG headers
 * and build a HEIC box by box; the tests then compare the image size, the stated source size and
 * sample colours. Painted colours tell whether pixels came from the main image or an embedded
 * preview. Peak memory can only grow within a process, so the memory checks run first and measure
 * growth around a single decode.
 */
#include "core/photo_decoder.h"
#include "core/photo_source.h"
#include "support/fixtures.h"
#include "support/heif_grid.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using fixtures::HeifCodec;
using fixtures::paintedImage;
using fixtures::peakMemoryKiB;
using ImageGeometry::Fit;

Q_DECLARE_METATYPE(Fit)

namespace {

// Embedded previews are painted blue and main images gray. The two differ by more than the
// tolerance of near() in each channel, so one pixel tells which was decoded.
const QColor previewColor = Qt::blue;
const QColor mainColor = Qt::gray;

// Lossy coding and scaling shift colours a little, so each channel may be off by up to 47. Alpha
// is not compared.
bool near(QRgb pixel, QColor expected) {
    const int tolerance = 48;
    return std::abs(qRed(pixel) - expected.red()) < tolerance &&
           std::abs(qGreen(pixel) - expected.green()) < tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) < tolerance;
}

// The colour in the middle of a quarter of the image: "tl", "tr", "bl" or "br".
QRgb quarter(const QImage& image, const QString& corner) {
    // For a 200 x 150 image "tr" samples (150, 37). The middle of a quarter stays clear of the
    // edges between colours, where scaling blends them.
    const int x = corner.endsWith('l') ? image.width() / 4 : image.width() * 3 / 4;
    const int y = corner.startsWith('t') ? image.height() / 4 : image.height() * 3 / 4;
    return image.pixel(x, y);
}

// The CRC-32 that PNG chunks use, worked out bit by bit. Starting from all ones and inverting the
// end result are both part of that checksum.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        // A plain char may be signed; without the cast a byte from 0x80 up would be sign-extended
        // and flip the upper bits as well.
        crc ^= static_cast<quint8>(byte);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites `size` bytes in place, highest byte first: 30000 in 2 bytes becomes 0x75 0x30. The
// array must already reach that far, and bits that do not fit in `size` bytes are dropped.
void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xff);
}

// Writes another size into a JPEG's frame header, baseline or progressive.
void stateJpegSize(QByteArray& jpeg, QSize size) {
    // FF C0 starts a baseline frame header and FF C2 a progressive one. The JPEG must contain one
    // of them, since the offsets below count from it.
    qsizetype frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0)
        frame = jpeg.indexOf("\xFF\xC2");
    // After the marker come a 2-byte length and a 1-byte sample precision, so the height sits at 5
    // and the width behind it at 7.
    putBigEndian(jpeg, frame + 5, static_cast<quint32>(size.height()), 2);
    putBigEndian(jpeg, frame + 7, static_cast<quint32>(size.width()), 2);
}

// A small real image whose header claims another size: the decoder must judge it by the header.
QByteArray claimingSize(const QString& format, QSize claimed) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    paintedImage(16, 16).save(&buffer, qPrintable(format));
    if (format == "JPEG") {
        stateJpegSize(bytes, claimed);
    } else {
        // A PNG has an 8-byte signature, then the length and type of its IHDR chunk, which puts
        // the width at 16 and the height at 20.
        putBigEndian(bytes, 16, static_cast<quint32>(claimed.width()), 4);
        putBigEndian(bytes, 20, static_cast<quint32>(claimed.height()), 4);
        // The checksum covers the chunk type and its 13 data bytes, 17 bytes from offset 12. Left
        // stale, it could get the file refused as damaged before its size is ever judged.
        putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)), 4);
    }
    return bytes;
}

// Ends the whole run when writing fails, since a helper that returns bytes has no way to fail just
// the running test.
QByteArray progressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot write a progressive JPEG");
    return bytes;
}

// The JPEG with its first scan repeated: each copy is one more pass over the whole image.
QByteArray withRepeatedScan(const QByteArray& jpeg, int copies) {
    // FF DA starts a scan; the first one found is the one that gets copied.
    const qsizetype scan = jpeg.indexOf("\xFF\xDA");
    const auto byte = [&jpeg](qsizetype at) { return static_cast<quint8>(jpeg[at]); };
    // The segment length is big-endian and counts its own two bytes but not the marker, so this
    // lands on the first byte of coded data.
    qsizetype end = scan + 2 + (byte(scan + 2) << 8 | byte(scan + 3));
    // The coded data runs to the next marker; 0xFF 0x00 is a coded 0xFF, 0xD0..0xD7 restarts.
    while (byte(end) != 0xFF || byte(end + 1) == 0 || (byte(end + 1) & 0xF8) == 0xD0)
        ++end;
    // The original scan stays in the part before `end` and the copies follow it, so 2000 copies
    // make 2001 passes. The remaining scans and the end marker come last.
    return jpeg.left(end) + jpeg.mid(scan, end - scan).repeated(copies) + jpeg.mid(end);
}

QByteArray bigEndian(quint32 value, int size) {
    QByteArray bytes(size, 0);
    putBigEndian(bytes, 0, value, size);
    return bytes;
}

// An ISO media box: a 4-byte size that counts its own 8-byte header, a four-letter type, then the
// payload. An empty payload gives a size of 8.
QByteArray box(const char* type, const QByteArray& payload) {
    return bigEndian(static_cast<quint32>(8 + payload.size()), 4) + type + payload;
}

// A box with a version byte and three flag bytes ahead of its payload. Both travel in `flags`, the
// version in the top byte: 2u << 24 | 1 is version 2 with flag 1.
QByteArray fullBox(const char* type, quint32 flags, const QByteArray& payload) {
    return box(type, bigEndian(flags, 4) + payload);
}

// The whole box of this type found in the file, header included.
QByteArray boxIn(const QByteArray& file, const char* type) {
    // The size field stands 4 bytes before the type. This is a plain byte search, so the type has
    // to occur in the file and its first hit has to be the box itself.
    const qsizetype at = file.indexOf(type) - 4;
    return file.mid(at, static_cast<qsizetype>(file.mid(at, 4).toHex().toUInt(nullptr, 16)));
}

// A HEIC whose primary item is a grid of one tile: the grid states 16 x 12 but asks for a canvas
// of `canvas`. The tile is a real 16 x 12 HEVC picture.
QByteArray lyingGrid(const QString& scratch, QSize canvas) {
    fixtures::writeHeif(scratch, paintedImage(16, 12, Qt::darkCyan), HeifCodec::hevc);
    const QByteArray real = fixtures::readFile(scratch);
    // Drops the 8-byte box header, leaving only the coded picture data.
    const QByteArray tile = boxIn(real, "mdat").mid(8);
    // Version, flags, rows minus one and columns minus one are all zero, which means one tile and
    // 16-bit canvas sides. The item is 8 bytes long, as the location table below relies on.
    const QByteArray grid = bigEndian(0, 4) + bigEndian(static_cast<quint32>(canvas.width()), 2) +
                            bigEndian(static_cast<quint32>(canvas.height()), 2);
    // The stated size, always 16 x 12. It is never derived from `canvas`, and that is how the grid
    // can contradict it.
    const QByteArray ispe = fullBox("ispe", 0, bigEndian(16, 4) + bigEndian(12, 4));
    // An item entry of version 2: id, no protection, type and an empty name, which is the single
    // zero byte. Flag 1 marks the item as hidden.
    const auto item = [](quint32 id, const char* type, quint32 flags) {
        return fullBox("infe", 2u << 24 | flags,
                       bigEndian(id, 2) + bigEndian(0, 2) + type + QByteArray(1, 0));
    };
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + bigEndian(0, 4) + "mif1heic");
    // Item 1 is the grid, item 2 its hidden tile; both are located in the mdat that follows.
    const auto meta = [&](quint32 dataStart) {
        // One location entry: item id, data reference 0 (this same file), one extent, then a
        // 4-byte offset and a 4-byte length.
        const auto extent = [](quint32 id, quint32 offset, qsizetype length) {
            return bigEndian(id, 2) + bigEndian(0, 2) + bigEndian(1, 2) + bigEndian(offset, 4) +
                   bigEndian(static_cast<quint32>(length), 4);
        };
        // In the location table 0x44 announces 4-byte offsets and lengths, and its zero byte is
        // why that array is given an explicit length. The dimg reference makes item 2 the tile of
        // item 1. Properties are numbered from 1 in the order stored: hvcC, then two ispe. The
        // grid uses number 3; the tile uses 1 and 2, where 0x81 is number 1 marked as essential.
        return fullBox(
            "meta", 0,
            fullBox("hdlr", 0, bigEndian(0, 4) + "pict" + QByteArray(13, 0)) +
                fullBox("pitm", 0, bigEndian(1, 2)) +
                fullBox("iloc", 0,
                        QByteArray("\x44\x00", 2) + bigEndian(2, 2) + extent(1, dataStart, 8) +
                            extent(2, dataStart + 8, tile.size())) +
                fullBox("iinf", 0, bigEndian(2, 2) + item(1, "grid", 0) + item(2, "hvc1", 1)) +
                fullBox("iref", 0,
                        box("dimg", bigEndian(1, 2) + bigEndian(1, 2) + bigEndian(2, 2))) +
                box("iprp", box("ipco", boxIn(real, "hvcC") + ispe + ispe) +
                                fullBox("ipma", 0,
                                        bigEndian(2, 4) + bigEndian(1, 2) + "\x01\x03" +
                                            bigEndian(2, 2) + "\x02\x81\x02")));
    };
    // Offsets in the location table count from the start of the file, yet depend on the size of
    // the box that holds them. All its fields have fixed widths, so meta(0) is as long as the
    // final one; the 8 is the mdat header.
    const qsizetype dataStart = ftyp.size() + meta(0).size() + 8;
    // The grid comes before the tile, matching the extents at dataStart and dataStart + 8.
    return ftyp + meta(static_cast<quint32>(dataStart)) + box("mdat", grid + tile);
}

} // namespace

// QtTest runs the slots in the order declared, so the tests that measure memory have to stay ahead
// of those that decode large images.
class TestPhotoDecoder : public QObject {
    Q_OBJECT
private slots:
    // First, while the process's peak memory is still low.
    void pixelLimitIsCheckedBeforeDecoding_data();
    void pixelLimitIsCheckedBeforeDecoding();
    void decodeBombsAreRefused_data();
    void decodeBombsAreRefused();
    void formatsDecodeToFitWithoutEnlarging_data();
    void formatsDecodeToFitWithoutEnlarging();
    void sizesBetweenScaleStepsAreNeverEnlarged_data();
    void sizesBetweenScaleStepsAreNeverEnlarged();
    void tiledHeicDecodesWithItsPreviewFirst();
    void embeddedPreviewOnlyWhenLargeEnough_data();
    void embeddedPreviewOnlyWhenLargeEnough();
    void orientationIsApplied_data();
    void orientationIsApplied();
    void damagedFilesGiveNone_data();
    void damagedFilesGiveNone();
    void stoppedDecodeGivesNothing_data();
    void stoppedDecodeGivesNothing();

private:
    // Returns the path of a 640 x 480 source in this format, writing it on first use.
    QString fixture(const QString& format);
    // Shared by all tests and removed with this object. Each test uses its own file names or
    // folder, so that "noise.jpg" as a damaged file does not meet the "noise.jpg" of the stop
    // test.
    QTemporaryDir m_dir;
};

// 30000 x 20000 is 600 million pixels and still decodes; one more row makes 600.03 million and is
// refused.
void TestPhotoDecoder::pixelLimitIsCheckedBeforeDecoding_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("jpeg one row over") << "JPEG" << QSize(30000, 20001) << false;
    QTest::newRow("png one row over") << "PNG" << QSize(30000, 20001) << false;
    // The file itself is small; only its thumbnail claims to be over the limit.
    QTest::newRow("exif thumbnail over the limit") << "thumbnail" << QSize(30000, 20001) << true;
    QTest::newRow("jpeg at the limit") << "JPEG" << QSize(30000, 20000) << true;
}

void TestPhotoDecoder::pixelLimitIsCheckedBeforeDecoding() {
    QFETCH(QString, format);
    QFETCH(QSize, claimed);
    QFETCH(bool, decodes);
    const QString path = m_dir.filePath("claimed." + format.toLower());
    if (format == "thumbnail") {
        QVERIFY(paintedImage(600, 400).save(path, "JPEG"));
        fixtures::writeExif(path, 1, claimingSize("JPEG", claimed));
    } else {
        fixtures::writeFile(path, claimingSize(format, claimed));
    }
    // The peak never falls, so only its growth across the decode says anything, and memory reused
    // below an earlier peak would go unnoticed.
    const long peakBefore = peakMemoryKiB();
    const auto photo = PhotoDecoder::decode(path, 520);
    if (!decodes || format == "thumbnail") {
        // Even a scaled decode of a picture this large would take tens of megabytes.
        QVERIFY(peakMemoryKiB() - peakBefore < 16 * 1024);
    }
    QCOMPARE(photo.has_value(), decodes);
    // The result comes from the 600 x 400 main image: 400 * 520 / 600 rounds to 347.
    if (format == "thumbnail") {
        QCOMPARE(photo->image.size(), QSize(520, 347));
        QCOMPARE(photo->width, 600);
    } else if (decodes) {
        // The result fits 520, but the photo still reports the full size that its header states.
        QCOMPARE(photo->image.size(), QSize(520, 347));
        QCOMPARE(photo->width, claimed.width());
        QCOMPARE(photo->height, claimed.height());
    }
}

void TestPhotoDecoder::decodeBombsAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("exifThumbnail");
    QTest::addColumn<bool>("decodes");
    QByteArray huge = progressiveJpeg(paintedImage(16, 16));
    // Within the pixel limit, yet its coefficients alone would take 1.7 GB.
    stateJpegSize(huge, QSize(24000, 24000));
    // The unaltered file is also a row of its own: it decodes, so the refusal of the repeated
    // version comes from its extra scans.
    const QByteArray progressive = progressiveJpeg(paintedImage(256, 192));
    QTest::newRow("progressive jpeg claiming 24000 x 24000")
        << "huge.jpg" << huge << QByteArray() << false;
    QTest::newRow("progressive jpeg of 2000 scans")
        << "scans.jpg" << withRepeatedScan(progressive, 2000) << QByteArray() << false;
    QTest::newRow("progressive jpeg as written")
        << "progressive.jpg" << progressive << QByteArray() << true;
    // Each lyingGrid call overwrites this file and reads it back before it returns, so one path
    // serves all the rows.
    const QString scratch = m_dir.filePath("tile.heic");
    // Within the pixel limit, yet eleven thousand times its stated size: 4.2 GB to decode.
    QTest::newRow("heic grid far larger than stated")
        << "grid.heic" << lyingGrid(scratch, QSize(18761, 18761)) << QByteArray() << false;
    // Four extra rows are harmless for memory, yet the canvas no longer matches the stated 16 x
    // 12, and that alone gets it refused.
    QTest::newRow("heic grid a little larger than stated")
        << "taller.heic" << lyingGrid(scratch, QSize(16, 16)) << QByteArray() << false;
    // Shows that the hand-built container is sound, so the two rows above fail because of their
    // canvas.
    QTest::newRow("heic grid as stated")
        << "fair.heic" << lyingGrid(scratch, QSize(16, 12)) << QByteArray() << true;
    // The photo shows; only its thumbnail is refused.
    QTest::newRow("exif thumbnail claiming 24000 x 24000")
        << "thumbnail.jpg" << fixtures::jpegBytes(paintedImage(256, 192)) << huge << true;
}

void TestPhotoDecoder::decodeBombsAreRefused() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, exifThumbnail);
    QFETCH(bool, decodes);
    const QString path = m_dir.filePath("bomb-" + name);
    fixtures::writeFile(path, bytes);
    if (!exifThumbnail.isEmpty())
        fixtures::writeExif(path, 1, exifThumbnail);
    const long peakBefore = peakMemoryKiB();
    const auto photo = PhotoDecoder::decode(path, 520);
    // Measured for every row: a refusal must come before the large allocation, and a photo that
    // decodes must not pay for its refused thumbnail.
    QVERIFY(peakMemoryKiB() - peakBefore < 100 * 1024);
    QCOMPARE(photo.has_value(), decodes);
    // Both sources are smaller than the 520 asked for and so come back at their own size.
    if (decodes)
        QCOMPARE(photo->image.size(), name.endsWith(".heic") ? QSize(16, 12) : QSize(256, 192));
}

QString TestPhotoDecoder::fixture(const QString& format) {
    // Rows and tests that ask for the same format share one file, so nothing may write to it
    // afterwards.
    const QString path = m_dir.filePath("source." + format);
    if (QFile::exists(path))
        return path;
    const QImage image = paintedImage(640, 480, Qt::darkCyan);
    // The DNG is given a size but no preview, so decoding it has to develop the raw data. Formats
    // without a writer of their own go through QImage, which picks the encoder by suffix.
    if (format == "heic" || format == "avif")
        fixtures::writeHeif(path, image, format == "heic" ? HeifCodec::hevc : HeifCodec::av1);
    else if (format == "jxl")
        fixtures::writeJxl(path, image);
    else if (format == "dng")
        fixtures::writeDng(path, image.size());
    else if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestPhotoDecoder::formatsDecodeToFitWithoutEnlarging_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("maxPixels");
    QTest::addColumn<QSize>("size");
    for (const char* format : {"jpg", "png", "webp", "tif", "bmp", "heic", "avif", "jxl", "dng"}) {
        QTest::addRow("%s scaled down", format) << format << 320 << QSize(320, 240);
        QTest::addRow("%s never enlarged", format) << format << 3200 << QSize(640, 480);
    }
}

void TestPhotoDecoder::formatsDecodeToFitWithoutEnlarging() {
    QFETCH(QString, format);
    QFETCH(int, maxPixels);
    QFETCH(QSize, size);
    const auto photo = PhotoDecoder::decode(fixture(format), maxPixels);
    QVERIFY(photo);
    QCOMPARE(photo->image.size(), size);
    // The source size is reported in full even when the image was scaled down to 320 x 240.
    QCOMPARE(QSize(photo->width, photo->height), QSize(640, 480));
    QVERIFY(!photo->duration);
    // A developed RAW has colours of its own; every other file shows what was painted.
    if (format != "dng")
        QVERIFY(near(photo->image.pixel(10, 10), QColor(Qt::darkCyan)));
}

void TestPhotoDecoder::sizesBetweenScaleStepsAreNeverEnlarged_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("maxPixels");
    QTest::addColumn<Fit>("fit");
    QTest::addColumn<QSize>("size");
    // A 1600 x 1200 source: libjpeg's steps give 200, 400, 800 and 1600 pixels.
    QTest::newRow("jpeg keeps a close step") << "jpg" << 850 << Fit::close << QSize(800, 600);
    // 800 is below 850, so an exact fit starts from the 1600 step and scales down; 1200 * 850 /
    // 1600 is 637.5, rounded to 638.
    QTest::newRow("jpeg exact from the next step") << "jpg" << 850 << Fit::exact << QSize(850, 638);
    // The 800 step lies above the 780 asked for, so even a close fit scales it down.
    QTest::newRow("jpeg scales a larger step down")
        << "jpg" << 780 << Fit::close << QSize(780, 585);
    // 800 is 0.94 of 850 and is kept, but only 0.89 of 900, so here the larger step is decoded and
    // scaled.
    QTest::newRow("jpeg below the close range") << "jpg" << 900 << Fit::close << QSize(900, 675);
    QTest::newRow("jpeg thumbnail exact") << "jpg" << 520 << Fit::exact << QSize(520, 390);
    QTest::newRow("raw preview keeps a close step")
        << "preview.dng" << 850 << Fit::close << QSize(800, 600);
    for (const char* format : {"png", "webp", "tif", "heic", "avif", "jxl", "dng"})
        QTest::addRow("%s has no steps", format) << format << 850 << Fit::close << QSize(850, 638);
}

// What a decoder gives is never scaled up: a close fit keeps a step below the size asked for.
void TestPhotoDecoder::sizesBetweenScaleStepsAreNeverEnlarged() {
    QFETCH(QString, format);
    QFETCH(int, maxPixels);
    QFETCH(Fit, fit);
    QFETCH(QSize, size);
    const QString path = m_dir.filePath("steps." + format);
    // Rows of one format share the file. "preview.dng" embeds the painted image while "dng" has no
    // preview, which makes it a raw to develop.
    if (!QFile::exists(path)) {
        const QImage image = paintedImage(1600, 1200, Qt::darkCyan);
        if (format == "heic" || format == "avif")
            fixtures::writeHeif(path, image, format == "heic" ? HeifCodec::hevc : HeifCodec::av1);
        else if (format == "jxl")
            fixtures::writeJxl(path, image);
        else if (format == "dng" || format == "preview.dng")
            fixtures::writeDng(path, image.size(), format == "dng" ? QImage() : image);
        else
            QVERIFY(image.save(path));
    }
    const auto photo = PhotoDecoder::decode(path, maxPixels, fit);
    QVERIFY(photo);
    QCOMPARE(photo->image.size(), size);
    QCOMPARE(QSize(photo->width, photo->height), QSize(1600, 1200));
    // The last pixel in the corner shows that the picture fills its whole size, with no unpainted
    // edge left by rounding.
    if (format != "dng")
        QVERIFY(near(photo->image.pixel(size.width() - 1, size.height() - 1), Qt::darkCyan));
}

void TestPhotoDecoder::tiledHeicDecodesWithItsPreviewFirst() {
    const QString path = m_dir.filePath("tiled.heic");
    // Tiles of 256 leave a partial last row and column.
    fixtures::writeTiledHeic(path, paintedImage(1000, 700, mainColor, true), 256,
                             paintedImage(160, 112, previewColor));
    // The 160 x 112 preview is far below 520, so it is marked as not enough and a full decode is
    // still due. The size it reports is that of the main image.
    const auto preview = PhotoDecoder::preview(path, 520);
    QVERIFY(preview);
    QVERIFY(!preview->enough);
    QCOMPARE(preview->photo.image.size(), QSize(160, 112));
    QVERIFY(near(preview->photo.image.pixel(80, 56), previewColor));
    QCOMPARE(QSize(preview->photo.width, preview->photo.height), QSize(1000, 700));
    // Once scaled down and once at full size, so the tiles have to join correctly either way.
    for (const int maxPixels : {520, 3200}) {
        const auto photo = PhotoDecoder::decode(path, maxPixels);
        QVERIFY(photo);
        const QImage& image = photo->image;
        QCOMPARE(image.size(), maxPixels == 520 ? QSize(520, 364) : QSize(1000, 700));
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QVERIFY(near(quarter(image, "tl"), Qt::red));
        QVERIFY(near(quarter(image, "tr"), Qt::green));
        QVERIFY(near(quarter(image, "br"), mainColor));
        // This pixel lies in the partial corner tile: at full size (998, 698) falls in the fourth
        // column, 232 wide, and the third row, 188 high.
        QVERIFY(near(image.pixel(image.width() - 2, image.height() - 2), mainColor));
    }
    // A JPEG decodes small about as fast as its preview: it offers none.
    const QString jpeg = m_dir.filePath("with-thumbnail.jpg");
    QVERIFY(paintedImage(1000, 700).save(jpeg));
    fixtures::writeExif(jpeg, 1, fixtures::jpegBytes(paintedImage(160, 112), 80));
    QVERIFY(!PhotoDecoder::preview(jpeg, 520));
}

void TestPhotoDecoder::embeddedPreviewOnlyWhenLargeEnough_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("previewSide");
    QTest::addColumn<int>("maxPixels");
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<QSize>("size");
    // The main image is 1200 x 900; a preview must reach 0.9 of min(1200, maxPixels).
    QTest::newRow("jpeg small thumbnail") << "jpg" << 160 << 520 << false << QSize(520, 390);
    // For 520 a preview has to reach 468, so 480 will do and 160 will not. For 170 the bound is
    // 153, which 160 passes; for 3200 it is 1080, which 480 misses.
    QTest::newRow("jpeg thumbnail large enough") << "jpg" << 480 << 520 << true << QSize(480, 360);
    QTest::newRow("jpeg thumbnail for a small ask")
        << "jpg" << 160 << 170 << true << QSize(160, 120);
    QTest::newRow("jpeg thumbnail for display")
        << "jpg" << 480 << 3200 << false << QSize(1200, 900);
    QTest::newRow("heic thumbnail item") << "heic" << 480 << 520 << true << QSize(480, 360);
    QTest::newRow("heic thumbnail for display")
        << "heic" << 480 << 3200 << false << QSize(1200, 900);
    // 640 is larger than the 520 asked for, so the preview itself is scaled down.
    QTest::newRow("raw preview scaled") << "dng" << 640 << 520 << true << QSize(520, 390);
    // A RAW is never developed while it has a preview, however small.
    QTest::newRow("raw preview for display") << "dng" << 640 << 3200 << true << QSize(640, 480);
}

void TestPhotoDecoder::embeddedPreviewOnlyWhenLargeEnough() {
    QFETCH(QString, format);
    QFETCH(int, previewSide);
    QFETCH(int, maxPixels);
    QFETCH(bool, fromPreview);
    QFETCH(QSize, size);
    // Preview side and requested size are both in the name, so rows of one format never read each
    // other's file.
    const QString path =
        m_dir.filePath(QString("preview-%1-%2.%3").arg(previewSide).arg(maxPixels).arg(format));
    const QImage main = paintedImage(1200, 900, mainColor);
    const QImage preview = paintedImage(previewSide, previewSide * 3 / 4, previewColor);
    if (format == "jpg") {
        QVERIFY(main.save(path));
        fixtures::writeExif(path, 1, fixtures::jpegBytes(preview, 80));
    } else if (format == "heic") {
        // The thumbnail is made from the blue picture at the given side, while the main image
        // stays gray.
        fixtures::writeHeif(path, main, HeifCodec::hevc, 1, paintedImage(1200, 900, previewColor),
                            previewSide);
    } else {
        fixtures::writeDng(path, main.size(), preview);
    }
    const auto photo = PhotoDecoder::decode(path, maxPixels);
    QVERIFY(photo);
    QCOMPARE(photo->image.size(), size);
    // The colour at the centre is the proof of origin; the size alone could match either source.
    QVERIFY(near(photo->image.pixel(size.width() / 2, size.height() / 2),
                 fromPreview ? previewColor : mainColor));
    QCOMPARE(QSize(photo->width, photo->height), QSize(1200, 900));
}

void TestPhotoDecoder::orientationIsApplied_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stated");
    QTest::addColumn<QString>("red");
    QTest::addColumn<QString>("green");
    // The source has a red top-left and a green top-right quarter. libheif stores the pixels
    // turned and states that turned size.
    const QSize source(400, 300);
    const QSize wide(200, 150);
    const QSize tall(150, 200);
    // `red` and `green` name the quarters where the marks belong once the photo is upright.
    // Orientations 1 to 4 keep the sides, 5 to 8 swap them, yet a JPEG's stated size stays as
    // stored.
    QTest::newRow("1 as stored") << "jpg" << 1 << source << wide << source << "tl"
                                 << "tr";
    QTest::newRow("2 mirrored") << "jpg" << 2 << source << wide << source << "tr"
                                << "tl";
    QTest::newRow("3 half turn") << "jpg" << 3 << source << wide << source << "br"
                                 << "bl";
    QTest::newRow("4 flipped") << "jpg" << 4 << source << wide << source << "bl"
                               << "br";
    QTest::newRow("5 transposed") << "jpg" << 5 << source << tall << source << "tl"
                                  << "bl";
    // A clockwise quarter turn takes the top-left quarter to the top right and the top-right one
    // to the bottom right.
    QTest::newRow("6 quarter clockwise") << "jpg" << 6 << source << tall << source << "tr"
                                         << "br";
    QTest::newRow("7 transverse") << "jpg" << 7 << source << tall << source << "br"
                                  << "tr";
    QTest::newRow("8 quarter anticlockwise") << "jpg" << 8 << source << tall << source << "bl"
                                             << "tl";
    QTest::newRow("6 at full size")
        << "jpg" << 6 << QSize(4000, 3000) << QSize(390, 520) << QSize(4000, 3000) << "tr"
        << "br";
    QTest::newRow("6 from the exif thumbnail")
        << "thumbnail.jpg" << 6 << source << tall << source << "tr"
        << "br";
    QTest::newRow("3 in a png") << "png" << 3 << source << wide << source << "br"
                                << "bl";
    QTest::newRow("6 in a heic") << "heic" << 6 << source << tall << QSize(300, 400) << "tr"
                                 << "br";
    QTest::newRow("6 from a raw preview") << "dng" << 6 << source << tall << source << "tr"
                                          << "br";
    // The developed raw has no marks to look for, so the empty names skip the colour check and
    // only sizes are compared.
    QTest::newRow("8 of a developed raw") << "developed.dng" << 8 << source << tall << source << ""
                                          << "";
}

void TestPhotoDecoder::orientationIsApplied() {
    QFETCH(QString, format);
    QFETCH(int, orientation);
    QFETCH(QSize, source);
    QFETCH(QSize, size);
    QFETCH(QSize, stated);
    QFETCH(QString, red);
    QFETCH(QString, green);
    // The width is part of the name because orientation 6 is tested on JPEGs of two sizes.
    const QString path = m_dir.filePath(
        QString("oriented-%1-%2.%3").arg(orientation).arg(source.width()).arg(format));
    const QImage marked = paintedImage(source.width(), source.height(), Qt::gray, true);
    if (format == "thumbnail.jpg") {
        // The main image is plain: the marks can only come from the thumbnail.
        QVERIFY(paintedImage(source.width(), source.height()).save(path));
        fixtures::writeExif(path, orientation, fixtures::jpegBytes(marked, 80));
    } else if (format == "heic") {
        fixtures::writeHeif(path, marked, HeifCodec::hevc, orientation);
    } else if (format == "dng") {
        fixtures::writeDng(path, source, marked, orientation);
    } else if (format == "developed.dng") {
        fixtures::writeDng(path, source, {}, orientation);
    } else {
        QVERIFY(marked.save(path));
        fixtures::writeExif(path, orientation);
    }
    // Asks for the longer side of the expected result, 200 in most rows and 520 for the large
    // source.
    const auto photo = PhotoDecoder::decode(path, std::max(size.width(), size.height()));
    QVERIFY(photo);
    QCOMPARE(photo->image.size(), size);
    QCOMPARE(QSize(photo->width, photo->height), stated);
    if (!red.isEmpty()) {
        QVERIFY(near(quarter(photo->image, red), Qt::red));
        QVERIFY(near(quarter(photo->image, green), Qt::green));
    }
}

void TestPhotoDecoder::damagedFilesGiveNone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The cut files start from valid photos, so their signatures are recognised and the failure
    // comes later, in the header or data.
    const QByteArray jpeg = fixtures::jpegBytes(paintedImage(64, 48));
    const QByteArray heic = fixtures::readFile(fixture("heic"));
    QTest::newRow("text named as a photo") << "text.jpg" << QByteArray("not an image");
    QTest::newRow("empty") << "empty.png" << QByteArray();
    QTest::newRow("jpeg header cut short") << "cut.jpg" << jpeg.left(40);
    // A real JPEG start marker and the beginning of a segment, followed by 2000 bytes that make no
    // sense as one.
    QTest::newRow("jpeg start then noise")
        << "noise.jpg" << QByteArray("\xFF\xD8\xFF\xE0").append(2000, '\x17');
    QTest::newRow("heic cut short") << "cut.heic" << heic.left(400);
    QTest::newRow("raw of noise") << "noise.dng" << QByteArray(5000, '\x42');
    QTest::newRow("jpeg xl signature then noise")
        << "noise.jxl" << QByteArray("\xFF\x0A").append(3000, '\x5A');
    QTest::newRow("folder named as a photo") << "folder.jpg" << QByteArray();
    // Opening a FIFO for reading normally blocks until someone writes to it, so a decoder that
    // just opens the path would hang here instead of failing.
    QTest::newRow("fifo named as a photo") << "fifo.jpg" << QByteArray();
    QTest::newRow("missing") << "missing.jpg" << QByteArray();
}

void TestPhotoDecoder::damagedFilesGiveNone() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath("damaged/" + name);
    // The folder, the FIFO and the missing file all pass empty bytes, so only the name tells
    // makeEntry which kind of entry is wanted.
    fixtures::makeEntry(path, bytes);
    for (int maxPixels : {520, 3200})
        QVERIFY(!PhotoDecoder::decode(path, maxPixels));
}

void TestPhotoDecoder::stoppedDecodeGivesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("jpeg") << "noise.jpg";
    // Larger than the reader's buffer, so that the decode needs the file after the stop.
    QTest::newRow("png") << "noise.png";
    QTest::newRow("jpeg xl") << "noise.jxl";
}

void TestPhotoDecoder::stoppedDecodeGivesNothing() {
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QImage noise(800, 600, QImage::Format_RGB32);
    // Seeding by row number gives the same picture on every run, and noise hardly compresses,
    // which keeps the files large. An RGB32 pixel is 4 bytes, so width() numbers fill a row.
    for (int y = 0; y < noise.height(); ++y)
        QRandomGenerator(y).fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    if (name.endsWith(".jxl"))
        fixtures::writeJxl(path, noise);
    else
        QVERIFY(noise.save(path));
    QVERIFY(QFileInfo(path).size() > 64 * 1024);
    // The source is opened before the stop, so the null image below comes from the decode and not
    // from a failed open.
    const std::unique_ptr<PhotoSource> stopped = PhotoSource::open(path);
    QVERIFY(stopped);
    std::stop_source stop;
    // The token has to be handed over before decodeFull; the request is already made when decoding
    // begins.
    stopped->stopWhen(stop.get_token());
    stop.request_stop();
    QVERIFY(stopped->decodeFull(320, Fit::exact).isNull());
    // The same file decodes when opened without a token, so the empty result above is due to the
    // stop alone.
    QCOMPARE(PhotoSource::open(path)->decodeFull(320, Fit::exact).size(), QSize(320, 240));
}

MORVANE_TEST_MAIN(TestPhotoDecoder)
#include "test_photo_decoder.moc"
