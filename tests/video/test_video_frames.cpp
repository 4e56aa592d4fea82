/*
 * Checks the still pictures drawn from a video: the evenly spaced strip, the denser storyboard and
 * the single previews, rough or sharp. Each test builds its own cache and framed video around a
 * clip whose brightness tells the time, loads a length into the player, asks for pictures and
 * waits in the event loop for them. The worker pool is the one thing the tests share, and its
 * count of unanswered requests shows whether a call started work. No test may therefore begin
 * while an earlier one's requests are pending.
 */
#include "core/frame_times.h"
#include "framed_video.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The ramp's brightness is 16 + 3 × the second, in video levels, which the picture widens from
// 16…235 to 0…255; it tells the time to two steps of a third of a second (the ramp's and the
// conversion's rounding).
double shownSecond(const QImage& image) {
    // At 30 s the ramp's level is 16 + 90 = 106, which widens to 90 × 255 / 219 ≈ 105; the line
    // below turns 105 back into about 30.06 s.
    const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return qGray(pixel) * 219.0 / 255.0 / 3;
}

QString ramp() {
    return fixtures::sharedMedia("ramp.mp4");
}

} // namespace

class TestVideoFrames : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function.
    void init();
    void stripAsksTheMiddlesOfItsSlicesAndLeavesOutFailures();
    void stripStartsOnceTheFileHasLoaded();
    void tearDownPublishesNoStrip();
    void previewsCoverTheOpenVideoOnly();
    void aSharpPreviewIsKeptForItsBucket();
    void aCompletedStoryboardIsAdoptedByTheNextController();

private:
    FrameWorkers m_workers{4};
};

// The frames an earlier test asked for are called off or delivered.
void TestVideoFrames::init() {
    // The tests compare this count with exact numbers, so a leftover request would spoil them. The
    // wait keeps the event loop running, which lets queued answers arrive.
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
}

// The player says 64 s; the file ends at 59.5 s, so the frames at 61 and 63 s fail.
void TestVideoFrames::stripAsksTheMiddlesOfItsSlicesAndLeavesOutFailures() {
    StoryboardCache cache;
    FramedVideo framed(ramp(), m_workers, cache);
    // 64 s in 32 slices makes each 2 s long, with middles at 1, 3, 5 … 63 s.
    framed.player->load(64);
    // Watched only from here, so that signals from loading the player don't count.
    QSignalSpy published(framed.frames, &VideoFrames::willChange);
    framed.frames->loadFramesIfNeeded();
    // Asking again while the strip is under way adds no request: the whole strip counts as one.
    framed.frames->loadFramesIfNeeded();
    QCOMPARE(m_workers.unanswered(), 1);
    QVERIFY(!framed.frames->frameAtSource(1));
    QTRY_VERIFY_WITH_TIMEOUT(!framed.frames->frames().isEmpty(), 30000);
    // One signal for all 30 pictures: the strip is published whole, not frame by frame.
    QCOMPARE(published.count(), 1);
    QList<double> expected;
    for (int second = 1; second <= 59; second += 2)
        expected.append(second);
    QCOMPARE(framed.frames->frameTimes(), expected);
    QCOMPARE(framed.frames->frames().size(), 30);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QImage& frame = framed.frames->frames()[i];
        QCOMPARE(frame.size(), QSize(160, 96));
        QVERIFY(std::abs(shownSecond(frame) - expected[i]) <= 1.7);
    }
    // Between two strip pictures the earlier shows; past the last failed ones, the last.
    QCOMPARE(framed.frames->frameAtSource(4)->cacheKey(), framed.frames->frames()[1].cacheKey());
    QCOMPARE(framed.frames->frameAtSource(63)->cacheKey(), framed.frames->frames()[29].cacheKey());
    // The two failed frames don't make the strip count as unfinished; asking again starts nothing.
    framed.frames->loadFramesIfNeeded();
    QCOMPARE(m_workers.unanswered(), 0);
}

void TestVideoFrames::stripStartsOnceTheFileHasLoaded() {
    StoryboardCache cache;
    FramedVideo framed(ramp(), m_workers, cache);
    framed.frames->loadFramesIfNeeded();
    framed.frames->loadStoryboardIfNeeded();
    QCOMPARE(m_workers.unanswered(), 0);
    // The calls made too early must not mark the strip as started, or this one would do nothing.
    // Slices are now 59.5 / 32 ≈ 1.86 s, the last middle at about 58.6 s, so all 32 frames exist.
    framed.player->load(59.5);
    framed.frames->loadFramesIfNeeded();
    QTRY_COMPARE_WITH_TIMEOUT(framed.frames->frames().size(), 32, 30000);
}

