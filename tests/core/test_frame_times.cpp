/*
 * Tests how frame times are chosen for a duration and how pictures taken at such times are found
 * again. FrameTimes works out times, counts, tolerances and buckets; FrameSet keeps pictures
 * sorted by time and finds the nearest; StoryboardCache keeps four whole sets, each under a key of
 * path, size and modification time. The pictures are bare images whose width encodes a time or a
 * mark, so a test can tell which frame came back without comparing pixels.
 */
#include "core/frame_set.h"
#include "core/frame_times.h"
#include "core/storyboard_cache.h"
#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A picture that tells which frame it is by its width.
QImage picture(int mark) {
    return QImage(mark, 1, QImage::Format_RGB32);
}

FrameSet framesAt(const QList<double>& times) {
    FrameSet frames;
    // The added 1 keeps a frame at 0 s from having width 0, which would make a null image. Time 4
    // gives width 41 and 2.1 gives 22.
    for (double time : times)
        frames.insert(time, picture(int(time * 10) + 1));
    return frames;
}

int markOf(const std::optional<QImage>& image) {
    return image ? image->width() : 0;
}

} // namespace

class TestFrameTimes : public QObject {
    Q_OBJECT
private slots:
    void theStripTakesTheMiddleOfEachSlice();
    void theStoryboardFillsInFromCoarseToFine();
    void aboutThreeStoryboardFramesASecond_data();
    void aboutThreeStoryboardFramesASecond();
    void previewsAreKeptPerBucket();
    void nearestFrame_data();
    void nearestFrame();
    void stripPictureForATime_data();
    void stripPictureForATime();
    void framesStayInTimeOrder();
    void roughPreviewPrefersTheStoryboard();
    void theFifthStoryboardDropsTheFirst();
    void aReplacedFileIsAnotherStoryboard();
};

void TestFrameTimes::theStripTakesTheMiddleOfEachSlice() {
    QList<double> odd;
    // 64 s makes 32 slices of 2 s, whose middles are 1, 3, 5 and so on up to 63.
    for (int second = 1; second < 64; second += 2)
        odd.append(second);
    QCOMPARE(FrameTimes::strip(64), odd);
}

void TestFrameTimes::theStoryboardFillsInFromCoarseToFine() {
    // The order follows repeated halving: 12/2 is 6, then steps of 12/4 give 3 and 9, then the odd
    // multiples of 1.5 round down to 1, 4, 7 and 10. The odd multiples of 0.75 bring the rest,
    // without the 3, 6 and 9 already taken.
    QCOMPARE(FrameTimes::coarseToFine(12), (QList<int>{6, 3, 9, 1, 4, 7, 10, 0, 2, 5, 8, 11}));
    // Each index must come exactly once, also for counts of 0 and 1.
    for (int count : {0, 1, 2, 7, 13, 120}) {
        QList<int> each = FrameTimes::coarseToFine(count);
        std::ranges::sort(each);
        QList<int> expected(count);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(each, expected);
    }
    // 2 s in 12 frames: the first taken is the middle of the seventh slice.
    const QList<double> times = FrameTimes::storyboard(2);
    QCOMPARE(times.size(), 12);
    QCOMPARE(times[0], 6.5 / 6);
    QCOMPARE(times[1], 3.5 / 6);
    QCOMPARE(FrameTimes::storyboardTolerance(2), 1.0 / 12);
}

void TestFrameTimes::aboutThreeStoryboardFramesASecond_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0.0 << 12;
    QTest::newRow("2 s") << 2.0 << 12;
    // Three a second, rounded down and held between 12 and 120: 4.4 s gives 13.2 and so 13, 10.5 s
    // gives 31.5 and so 31, while 2 s would give only 6 and is raised to 12.
    QTest::newRow("4.4 s") << 4.4 << 13;
    QTest::newRow("10.5 s") << 10.5 << 31;
    QTest::newRow("100 s") << 100.0 << 120;
    QTest::newRow("ten hours") << 36000.0 << 120;
}

void TestFrameTimes::aboutThreeStoryboardFramesASecond() {
    QFETCH(double, seconds);
    QFETCH(int, count);
    QCOMPARE(FrameTimes::storyboardCount(seconds), count);
}

void TestFrameTimes::previewsAreKeptPerBucket() {
    // Both fit half of one of 400 buckets: 3200 s has buckets of 8 s, hence 4 s. For 30 s half a
    // bucket is 0.0375 s, and the answer is 0.04.
    QCOMPARE(FrameTimes::previewTolerance(30), 0.04);
    QCOMPARE(FrameTimes::previewTolerance(3200), 4.0);
    // 15 of 30 s is bucket 200 of 400, and 29.99 falls in 399. Times outside the duration are held
    // to 0 and 400, and a duration of 0 gives bucket 0 rather than a division by zero.
    const QList<int> buckets{FrameTimes::previewBucket(15, 30),
                             FrameTimes::previewBucket(29.99, 30),
                             FrameTimes::previewBucket(31, 30), FrameTimes::previewBucket(-1, 30),
                             FrameTimes::previewBucket(5, 0)};
    QCOMPARE(buckets, (QList<int>{200, 399, 400, 0, 0}));
    QCOMPARE(FrameTimes::bucketTime(200, 30), 15.0);
}

void TestFrameTimes::nearestFrame_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("earlierOnATie");
    QTest::addColumn<double>("nearest");
    // Frames at 1, 3 and 5 s.
    QTest::newRow("between, the later") << 2.0 << false << 3.0;
    QTest::newRow("between, the earlier") << 2.0 << true << 1.0;
    QTest::newRow("nearer the earlier") << 3.9 << false << 3.0;
    QTest::newRow("on a frame") << 3.0 << true << 3.0;
    QTest::newRow("before the first") << -4.0 << false << 1.0;
    QTest::newRow("after the last") << 9.0 << true << 5.0;
}

