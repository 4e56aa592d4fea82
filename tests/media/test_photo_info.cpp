/*
 * Tests the details shown for a photo or video at two levels. The PhotoInfoText functions are
 * given bare numbers and must return either finished text or nothing; PhotoInfo::read is then
 * given real files and must fill in the fields that fit them and leave the others empty. Photos
 * are painted and tagged by each test, while the videos are encoded once in initTestCase, before
 * the tests that read them. All files live in one temporary folder, so each needs its own name.
 */
#include "media/photo_info.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

using Tags = QList<std::pair<QString, QString>>;
using OptionalText = std::optional<QString>;
// Lets the optional text be a column of a test table. An empty optional means that no text is to
// be shown, which is different from an empty string. The alias also spares the macros the commas
// of template arguments.
Q_DECLARE_METATYPE(OptionalText)

class TestPhotoInfo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shutterText_data();
    void shutterText();
    void numbersOutOfRangeGiveNoText();
    void pixelSizeText_data();
    void pixelSizeText();
    void frameRateText_data();
    void frameRateText();
    void codecNames_data();
    void codecNames();
    void readsExifOfJpeg();
    void cameraJoinsMakeAndModel_data();
    void cameraJoinsMakeAndModel();
    void photoWithoutExif();
    void readsHeic();
    void readsVideos_data();
    void readsVideos();
    void audioOnlyVideo();
    void damagedAndMissingFiles_data();
    void damagedAndMissingFiles();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString jpegWithTags(const QString& name, const Tags& tags, QSize size = {64, 48});
    QTemporaryDir m_dir;
};

// Saves a painted picture first and then writes the tags into the finished file, as the Exif
// writer needs a file to work on. Returns the full path, ready for PhotoInfo::read. A picture that
// can't be saved ends the whole run, since no later check would mean anything.
QString TestPhotoInfo::jpegWithTags(const QString& name, const Tags& tags, QSize size) {
    const QString file = path(name);
    if (!fixtures::paintedImage(size.width(), size.height()).save(file, "JPEG"))
        qFatal("cannot write %s", qPrintable(file));
    // With no tags the file stays just as it was saved, which photoWithoutExif relies on.
    if (!tags.isEmpty())
        fixtures::writeExifTags(file, tags);
    return file;
}

// Qt Test runs this once before the first test. The names given here are the ones readsVideos_data
// and audioOnlyVideo look up.
void TestPhotoInfo::initTestCase() {
    const auto video = [this](const QString& name, const QStringList& arguments) {
        return fixtures::FfmpegOutput{path(name), arguments};
    };
    // Names no frame rate, so FFmpeg's default of 25 applies; the hvc1 and hev1 rows expect "25
    // fps" because of it.
    const QStringList color{"-f", "lavfi", "-i", "color=gray:s=64x48:d=0.2"};
    fixtures::writeWithFfmpeg({
        video("ntsc.mp4", {"-f", "lavfi", "-i", "color=gray:s=64x48:r=30000/1001:d=0.3", "-c:v",
                           "libx264", "-pix_fmt", "yuv420p"}),
        video("pal.mov",
              {"-f", "lavfi", "-i", "color=gray:s=64x48:r=25:d=0.3", "-c:v", "libx264", "-pix_fmt",
               "yuv420p", "-metadata", "creation_time=2023-07-14T18:05:09Z"}),
        video("wide.mov", {"-f", "lavfi", "-i", "color=gray:s=1920x1080:r=25:d=0.04", "-c:v",
                           "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}),
        video("hvc1.mp4", color + QStringList{"-c:v", "libx265", "-tag:v", "hvc1", "-x265-params",
                                              "log-level=none"}),
        video("hev1.mp4", color + QStringList{"-c:v", "libx265", "-tag:v", "hev1", "-x265-params",
                                              "log-level=none"}),
        video("sound.mp4", {"-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac"}),
    });
    // Needs a second call, because it reads the wide.mov that the first one writes. The stream is
    // copied, so its pictures stay 1920 × 1080 and just the rotation is added.
    fixtures::writeWithFfmpeg({video(
        "upright.mov", {"-i", path("wide.mov"), "-c", "copy", "-metadata:s:v:0", "rotate=90"})});
}

// From one second up the text is in seconds with one decimal; below it is one over the rounded
// inverse: 1 / 0.004 gives 250, and 1 / 0.3 = 3.33 gives 3.
void TestPhotoInfo::shutterText_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<OptionalText>("text");
    QTest::newRow("long") << 2.5 << OptionalText("2.5 s");
    QTest::newRow("one second") << 1.0 << OptionalText("1.0 s");
    QTest::newRow("fraction") << 0.004 << OptionalText("1/250 s");
    QTest::newRow("rounded") << 0.3 << OptionalText("1/3 s");
    QTest::newRow("zero") << 0.0 << OptionalText();
    QTest::newRow("negative") << -0.5 << OptionalText();
    // Compares false with everything, so a plain test for zero or less would let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << OptionalText();
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << OptionalText();
    // Positive and finite, yet its inverse is 1e300, far beyond what an integer can hold: it must
    // be caught before any conversion.
    QTest::newRow("vanishingly short") << 1e-300 << OptionalText();
}

void TestPhotoInfo::shutterText() {
    QFETCH(double, seconds);
    QFETCH(OptionalText, text);
    QCOMPARE(PhotoInfoText::shutter(seconds), text);
}

// Converting a floating-point number that doesn't fit to an integer is undefined in C++, so each
// function has to check the range before it rounds. The two ordinary values at the end show that
// the checks don't refuse everything.
void TestPhotoInfo::numbersOutOfRangeGiveNoText() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(PhotoInfoText::pixelSize(1e300, 10, true), OptionalText());
    QCOMPARE(PhotoInfoText::pixelSize(nan, 10, false), OptionalText());
    QCOMPARE(PhotoInfoText::frameRate(std::numeric_limits<float>::infinity()), OptionalText());
    QCOMPARE(PhotoInfoText::frameRate(std::numeric_limits<float>::quiet_NaN()), OptionalText());
    QCOMPARE(PhotoInfoText::aperture(nan), OptionalText());
    QCOMPARE(PhotoInfoText::focalLength(1e300), OptionalText());
    QCOMPARE(PhotoInfoText::aperture(1.8), OptionalText("ƒ/1.8"));
    // Focal lengths are rounded to whole millimetres.
    QCOMPARE(PhotoInfoText::focalLength(4.2), OptionalText("4 mm"));
}

