#include "core/frame_times.h"
#include "media/frame_workers.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTest>

namespace {

double luma(const QImage& image) {
    const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

// The ramp's brightness is 16 + 3 × the second, in video levels, which the picture widens from
// 16…235 to 0…255.
double shownSecond(const QImage& image) {
    return luma(image) * 219.0 / 255.0 / 3;
}

struct Delivered {
    QList<int> indices;
    QList<QImage> images;
    bool done = false;
};

FrameJob grab(FrameWorkers& workers, const FrameWorkers::Request& request, QObject* context,
              Delivered* delivered) {
    return workers.grab(
        request, context,
        [delivered](int index, const QImage& image) {
            delivered->indices.append(index);
            delivered->images.append(image);
        },
        [delivered] { delivered->done = true; });
}

QList<int> upTo(qsizetype count) {
    QList<int> all;
    for (int i = 0; i < count; ++i)
        all.append(i);
    return all;
}

} // namespace

class TestFrameWorkers : public QObject {
    Q_OBJECT
private slots:
    void framesShowTheirTimeInTheOrderAsked_data();
    void framesShowTheirTimeInTheOrderAsked();
    void timesPastTheVideoHaveNoFrame();
    void aCancelledJobDeliversNothing();
    void anUnreadableFileGivesNullFrames();

private:
    FrameWorkers m_workers{4};
};

void TestFrameWorkers::framesShowTheirTimeInTheOrderAsked_data() {
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("sharp");
    QTest::newRow("strip: keyframes within a second")
        << FrameTimes::strip(59.5) << 1.0 << 0 << false;
    QTest::newRow("storyboard: one pass per run, coarse to fine")
        << FrameTimes::storyboard(59.5) << FrameTimes::storyboardTolerance(59.5) << 0 << false;
    QTest::newRow("exact, one decoder, falling times")
        << QList<double>{40.3, 21.7, 3.1, 3.0} << 0.0 << 1 << false;
    QTest::newRow("sharp") << QList<double>{33.3} << FrameTimes::previewTolerance(59.5) << 0
                           << true;
}

void TestFrameWorkers::framesShowTheirTimeInTheOrderAsked() {
    QFETCH(QList<double>, times);
    QFETCH(double, tolerance);
    QFETCH(int, runs);
    QFETCH(bool, sharp);
    FrameWorkers::Request request{
        fixtures::sharedMedia("ramp.mp4"), times, QSize(80, 80), tolerance, runs, sharp};
    QObject context;
    Delivered delivered;
    grab(m_workers, request, &context, &delivered);
    QTRY_VERIFY_WITH_TIMEOUT(delivered.done, 30000);
    QCOMPARE(delivered.indices, upTo(times.size()));
    for (qsizetype i = 0; i < times.size(); ++i) {
        const QImage& image = delivered.images[i];
        QCOMPARE(image.size(), QSize(80, 48));
        // A frame lies within the tolerance, and its brightness within a step of compression.
        const double shown = shownSecond(image);
        QVERIFY2(std::abs(shown - times[i]) <= tolerance + 0.7,
                 qPrintable(QString("%1 s shows %2 s").arg(times[i]).arg(shown)));
    }
    QCOMPARE(m_workers.unanswered(), 0);
}

void TestFrameWorkers::timesPastTheVideoHaveNoFrame() {
    QObject context;
    Delivered delivered;
    grab(m_workers, {fixtures::sharedMedia("ramp.mp4"), {63, 58.9, 61, 60.4}, QSize(80, 80), 1},
         &context, &delivered);
    QTRY_VERIFY_WITH_TIMEOUT(delivered.done, 30000);
    QCOMPARE(delivered.indices, upTo(4));
    QVERIFY(delivered.images[0].isNull());
    QVERIFY(!delivered.images[1].isNull());
    QVERIFY(delivered.images[2].isNull());
    QVERIFY(!delivered.images[3].isNull());
}

void TestFrameWorkers::aCancelledJobDeliversNothing() {
    QObject context;
    Delivered delivered;
    FrameJob job = grab(m_workers,
                        {fixtures::sharedMedia("ramp.mp4"), FrameTimes::storyboard(59.5),
                         QSize(80, 80), FrameTimes::storyboardTolerance(59.5)},
                        &context, &delivered);
    job.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
    QVERIFY(delivered.indices.isEmpty());
    QVERIFY(!delivered.done);
}

void TestFrameWorkers::anUnreadableFileGivesNullFrames() {
    QObject context;
    Delivered delivered;
    grab(m_workers, {fixtures::sharedMedia("edit-list.mp4"), {0.5, 1.0}, QSize(80, 80), 0},
         &context, &delivered);
    QTRY_VERIFY_WITH_TIMEOUT(delivered.done, 30000);
    QCOMPARE(delivered.indices, upTo(2));
    QVERIFY(delivered.images[0].isNull() && delivered.images[1].isNull());
}

MORVANE_TEST_MAIN(TestFrameWorkers)
#include "test_frame_workers.moc"
