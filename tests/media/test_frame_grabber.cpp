#include "core/image_pipeline.h"
#include "media/frame_grabber.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

bool near(QRgb pixel, QColor expected) {
    const int tolerance = 60;
    return std::abs(qRed(pixel) - expected.red()) < tolerance &&
           std::abs(qGreen(pixel) - expected.green()) < tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) < tolerance;
}

// The video with its track's display matrix (a b c d, 16.16 fixed point, as the file stores
// them) written over the one the muxer wrote.
QByteArray withTrackMatrix(const QByteArray& video, const QList<qint32>& abcd) {
    QByteArray patched = video;
    const qsizetype header = patched.indexOf("tkhd");
    // Version 0: the matrix follows the type, the version and flags, three times, a duration,
    // reserved bytes, the layer, group and volume fields.
    const qsizetype matrix = header + 44;
    if (header < 0 || patched[header + 4] != 0)
        qFatal("no version 0 track header");
    const qint32 entries[9] = {abcd[0], abcd[1], 0, abcd[2], abcd[3], 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i)
        for (int byte = 0; byte < 4; ++byte)
            patched[matrix + 4 * i + byte] = static_cast<char>(entries[i] >> (24 - 8 * byte));
    return patched;
}

} // namespace

class TestFrameGrabber : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // First, while the process's peak memory is still low.
    void displayMatrixIsATurnOrMirrorOnly_data();
    void displayMatrixIsATurnOrMirrorOnly();
    void thumbnailIsTakenNearTheStart_data();
    void thumbnailIsTakenNearTheStart();
    void rotationIsApplied_data();
    void rotationIsApplied();
    void noThumbnailWithoutAVideo_data();
    void noThumbnailWithoutAVideo();
    void pipelineServesVideoThumbnails();
    void aLooseFrameLiesInItsWindow_data();
    void aLooseFrameLiesInItsWindow();

private:
    QTemporaryDir m_dir;
};

void TestFrameGrabber::initTestCase() {
    fixtures::writeFile(m_dir.filePath("notes.mp4"), "plain text");
}

void TestFrameGrabber::displayMatrixIsATurnOrMirrorOnly_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<qint32>>("matrix");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("blue");
    const qint32 one = 1 << 16;
    // Its determinant is 1, yet it would stretch the 64 x 48 picture to four million rows.
    QTest::newRow("shear shown as stored") << "small.mp4" << QList<qint32>{1, one, 0, 1}
                                           << QSize(64, 48) << QPoint(32, 24) << QPoint();
    QTest::newRow("slight shear shown as stored")
        << "halves.mov" << QList<qint32>{one, one, 0, one} << QSize(320, 120) << QPoint(40, 60)
        << QPoint(280, 60);
    QTest::newRow("mirror") << "halves.mov" << QList<qint32>{-one, 0, 0, one} << QSize(320, 120)
                            << QPoint(280, 60) << QPoint(40, 60);
    QTest::newRow("transpose") << "halves.mov" << QList<qint32>{0, one, one, 0} << QSize(120, 320)
                               << QPoint(60, 40) << QPoint(60, 280);
}

void TestFrameGrabber::displayMatrixIsATurnOrMirrorOnly() {
    QFETCH(QString, source);
    QFETCH(QList<qint32>, matrix);
    QFETCH(QSize, size);
    QFETCH(QPoint, red);
    QFETCH(QPoint, blue);
    const QString video =
        m_dir.filePath(QString("matrix-%1-%2").arg(QTest::currentDataTag(), source));
    fixtures::writeFile(video,
                        withTrackMatrix(fixtures::readFile(fixtures::sharedMedia(source)), matrix));
    const long peakBefore = fixtures::peakMemoryKiB();
    const auto thumbnail = FrameGrabber::thumbnail(video, 520);
    QVERIFY(fixtures::peakMemoryKiB() - peakBefore < 100 * 1024);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->image.size(), size);
    QVERIFY(near(thumbnail->image.pixel(red), Qt::red));
    if (!blue.isNull())
        QVERIFY(near(thumbnail->image.pixel(blue), Qt::blue));
}

void TestFrameGrabber::thumbnailIsTakenNearTheStart_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QColor>("color");
    // At one second, or at a third of a video shorter than three seconds; the videos are red
    // until 0.5 s, green until 0.9 s and blue after.
    QTest::newRow("4 s: at 1 s") << 4.0 << QColor(Qt::blue);
    QTest::newRow("2 s: at 400/600 s") << 2.0 << QColor(Qt::green);
    QTest::newRow("0.6 s: at 0.2 s") << 0.6 << QColor(Qt::red);
}