void TestFrameTimes::nearestFrame() {
    QFETCH(double, time);
    QFETCH(bool, earlierOnATie);
    QFETCH(double, nearest);
    const FrameSet frames = framesAt({5, 1, 3});

    const auto found =
        frames.nearest(time, earlierOnATie ? FrameSet::Tie::Earlier : FrameSet::Tie::Later);

    QVERIFY(found);
    QCOMPARE(found->time, nearest);
    QCOMPARE(found->image.width(), int(nearest * 10) + 1);
    QVERIFY(!FrameSet().nearest(time));
}

void TestFrameTimes::stripPictureForATime_data() {
    QTest::addColumn<QList<double>>("times");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("chosen");
    const QList<double> odd{1, 3, 5};
    QTest::newRow("between two, the first") << odd << 3 << 2.0 << 0;
    QTest::newRow("between two later, the first") << odd << 3 << 4.0 << 1;
    QTest::newRow("nearer the later") << odd << 3 << 2.1 << 1;
    QTest::newRow("before the first") << odd << 3 << -4.0 << 0;
    QTest::newRow("after the last") << odd << 3 << 9.0 << 2;
    // 5 and 3 are both 1 s away from 4. The tie goes to the lower index, not to the earlier time.
    QTest::newRow("out of order, the first listed") << QList<double>{5, 3, 1} << 3 << 4.0 << 0;
    QTest::newRow("out of order, nearest") << QList<double>{5, 1, 3} << 3 << 1.2 << 1;
    // Just the first two times have a picture, so 5 s is not a candidate and 3 s, at index 1,
    // wins.
    QTest::newRow("fewer pictures than times") << odd << 2 << 9.0 << 1;
    QTest::newRow("no pictures") << odd << 0 << 3.0 << -1;
    QTest::newRow("no times") << QList<double>{} << 3 << 3.0 << -1;
}

void TestFrameTimes::stripPictureForATime() {
    QFETCH(QList<double>, times);
    QFETCH(int, pictures);
    QFETCH(double, time);
    QFETCH(int, chosen);
    const std::optional<qsizetype> found = FrameTimes::stripFrame(times, pictures, time);
    QCOMPARE(found.value_or(-1), chosen);
}

void TestFrameTimes::framesStayInTimeOrder() {
    FrameSet frames;
    frames.insert(6, picture(1));
    frames.insert(2, picture(2));
    frames.insert(6, picture(3));
    frames.insert(4, picture(4));

    QCOMPARE(frames.times(), (QList<double>{2, 4, 6, 6}));
    // The later of two frames at one time was added last.
    QCOMPARE(frames.nearest(7)->image.width(), 3);
}

void TestFrameTimes::roughPreviewPrefersTheStoryboard() {
    const FrameSet storyboard = framesAt({4});
    const FrameSet strip = framesAt({2.1});

    // The storyboard and strip frames are both 1 s from 3, and the storyboard wins the tie. In the
    // next check the strip's 2.1 is only 0.9 s away and wins.
    QCOMPARE(markOf(FrameSet::rough(storyboard, framesAt({2}), 3)), 41);
    QCOMPARE(markOf(FrameSet::rough(storyboard, strip, 3)), 22);
    QCOMPARE(markOf(FrameSet::rough(FrameSet(), strip, 3)), 22);
    QCOMPARE(markOf(FrameSet::rough(storyboard, FrameSet(), 0)), 41);
    QVERIFY(!FrameSet::rough(FrameSet(), FrameSet(), 3));
}

void TestFrameTimes::theFifthStoryboardDropsTheFirst() {
    StoryboardCache cache;
    const auto key = [](int n) { return StoryboardKey{QStringLiteral("/v/%1.mp4").arg(n), 1, 1}; };
    for (int n = 1; n <= 4; ++n)
        cache.store(key(n), framesAt({double(n)}));
    // Finding the first does not keep it longer; storing the second again does.
    QVERIFY(cache.find(key(1)));
    // Storing moves the second behind the fourth, leaving the order 1, 3, 4, 2. The fifth then
    // drops 1 and the sixth drops 3.
    cache.store(key(2), framesAt({7}));
    cache.store(key(5), framesAt({5}));

    QVERIFY(!cache.find(key(1)));
    QCOMPARE(cache.find(key(2))->times(), QList<double>{7});
    cache.store(key(6), framesAt({6}));
    QVERIFY(!cache.find(key(3)));
    for (int n : {2, 4, 5, 6})
        QVERIFY(cache.find(key(n)));
}

void TestFrameTimes::aReplacedFileIsAnotherStoryboard() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("clip.mp4"));
    const auto write = [&](const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    write("first");
    const StoryboardKey first = StoryboardKey::of(path);
    StoryboardCache cache;
    cache.store(first, framesAt({1}));
    QCOMPARE(StoryboardKey::of(path), first);

    write("second, longer");
    QVERIFY(!cache.find(StoryboardKey::of(path)));

    write("third");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The content is as long as the first, 5 bytes, so the modification time alone tells the two
    // apart. Setting it 2 s on makes it differ even if both writes fell in the same clock tick.
    QVERIFY(file.setFileTime(QDateTime::fromMSecsSinceEpoch(first.modifiedMs + 2000, Qt::UTC),
                             QFileDevice::FileModificationTime));
    file.close();
    const StoryboardKey third = StoryboardKey::of(path);
    QCOMPARE(third.size, first.size);
    QVERIFY(!cache.find(third));
}

MORVANE_TEST_MAIN(TestFrameTimes)
#include "test_frame_times.moc"