void TestPhotoInfo::pixelSizeText_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("megapixels");
    QTest::addColumn<QString>("text");
    QTest::newRow("one megapixel") << 1000 << 1000 << true << "1000 × 1000 · 1.0 MP";
    QTest::newRow("just below") << 999 << 1000 << true << "999 × 1000";
    QTest::newRow("phone") << 4032 << 3024 << true << "4032 × 3024 · 12.2 MP";
    // Over two million pixels, but the flag is off, as for videos: the size stands alone.
    QTest::newRow("video") << 1920 << 1080 << false << "1920 × 1080";
}

void TestPhotoInfo::pixelSizeText() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, megapixels);
    QFETCH(QString, text);
    QCOMPARE(PhotoInfoText::pixelSize(width, height, megapixels), OptionalText(text));
}

// Rates are rounded to two decimals, and a whole rate shows none: 23.976 becomes 23.98, while 25
// stays 25. A rate of zero or less counts as unknown and gives no text.
void TestPhotoInfo::frameRateText_data() {
    QTest::addColumn<float>("rate");
    QTest::addColumn<OptionalText>("text");
    QTest::newRow("ntsc") << 29.97003f << OptionalText("29.97 fps");
    QTest::newRow("film") << 23.976f << OptionalText("23.98 fps");
    QTest::newRow("pal") << 25.0f << OptionalText("25 fps");
    QTest::newRow("zero") << 0.0f << OptionalText();
    QTest::newRow("negative") << -30.0f << OptionalText();
}

void TestPhotoInfo::frameRateText() {
    QFETCH(float, rate);
    QFETCH(OptionalText, text);
    QCOMPARE(PhotoInfoText::frameRate(rate), text);
}

// A code is handled in one of three ways: a known one gets a readable name, another one made of
// printable characters is shown as it is, and one that isn't text gives nothing.
void TestPhotoInfo::codecNames_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<OptionalText>("name");
    QTest::newRow("avc1") << QByteArray("avc1") << OptionalText("H.264");
    QTest::newRow("hvc1") << QByteArray("hvc1") << OptionalText("HEVC");
    QTest::newRow("apcn") << QByteArray("apcn") << OptionalText("ProRes 422");
    QTest::newRow("ap4h") << QByteArray("ap4h") << OptionalText("ProRes 4444");
    QTest::newRow("apch") << QByteArray("apch") << OptionalText("ProRes 422 HQ");
    // Stays as written although hvc1 becomes HEVC; the "hev1" row of readsVideos expects the same
    // from a real file.
    QTest::newRow("hev1") << QByteArray("hev1") << OptionalText("hev1");
    QTest::newRow("av01") << QByteArray("av01") << OptionalText("av01");
    // The length is given, so exactly four bytes are taken. Most of them aren't printable ASCII.
    QTest::newRow("not text") << QByteArray("\x01\xff\x80z", 4) << OptionalText();
}

