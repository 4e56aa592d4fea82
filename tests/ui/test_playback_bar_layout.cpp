/*
 * Checks the playback bar's geometry, which PlaybackBarLayout::of computes from an Input alone,
 * with no widget involved. The table-driven tests cover the track with its fills, the knob, and
 * the bubble with its frame and label; the last test covers a bubble near the ends. All rectangles
 * are in the bar's coordinates and hang on its middle at y 11, so what lies above the bar has
 * negative y.
 */
#include "ui/editor/playback_bar_layout.h"

#include <QTest>

using Input = PlaybackBarLayout::Input;

class TestPlaybackBarLayout : public QObject {
    Q_OBJECT
private slots:
    void fills_data();
    void fills();
    void knobStaysOnTheBar_data();
    void knobStaysOnTheBar();
    void bubbleFitsItsFrame_data();
    void bubbleFitsItsFrame();
    void bubbleIsCentredOnThePointerPastTheEnds();
};

void TestPlaybackBarLayout::fills_data() {
    QTest::addColumn<Input>("input");
    QTest::addColumn<QRectF>("track");
    QTest::addColumn<QRectF>("progress");
    QTest::addColumn<QRectF>("hover");
    // The values of Input are, in order, the width, the share played, the pointer's x, whether it
    // scrubs, how active the bar is from 0 to 1, the preview's size and the label text's size. At
    // rest the track is 5 high, from 11 - 2.5 = 8.5.
    QTest::newRow("no length yet: the fill as wide as the track is high")
        << Input{300, 0} << QRectF(0, 8.5, 300, 5) << QRectF(0, 8.5, 5, 5) << QRectF();
    // Fully active, the track is 8 high, from 11 - 4 = 7; half of 300 is played and the hover fill
    // ends at the pointer's x 40.
    QTest::newRow("hovered: thicker, with the hover fill")
        << Input{300, 0.5, 40.0, false, 1} << QRectF(0, 7, 300, 8) << QRectF(0, 7, 150, 8)
        << QRectF(0, 7, 40, 8);
    QTest::newRow("hover fill no narrower than the track is high")
        << Input{300, 0.5, 2.0, false, 1} << QRectF(0, 7, 300, 8) << QRectF(0, 7, 150, 8)
        << QRectF(0, 7, 8, 8);
    QTest::newRow("scrubbing: no hover fill")
        << Input{300, 0.25, 75.0, true, 1} << QRectF(0, 7, 300, 8) << QRectF(0, 7, 75, 8)
        << QRectF();
}

void TestPlaybackBarLayout::fills() {
    QFETCH(Input, input);
    QFETCH(QRectF, track);
    QFETCH(QRectF, progress);
    QFETCH(QRectF, hover);
    const PlaybackBarLayout layout = PlaybackBarLayout::of(input);
    QCOMPARE(layout.track, track);
    QCOMPARE(layout.progress, progress);
    // A missing hover fill is compared as an empty rectangle, which is how the rows write "none".
    QCOMPARE(layout.hoverFill.value_or(QRectF()), hover);
}

void TestPlaybackBarLayout::knobStaysOnTheBar_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("active");
    QTest::addColumn<double>("left");
    // A left of -1 stands for no knob.
    QTest::newRow("resting: none") << 0.5 << 0.0 << -1.0;
    QTest::newRow("start") << 0.0 << 1.0 << 0.0;
    // The knob is 14 wide: centred on x 150 it starts at 143, and at the end it stops at 300 - 14
    // = 286 so as not to stick out.
    QTest::newRow("middle") << 0.5 << 1.0 << 143.0;
    QTest::newRow("end") << 1.0 << 1.0 << 286.0;
    // The activity decides whether there is a knob, not where it lies, so it does not slide while
    // fading in.
    QTest::newRow("fading in: already placed") << 1.0 << 0.3 << 286.0;
}

void TestPlaybackBarLayout::knobStaysOnTheBar() {
    QFETCH(double, progress);
    QFETCH(double, active);
    QFETCH(double, left);
    const PlaybackBarLayout layout =
        PlaybackBarLayout::of(Input{300, progress, 10.0, false, active});
    QCOMPARE(layout.knob.has_value(), left >= 0);
    if (layout.knob)
        QCOMPARE(*layout.knob, QRectF(left, 4, 14, 14));
}