void TestFrameGrabber::thumbnailIsTakenNearTheStart() {
    QFETCH(double, seconds);
    QFETCH(QColor, color);
    const auto thumbnail = FrameGrabber::thumbnail(
        fixtures::sharedMedia(QString("timeline-%1.mp4").arg(seconds)), 520);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->image.size(), QSize(520, 293));
    QCOMPARE(QSize(thumbnail->width, thumbnail->height), QSize(520, 293));
    QVERIFY(thumbnail->duration);
    QVERIFY(qAbs(*thumbnail->duration - seconds) < 0.05);
    QVERIFY(near(thumbnail->image.pixel(260, 146), color));
}

void TestFrameGrabber::rotationIsApplied_data() {
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("blue");
    // A red left half and a blue right half; the 320 x 120 picture fits the box and is not
    // enlarged.
    QTest::newRow("none") << 0 << QSize(320, 120) << QPoint(40, 60) << QPoint(280, 60);
    QTest::newRow("quarter") << 90 << QSize(120, 320) << QPoint(60, 280) << QPoint(60, 40);
    QTest::newRow("half") << 180 << QSize(320, 120) << QPoint(280, 60) << QPoint(40, 60);
    QTest::newRow("three quarters") << 270 << QSize(120, 320) << QPoint(60, 40) << QPoint(60, 280);
}

void TestFrameGrabber::rotationIsApplied() {
    QFETCH(int, rotation);
    QFETCH(QSize, size);
    QFETCH(QPoint, red);
    QFETCH(QPoint, blue);
    const auto thumbnail =
        FrameGrabber::thumbnail(fixtures::sharedMedia(QString("turned-%1.mov").arg(rotation)), 520);
    QVERIFY(thumbnail);
    QCOMPARE(thumbnail->image.size(), size);
    QVERIFY(near(thumbnail->image.pixel(red), Qt::red));
    QVERIFY(near(thumbnail->image.pixel(blue), Qt::blue));
}

void TestFrameGrabber::noThumbnailWithoutAVideo_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("sound only") << fixtures::sharedMedia("song.m4a");
    QTest::newRow("not media") << m_dir.filePath("notes.mp4");
    QTest::newRow("missing") << m_dir.filePath("missing.mp4");
}

void TestFrameGrabber::noThumbnailWithoutAVideo() {
    QFETCH(QString, path);
    QVERIFY(!FrameGrabber::thumbnail(path, 520));
}

void TestFrameGrabber::pipelineServesVideoThumbnails() {
    ImagePipeline pipeline;
    pipeline.setVideoDecode(FrameGrabber::thumbnail);
    const QString video = fixtures::sharedMedia("timeline-4.mp4");
    QVERIFY(!QCoro::waitFor(pipeline.load(video, false)));
    const auto thumbnail = QCoro::waitFor(pipeline.load(video, true));
    QVERIFY(thumbnail && thumbnail->duration);
    QCOMPARE(thumbnail->image.size(), QSize(520, 293));
    // A video has one image, whatever size is asked of the cache.
    QCOMPARE(pipeline.cached(video, false)->image.cacheKey(), thumbnail->image.cacheKey());
}

void TestFrameGrabber::aLooseFrameLiesInItsWindow_data() {
    QTest::addColumn<QStringList>("encoder");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("frame");
    // A keyframe every 30 frames. Each group after the first opens with frames shown before its
    // keyframe and decoded after it; the window before the keyframe of frame 90 holds none.
    const QStringList x265{"-c:v", "libx265", "-x265-params",
                           "keyint=30:min-keyint=30:b-adapt=0:log-level=error"};
    const QStringList x264{"-c:v", "libx264", "-g", "30", "-x264-params", "open-gop=1"};
    QTest::newRow("x265, before a keyframe") << x265 << 2.85 << 0.04 << 85;
    QTest::newRow("x265, the keyframe inside") << x265 << 2.95 << 0.1 << 90;
    QTest::newRow("x265, exact") << x265 << 2.95 << 0.0 << 88;
    QTest::newRow("x264 open groups, before a keyframe") << x264 << 2.91 << 0.02 << 87;
    QTest::newRow("x264 open groups, the keyframe inside") << x264 << 2.93 << 0.1 << 90;
}

// A frame asked within a tolerance is the keyframe inside the window, else the first frame
// decoded into it: never one outside it while the window shows frames.
void TestFrameGrabber::aLooseFrameLiesInItsWindow() {
    QFETCH(QStringList, encoder);
    QFETCH(double, seconds);
    QFETCH(double, tolerance);
    QFETCH(int, frame);
    const QString path = m_dir.filePath(QString("groups-%1.mp4").arg(encoder[1]));
    if (!QFileInfo::exists(path))
        fixtures::writeNumberedPicture(path, encoder, 4);
    Result<FrameGrabber> grabber = FrameGrabber::open(path);
    QVERIFY(grabber);
    const Result<QImage> image = grabber->frame(seconds, QSize(320, 320), tolerance);
    QVERIFY(image);
    QCOMPARE(fixtures::numberedFrame(*image), frame);
}

MORVANE_TEST_MAIN(TestFrameGrabber)
#include "test_frame_grabber.moc"