void TestPhotoInfo::codecNames() {
    QFETCH(QByteArray, code);
    QFETCH(OptionalText, name);
    // Packs the four characters into one number, first character highest, so "avc1" becomes
    // 0x61766331.
    uint32_t value = 0;
    // The cast matters where char is signed: a byte such as 0xff would otherwise widen to a
    // negative number and set all the higher bits.
    for (char c : code)
        value = (value << 8) | static_cast<uint8_t>(c);
    QCOMPARE(PhotoInfoText::codec(value), name);
}

void TestPhotoInfo::readsExifOfJpeg() {
    // Fractions are stored as Exif keeps them: 18/10 must come out as 1.8 and 26/1 as 26. The size
    // is the smallest square that still shows megapixels.
    const QString file = jpegWithTags("exif.jpg",
                                      {{"Exif.Image.Make", "Apple"},
                                       {"Exif.Image.Model", "iPhone 15 Pro"},
                                       {"Exif.Photo.LensModel", " Lens 24mm "},
                                       {"Exif.Photo.FNumber", "18/10"},
                                       {"Exif.Photo.ExposureTime", "1/250"},
                                       {"Exif.Photo.ISOSpeedRatings", "64 100"},
                                       {"Exif.Photo.FocalLength", "26/1"},
                                       {"Exif.Photo.DateTimeOriginal", "2023:07:14 18:05:09"}},
                                      {1000, 1000});
    const PhotoInfo info = PhotoInfo::read(file);
    QCOMPARE(info.pixelSize, OptionalText("1000 × 1000 · 1.0 MP"));
    QCOMPARE(info.camera, OptionalText("Apple iPhone 15 Pro"));
    // The lens keeps its outer spaces, unlike the make of a camera, which is trimmed.
    QCOMPARE(info.lens, OptionalText(" Lens 24mm "));
    QCOMPARE(info.aperture, OptionalText("ƒ/1.8"));
    QCOMPARE(info.shutter, OptionalText("1/250 s"));
    // The tag holds two values, 64 and 100; the first is shown.
    QCOMPARE(info.iso, OptionalText("ISO 64"));
    QCOMPARE(info.focalLength, OptionalText("26 mm"));
    // This Exif tag carries no time zone, so the expected time is local, in contrast to the UTC
    // time of a video.
    QCOMPARE(info.captured, std::optional(QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9))));
    QVERIFY(info.kind && !info.kind->isEmpty());
    // The exact size depends on the JPEG encoder, so just the unit's last letter is checked.
    QVERIFY(info.fileSize && info.fileSize->endsWith("B"));
    QVERIFY(info.modified);
    // Fields that belong to videos must stay empty for a photo.
    QVERIFY(!info.duration && !info.frameRate && !info.codec);
    QVERIFY(info.hasCameraDetails());
}

// The make is trimmed, and left out if the model already has it: " Canon " with "Canon EOS 5D"
// gives the model alone. "NIKON D750" doesn't contain the full "NIKON CORPORATION", so both are
// joined, even though a word repeats. A make without a model gives nothing, a model without a make
// is enough.
void TestPhotoInfo::cameraJoinsMakeAndModel_data() {
    QTest::addColumn<Tags>("tags");
    QTest::addColumn<OptionalText>("camera");
    QTest::newRow("make in model")
        << Tags{{"Exif.Image.Make", " Canon "}, {"Exif.Image.Model", "Canon EOS 5D"}}
        << OptionalText("Canon EOS 5D");
    QTest::newRow("make in front")
        << Tags{{"Exif.Image.Make", "NIKON CORPORATION"}, {"Exif.Image.Model", "NIKON D750"}}
        << OptionalText("NIKON CORPORATION NIKON D750");
    QTest::newRow("no model") << Tags{{"Exif.Image.Make", "Canon"}} << OptionalText();
    QTest::newRow("no make") << Tags{{"Exif.Image.Model", "X100V"}} << OptionalText("X100V");
}

void TestPhotoInfo::cameraJoinsMakeAndModel() {
    QFETCH(Tags, tags);
    QFETCH(OptionalText, camera);
    // The row's name becomes the file's name, so no row reads tags left by another.
    const QString file = jpegWithTags(QString(QTest::currentDataTag()) + ".jpg", tags);
    QCOMPARE(PhotoInfo::read(file).camera, camera);
}

void TestPhotoInfo::photoWithoutExif() {
    const QString file = jpegWithTags("plain.jpg", {}, {999, 1000});
    const PhotoInfo info = PhotoInfo::read(file);
    // One pixel column short of a megapixel, so the size stands alone here too.
    QCOMPARE(info.pixelSize, OptionalText("999 × 1000"));
    QVERIFY(!info.captured);
    QVERIFY(info.modified);
    QVERIFY(!info.hasCameraDetails());

    // A date that does not match the format leaves the capture date out.
    const QString odd =
        jpegWithTags("odd-date.jpg", {{"Exif.Photo.DateTimeOriginal", "yesterday"}});
    QVERIFY(!PhotoInfo::read(odd).captured);
}