void TestPlaybackBarLayout::bubbleFitsItsFrame_data() {
    QTest::addColumn<std::optional<QSize>>("preview");
    QTest::addColumn<QSizeF>("frame");
    QTest::addColumn<double>("width");
    // With the bar's middle at 11, the foot with a frame is 11 - 14 = -3; without one the label's
    // middle is at -9 and its foot 10 lower, at 1.
    QTest::addColumn<double>("bottom");
    // The label is 40 × 14 of text, 56 × 20 with its padding; with a frame the bubble's foot is
    // 14 above the bar's middle, without one the label's middle is 20 above it.
    QTest::newRow("no frame") << std::optional<QSize>() << QSizeF() << 160.0 << 1.0;
    QTest::newRow("landscape: 160 wide")
        << std::optional(QSize(1920, 1080)) << QSizeF(160, 90) << 160.0 << -3.0;
    // At 160 wide this would be about 284 high, so the height limits it: 1080 * 120 / 1920 = 67.5.
    QTest::newRow("portrait: 120 high")
        << std::optional(QSize(1080, 1920)) << QSizeF(67.5, 120) << 67.5 << -3.0;
    // The frame itself keeps its shape, 100 * 120 / 1000 = 12 wide; only the bubble around it
    // widens to 60.
    QTest::newRow("very narrow: at least 60 wide")
        << std::optional(QSize(100, 1000)) << QSizeF(12, 120) << 60.0 << -3.0;
    // A width of 0 gives no usable proportions, so the frame falls back to 160 × 90.
    QTest::newRow("no pixels across")
        << std::optional(QSize(0, 90)) << QSizeF(160, 90) << 160.0 << -3.0;
}

void TestPlaybackBarLayout::bubbleFitsItsFrame() {
    QFETCH(std::optional<QSize>, preview);
    QFETCH(QSizeF, frame);
    QFETCH(double, width);
    QFETCH(double, bottom);
    const PlaybackBarLayout layout =
        PlaybackBarLayout::of(Input{300, 0, 150.0, false, 1, preview, QSizeF(40, 14)});
    // QVERIFY leaves the test when it fails, so the bubble is not dereferenced when there is none.
    QVERIFY(layout.bubble);
    QCOMPARE(layout.bubble->frame.has_value(), !frame.isEmpty());
    if (layout.bubble->frame) {
        QCOMPARE(layout.bubble->frame->size(), frame);
        QCOMPARE(layout.bubble->frame->center().x(), 150.0);
        QCOMPARE(layout.bubble->label.top(), layout.bubble->frame->bottom() + 6);
    }
    QCOMPARE(layout.bubble->bounds.width(), width);
    QCOMPARE(layout.bubble->label.size(), QSizeF(56, 20));
    QCOMPARE(layout.bubble->label.center().x(), 150.0);
    QCOMPARE(layout.bubble->bounds.bottom(), bottom);
}

void TestPlaybackBarLayout::bubbleIsCentredOnThePointerPastTheEnds() {
    const PlaybackBarLayout start =
        PlaybackBarLayout::of(Input{300, 0, 3.0, false, 1, QSize(1920, 1080), QSizeF(40, 14)});
    // 160 wide around x 3 starts at 3 - 80 = -77; the height is 90 of frame, a gap of 6 and 20 of
    // label, 116 in all, ending at -3.
    QCOMPARE(start.bubble->bounds, QRectF(-77, -119, 160, 116));
    const PlaybackBarLayout end = PlaybackBarLayout::of(Input{300, 0, 300.0, false, 1});
    QCOMPARE(end.bubble->bounds.center().x(), 300.0);
    // Without a pointer there is no bubble.
    QVERIFY(!PlaybackBarLayout::of(Input{300, 0.5}).bubble);
}

// Runs without an application object, so the layout must not come to need one.
QTEST_APPLESS_MAIN(TestPlaybackBarLayout)
#include "test_playback_bar_layout.moc"
