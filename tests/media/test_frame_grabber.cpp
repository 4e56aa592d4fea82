#include "core/image_pipeline.h"
#include "media/frame_grabber.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

namespace {

bool near(QRgb pixel, QColor expected) {
    const int tolerance = 60;
    return std::abs(qRed(pixel) - expected.red()) < tolerance &&
           std::abs(qGreen(pixel) - expected.green()) < tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) < tolerance;
}

} // namespace

class TestFrameGrabber : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void thumbnailIsTakenNearTheStart_data();
    void thumbnailIsTakenNearTheStart();
    void rotationIsApplied_data();
    void rotationIsApplied();
    void noThumbnailWithoutAVideo_data();
    void noThumbnailWithoutAVideo();
    void pipelineServesVideoThumbnails();

private:
    QTemporaryDir m_dir;
};

void TestFrameGrabber::initTestCase() {
    fixtures::writeFile(m_dir.filePath("notes.mp4"), "plain text");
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

MORVANE_TEST_MAIN(TestFrameGrabber)
#include "test_frame_grabber.moc"