void TestPhotoInfo::readsHeic() {
    const QString file = path("photo.heic");
    fixtures::writeHeif(file, fixtures::paintedImage(1200, 900), fixtures::HeifCodec::hevc);
    const PhotoInfo info = PhotoInfo::read(file);
    // 1200 × 900 is 1,080,000 pixels, rounded to 1.1 million.
    QCOMPARE(info.pixelSize, OptionalText("1200 × 900 · 1.1 MP"));
    QVERIFY(info.modified);
}

void TestPhotoInfo::readsVideos_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<OptionalText>("pixelSize");
    QTest::addColumn<OptionalText>("frameRate");
    QTest::addColumn<OptionalText>("codec");
    QTest::newRow("ntsc") << "ntsc.mp4" << OptionalText("64 × 48") << OptionalText("29.97 fps")
                          << OptionalText("H.264");
    QTest::newRow("pal") << "pal.mov" << OptionalText("64 × 48") << OptionalText("25 fps")
                         << OptionalText("H.264");
    QTest::newRow("wide") << "wide.mov" << OptionalText("1920 × 1080") << OptionalText("25 fps")
                          << OptionalText("H.264");
    // The stored pictures are still 1920 wide; the size shown has the sides swapped, as the viewer
    // sees it after the rotation.
    QTest::newRow("quarter turn") << "upright.mov" << OptionalText("1080 × 1920")
                                  << OptionalText("25 fps") << OptionalText("H.264");
    QTest::newRow("hvc1") << "hvc1.mp4" << OptionalText("64 × 48") << OptionalText("25 fps")
                          << OptionalText("HEVC");
    QTest::newRow("hev1") << "hev1.mp4" << OptionalText("64 × 48") << OptionalText("25 fps")
                          << OptionalText("hev1");
}

void TestPhotoInfo::readsVideos() {
    QFETCH(QString, name);
    QFETCH(OptionalText, pixelSize);
    QFETCH(OptionalText, frameRate);
    QFETCH(OptionalText, codec);
    const PhotoInfo info = PhotoInfo::read(path(name));
    QCOMPARE(info.pixelSize, pixelSize);
    QCOMPARE(info.frameRate, frameRate);
    QCOMPARE(info.codec, codec);
    // The duration is a number of seconds, not text. Its exact value depends on the container, so
    // any positive one will do.
    QVERIFY(info.duration && *info.duration > 0);
    QVERIFY(!info.hasCameraDetails());
    // The one clip given a creation time. It was written with a Z, so the expected time must be
    // UTC; a local one would fail wherever the zone differs.
    if (name == "pal.mov")
        QCOMPARE(info.captured,
                 std::optional(QDateTime(QDate(2023, 7, 14), QTime(18, 5, 9), Qt::UTC)));
}

void TestPhotoInfo::audioOnlyVideo() {
    const PhotoInfo info = PhotoInfo::read(path("sound.mp4"));
    QVERIFY(info.kind && info.fileSize && info.modified);
    // AAC works in blocks of samples, so the encoded second may come out slightly longer or
    // shorter.
    QVERIFY(info.duration && qAbs(*info.duration - 1.0) < 0.1);
    // The codec describes the picture, so a file with just AAC sound has none.
    QVERIFY(!info.pixelSize && !info.frameRate && !info.codec);
}

void TestPhotoInfo::damagedAndMissingFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Forty bytes keep the start that marks a JPEG but not the picture, so recognising the type
    // isn't enough to give a size.
    QByteArray jpegHead = fixtures::jpegBytes(fixtures::paintedImage(64, 48)).left(40);
    QTest::newRow("cut jpeg") << "cut.jpg" << jpegHead;
    QTest::newRow("noise named like a photo") << "noise.heic" << QByteArray(500, '\x5a');
    QTest::newRow("noise named like a video") << "noise.mp4" << QByteArray(500, '\x5a');
    QTest::newRow("text named like a video") << "text.mov" << QByteArray("not a movie");
    // Empty content means that no file is written at all.
    QTest::newRow("missing") << "missing.jpg" << QByteArray();
}

void TestPhotoInfo::damagedAndMissingFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    if (!content.isEmpty())
        fixtures::writeFile(path(name), content);
    const PhotoInfo info = PhotoInfo::read(path(name));
    QVERIFY(!info.pixelSize && !info.duration && !info.hasCameraDetails() && !info.codec);
    // A damaged file still exists and has a modification date; a missing one has none.
    QCOMPARE(info.modified.has_value(), !content.isEmpty());
    if (content.isEmpty())
        QCOMPARE(info, PhotoInfo());
}

// Starts no GUI application, so PhotoInfo::read has to work without one, and the tests need no
// display.
QTEST_GUILESS_MAIN(TestPhotoInfo)
#include "test_photo_info.moc"