void TestVideoFrames::tearDownPublishesNoStrip() {
    StoryboardCache cache;
    FramedVideo framed(ramp(), m_workers, cache);
    framed.player->load(59.5);
    QSignalSpy published(framed.frames, &VideoFrames::willChange);
    framed.frames->loadFramesIfNeeded();
    framed.video.tearDown();
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
    // Delivers whatever is still queued for this thread, so that a late strip would show up in the
    // checks below.
    QCoreApplication::processEvents();
    QVERIFY(framed.frames->frames().isEmpty());
    QCOMPARE(published.count(), 0);
    framed.frames->loadFramesIfNeeded();
    QCOMPARE(m_workers.unanswered(), 0);
}

// The edit plays 0…20 s of the ramp, then 5 s of another file.
void TestVideoFrames::previewsCoverTheOpenVideoOnly() {
    StoryboardCache cache;
    FramedVideo framed(ramp(), m_workers, cache);
    framed.player->load(59.5);
    EditState edit = EditState::whole(59.5);
    edit.segments = {Segment{std::nullopt, TimeRange{0, 20}},
                     Segment{fixtures::sharedMedia("clip.mp4"), TimeRange{0, 5}, 1}};
    framed.video.apply(edit, false);
    framed.frames->loadFramesIfNeeded();
    framed.frames->loadStoryboardIfNeeded();
    QTRY_VERIFY_WITH_TIMEOUT(!framed.frames->frames().isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
    // The storyboard spans the whole 59.5 s file, not just the 20 s that the edit keeps.
    QCOMPARE(framed.frames->storyboard().size(), FrameTimes::storyboardCount(59.5));

    const std::optional<QImage> rough = framed.frames->roughPreview(12);
    QVERIFY(rough);
    QVERIFY(std::abs(shownSecond(*rough) - 12) <= 1.2);
    // 22 s lies 2 s into the second segment, which plays the other file.
    QVERIFY(!framed.frames->roughPreview(22));
    QVERIFY(!framed.frames->cachedPreview(22));
    // The outer optional tells that the answer came, the inner one whether it holds a picture.
    std::optional<std::optional<QImage>> sharp;
    framed.frames->preview(22, this, [&](std::optional<QImage> image) { sharp = image; });
    QTRY_VERIFY(sharp);
    QVERIFY(!*sharp);
}

void TestVideoFrames::aSharpPreviewIsKeptForItsBucket() {
    StoryboardCache cache;
    FramedVideo framed(ramp(), m_workers, cache);
    framed.player->load(59.5);
    QVERIFY(!framed.frames->cachedPreview(30));
    std::optional<std::optional<QImage>> sharp;
    framed.frames->preview(30, this, [&](std::optional<QImage> image) { sharp = image; });
    QTRY_VERIFY_WITH_TIMEOUT(sharp, 30000);
    QVERIFY(*sharp);
    QCOMPARE(sharp->value().size(), QSize(160, 96));
    QVERIFY(std::abs(shownSecond(**sharp) - 30) <= 0.8);
    // 29.95 s falls in the same 1/400 of the video, 30.05 s in the next.
    QVERIFY(!framed.frames->cachedPreview(30.05));
    // A bucket is 59.5 / 400 = 0.14875 s; number 201 runs from 29.899 to 30.0475 s and so holds
    // both 29.95 and 30.
    const std::optional<QImage> cached = framed.frames->cachedPreview(29.95);
    QVERIFY(cached);
    QCOMPARE(*cached, **sharp);
}

void TestVideoFrames::aCompletedStoryboardIsAdoptedByTheNextController() {
    // Declared outside the block below, so it outlives the first controller and can hand its
    // storyboard to the second.
    StoryboardCache cache;
    {
        FramedVideo first(ramp(), m_workers, cache);
        first.player->load(59.5);
        first.frames->loadStoryboardIfNeeded();
        QTRY_COMPARE_WITH_TIMEOUT(first.frames->storyboard().size(), 120, 30000);
    }
    FramedVideo again(ramp(), m_workers, cache);
    again.player->load(59.5);
    again.frames->loadStoryboardIfNeeded();
    QTRY_COMPARE(again.frames->storyboard().size(), 120);
    QCOMPARE(m_workers.unanswered(), 0);
}

MORVANE_TEST_MAIN(TestVideoFrames)
#include "test_video_frames.moc"
