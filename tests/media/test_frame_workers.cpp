#include "core/frame_times.h"
#include "media/frame_workers.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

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
    void exactFramesAreTheFramesShown_data();
    void exactFramesAreTheFramesShown();
    void aSourceTrimmedByACopyShowsWhatItsEditListShows();
    void aPictureAfterItsSoundIsTimedAsThePlayerTimesIt();
    void timesPastTheVideoHaveNoFrame();
    void aCancelledJobDeliversNothing();
    void anUnreadableFileGivesNullFrames();
    void framesComeBeforeTheirMailboxGoes_data();
    void framesComeBeforeTheirMailboxGoes();
    void decodersSideBySideFitTheBudget_data();
    void decodersSideBySideFitTheBudget();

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
        // A frame lies within the tolerance; brightness tells its time to two steps of a third of
        // a second (the ramp's and the conversion's rounding).
        const double shown = shownSecond(image);
        QVERIFY2(std::abs(shown - times[i]) <= tolerance + 0.7,
                 qPrintable(QString("%1 s shows %2 s").arg(times[i]).arg(shown)));
    }
    QCOMPARE(m_workers.unanswered(), 0);
}

void TestFrameWorkers::exactFramesAreTheFramesShown_data() {
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("sharp");
    QTest::newRow("decoders side by side") << 0 << false;
    QTest::newRow("one decoder of one run") << 1 << false;
    QTest::newRow("sharp, threaded decoder") << 0 << true;
}

// Frames that nothing refers to are skipped while decoding towards a time, never the frame
// shown at it: the counting video's brightness tells each frame (16 + 3 × its number), its
// keyframes come every 15 frames, with frames between them that nothing refers to.
void TestFrameWorkers::exactFramesAreTheFramesShown() {
    QFETCH(int, runs);
    QFETCH(bool, sharp);
    const QList<int> numbers{40, 7, 59, 22, 23, 31, 58, 1, 44, 45, 46, 52};
    QList<double> times;
    for (int number : numbers)
        times.append(number / 30.0 + 0.001);
    QObject context;
    Delivered delivered;
    for (double time : times) {
        FrameWorkers::Request request{
            fixtures::sharedMedia("counting.mp4"), {time}, QSize(80, 80), 0, runs, sharp};
        if (!sharp)
            request.times = times;
        grab(m_workers, request, &context, &delivered);
        if (!sharp)
            break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(delivered.images.size(), times.size(), 30000);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const int gray = qGray(delivered.images[i].pixel(40, 24));
        QVERIFY2(std::abs(gray - 3 * numbers[i] * 255 / 219) <= 2,
                 qPrintable(QString("frame %1 shows %2").arg(numbers[i]).arg(gray)));
    }
}

// The copy hides the frames before 93 behind its edit list: its timeline starts at frame 93, and
// its keyframe shown is frame 250's, at 5.233 s. Exact times, falling among rising ones, give their
// own frames; a loose one takes the keyframe within its tolerance, else the first frame of it, as
// the frame strip's first picture does.
void TestFrameWorkers::aSourceTrimmedByACopyShowsWhatItsEditListShows() {
    QTemporaryDir dir;
    const QString path = dir.filePath("trimmed.mp4");
    fixtures::writeCopyTrimmed(path);
    constexpr int first = fixtures::copyTrimmedFirstFrame;
    const QList<std::tuple<QList<double>, double, QList<int>>> requests{
        {{0.001, 1.001, 5.301, 0.501}, 0, {first, first + 30, first + 159, first + 15}},
        {{FrameTimes::strip(8.9).first(), 3, 5.5}, 1, {first, first + 60, 250}}};
    for (const auto& [times, tolerance, numbers] : requests) {
        QObject context;
        Delivered delivered;
        grab(m_workers, {path, times, QSize(320, 320), tolerance, 1}, &context, &delivered);
        QTRY_VERIFY_WITH_TIMEOUT(delivered.done, 30000);
        QList<int> shown;
        for (const QImage& image : delivered.images)
            shown.append(fixtures::numberedFrame(image));
        QCOMPARE(shown, numbers);
    }
}

// A camera's picture that starts 0.5 s after its sound: times count from the file's start, as
// the player's do, so 1 s shows the picture's frame 15.
void TestFrameWorkers::aPictureAfterItsSoundIsTimedAsThePlayerTimesIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("late.mp4");
    fixtures::writeNumberedClip(path, 4, 0.5);
    QObject context;
    Delivered delivered;
    grab(m_workers, {path, {1.001, 2.501, 0.601}, QSize(320, 320), 0, 1}, &context, &delivered);
    QTRY_VERIFY_WITH_TIMEOUT(delivered.done, 30000);
    QList<int> shown;
    for (const QImage& image : delivered.images)
        shown.append(fixtures::numberedFrame(image));
    QCOMPARE(shown, (QList<int>{15, 60, 3}));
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

void TestFrameWorkers::framesComeBeforeTheirMailboxGoes_data() {
    QTest::addColumn<bool>("sharp");
    QTest::newRow("bulk") << false;
    QTest::newRow("sharp") << true;
}

// The worker is done, its frame and its mailbox's end both waiting, when the thread sends only
// the deletions waiting (as QTest::qWait and some of Qt's own loops do): the frame still comes.
void TestFrameWorkers::framesComeBeforeTheirMailboxGoes() {
    QFETCH(bool, sharp);
    QTemporaryDir dir;
    QObject context;
    Delivered delivered;
    FrameWorkers::Request request{dir.filePath("missing.mp4"), {0.5}, QSize(80, 80), 0};
    request.sharp = sharp;
    grab(m_workers, request, &context, &delivered);
    // Ample for a worker that finds no file; a slower one only lets the fault go unseen.
    QThread::msleep(500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
    QCOMPARE(delivered.indices, upTo(1));
    QVERIFY(delivered.done);
}

void TestFrameWorkers::decodersSideBySideFitTheBudget_data() {
    QTest::addColumn<double>("decoders");
    QTest::addColumn<int>("most");
    QTest::newRow("half a decoder's pictures: one decoder at a time") << 0.5 << 1;
    QTest::newRow("two and a half decoders': at most two") << 2.5 << 2;
}

// A strip and a storyboard asked for at once, on more threads than the budget lets decode side by
// side: their decoders never hold more pictures together than it allows, a lone one excepted, and
// every frame still comes, each showing its time.
void TestFrameWorkers::decodersSideBySideFitTheBudget() {
    QFETCH(double, decoders);
    QFETCH(int, most);
    const QString video = fixtures::sharedMedia("ramp.mp4");
    Result<FrameGrabber> grabber = FrameGrabber::open(video);
    QVERIFY(grabber.ok());
    const qint64 decoder = grabber->pictureBytes() * FrameWorkers::picturesPerDecoder;
    FrameWorkers workers(8, qint64(decoders * double(decoder)));
    QObject context;
    const QList<double> strip = FrameTimes::strip(59.5);
    const QList<double> storyboard = FrameTimes::storyboard(59.5);
    Delivered strips, storyboards;
    grab(workers, {video, strip, QSize(80, 80), 1.0}, &context, &strips);
    grab(workers, {video, storyboard, QSize(80, 80), FrameTimes::storyboardTolerance(59.5)},
         &context, &storyboards);
    QTRY_VERIFY_WITH_TIMEOUT(strips.done && storyboards.done, 60000);
    QCOMPARE(workers.mostPictureBytes() / decoder, most);
    for (const auto& [times, delivered] :
         {std::pair{strip, &strips}, std::pair{storyboard, &storyboards}}) {
        QCOMPARE(delivered->indices, upTo(times.size()));
        for (qsizetype i = 0; i < times.size(); ++i)
            QVERIFY(std::abs(shownSecond(delivered->images[i]) - times[i]) <= 1.7);
    }
}

MORVANE_TEST_MAIN(TestFrameWorkers)
#include "test_frame_workers.moc"
