/*
 * Checks the zoom and scroll arithmetic of a track by passing plain numbers to functions and
 * comparing what they return; no widget or clock takes part. A View pairs a zoom with a scroll in
 * content points, and the content is the zoom times the track width. The table-driven tests pin
 * down single calls. The last two chain calls as a drag of the thumb does: thumb, then grab, then
 * dragged, which is handed the thumb and the grab from the press.
 */
#include "ui/editor/track_scroll.h"

#include <QTest>

using track_scroll::View;

namespace {

// A track 400 wide: at zoom 2 the content is 800 and the largest scroll 400.
constexpr double track = 400;

} // namespace

// QTest runs a slot ending in _data first, then the slot of the same name once per row. The name
// and type of a column have to match the QFETCH that reads it, or the test aborts.
class TestTrackScroll : public QObject {
    Q_OBJECT
private slots:
    void zoomTo_data();
    void zoomTo();
    void playheadAnchor_data();
    void playheadAnchor();
    void wheel_data();
    void wheel();
    void follow_data();
    void follow();
    void thumb_data();
    void thumb();
    void pressBesideTheThumbCentresIt();
    void draggingPastTheEndsStops();
};

void TestTrackScroll::zoomTo_data() {
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("anchor");
    QTest::addColumn<View>("now");
    QTest::addColumn<double>("trackWidth");
    // Empty means the view stays as it is, which differs from a View that holds the present
    // numbers.
    QTest::addColumn<std::optional<View>>("made");
    QTest::newRow("not measured yet: no zoom either")
        << 2.0 << 0.0 << View{1, 0} << 0.0 << std::optional<View>();
    QTest::newRow("within 0.0001: nothing")
        << 2.00009 << 0.0 << View{2, 100} << track << std::optional<View>();
    QTest::newRow("1 at 1: nothing") << 0.5 << 0.0 << View{1, 0} << track << std::optional<View>();
    // The anchor at 200 lies over content x 100 + 200 = 300. Doubling the zoom moves that point to
    // 600, and 600 - 200 gives scroll 400.
    QTest::newRow("the point under the anchor stays")
        << 4.0 << 200.0 << View{2, 100} << track << std::optional(View{4, 400});
    QTest::newRow("above 24 clamps")
        << 40.0 << 0.0 << View{2, 0} << track << std::optional(View{24, 0});
    QTest::newRow("back to 1 always scrolls to the start")
        << 0.5 << 300.0 << View{2, 300} << track << std::optional(View{1, 0});
    // Holding the left edge in place would need scroll 1200 / 4 * 2 = 600, but zoom 2 allows 800 -
    // 400 = 400 at most.
    QTest::newRow("zooming out near the end stops at the end")
        << 2.0 << 0.0 << View{4, 1200} << track << std::optional(View{2, 400});
    QTest::newRow("zooming in about the start stays at the start")
        << 3.2 << 0.0 << View{2, 0} << track << std::optional(View{3.2, 0});
}

void TestTrackScroll::zoomTo() {
    QFETCH(double, requested);
    QFETCH(double, anchor);
    QFETCH(View, now);
    QFETCH(double, trackWidth);
    QFETCH(std::optional<View>, made);
    QCOMPARE(track_scroll::zoomTo(requested, anchor, now, trackWidth), made);
}

void TestTrackScroll::playheadAnchor_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("anchor");
    // Zoom 2 scrolled by 300: the window shows 300 … 700 of 800, times 3.75 … 8.75 of 10.
    QTest::newRow("visible playhead") << 5.0 << 10.0 << 100.0;
    // 8.75 s lies at 700 - 300 = 400 in the window: the edge itself still counts as visible, while
    // 9 s, at 420, does not.
    QTest::newRow("at the window's right edge") << 8.75 << 10.0 << 400.0;
    QTest::newRow("right of the window: the middle") << 9.0 << 10.0 << 200.0;
    QTest::newRow("left of the window: the middle") << 1.0 << 10.0 << 200.0;
    QTest::newRow("no length: the middle") << 1.0 << 0.0 << 200.0;
}

void TestTrackScroll::playheadAnchor() {
    QFETCH(double, time);
    QFETCH(double, duration);
    QFETCH(double, anchor);
    QCOMPARE(track_scroll::playheadAnchor(time, duration, View{2, 300}, track), anchor);
}

void TestTrackScroll::wheel_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("deltaX");
    QTest::addColumn<double>("deltaY");
    QTest::addColumn<bool>("precise");
    QTest::addColumn<std::optional<double>>("scroll");
    // From scroll 100.
    QTest::newRow("at 1.001 it passes on")
        << 1.001 << 0.0 << -1.0 << false << std::optional<double>();
    QTest::newRow("just above it scrolls") << 1.002 << 0.0 << 200.0 << true << std::optional(0.0);
    // A delta that isn't precise counts in lines, and a negative one moves towards the end: 100 +
    // 1 * 12 = 112.
    QTest::newRow("a line is 12") << 2.0 << 0.0 << -1.0 << false << std::optional(112.0);
    QTest::newRow("precise deltas count once")
        << 2.0 << 0.0 << -1.0 << true << std::optional(101.0);
    QTest::newRow("positive goes towards the start")
        << 2.0 << 0.0 << 10.0 << true << std::optional(90.0);
    // The axes are compared by size without the sign, and the sign then gives the direction: 100 +
    // 5 = 105.
    QTest::newRow("the larger axis counts: x")
        << 2.0 << -5.0 << 3.0 << true << std::optional(105.0);
    QTest::newRow("the larger axis counts: y")
        << 2.0 << 3.0 << -5.0 << true << std::optional(105.0);
    QTest::newRow("equal axes: x") << 2.0 << 4.0 << -4.0 << true << std::optional(96.0);
    QTest::newRow("stops at the start") << 2.0 << 0.0 << 20.0 << false << std::optional(0.0);
    QTest::newRow("stops at the end") << 2.0 << 0.0 << -500.0 << true << std::optional(400.0);
}

void TestTrackScroll::wheel() {
    QFETCH(double, zoom);
    QFETCH(double, deltaX);
    QFETCH(double, deltaY);
    QFETCH(bool, precise);
    QFETCH(std::optional<double>, scroll);
    QCOMPARE(track_scroll::wheel(deltaX, deltaY, precise, View{zoom, 100}, track), scroll);
}

void TestTrackScroll::follow_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<View>("now");
    QTest::addColumn<double>("duration");
    QTest::addColumn<std::optional<double>>("scroll");
    // 100 s over 800 at zoom 2: the playhead is at 8 points a second; 92 % of the track is 368,
    // 8 % is 32.
    QTest::newRow("inside the band")
        << 40.0 << true << View{2, 0} << 100.0 << std::optional<double>();
    QTest::newRow("on 92 %") << 46.0 << true << View{2, 0} << 100.0 << std::optional<double>();
    // The playhead is at 47 * 8 = 376, past 368, so the scroll becomes 376 - 32 = 344.
    QTest::newRow("past 92 %: pages to 8 %")
        << 47.0 << true << View{2, 0} << 100.0 << std::optional(344.0);
    QTest::newRow("left of the window: back to 8 %")
        << 10.0 << true << View{2, 300} << 100.0 << std::optional(48.0);
    QTest::newRow("near the end: the last page")
        << 99.0 << true << View{2, 0} << 100.0 << std::optional(400.0);
    // The playhead stands at 800 - 400 = 400 in the window, past 368, but the target 800 - 32 is
    // held at 400. That is the present scroll, so there is nothing to report.
    QTest::newRow("on the last page already: stays")
        << 100.0 << true << View{2, 400} << 100.0 << std::optional<double>();
    QTest::newRow("paused: never")
        << 47.0 << false << View{2, 0} << 100.0 << std::optional<double>();
    QTest::newRow("zoom 1: never")
        << 99.0 << true << View{1, 0} << 100.0 << std::optional<double>();
    QTest::newRow("no length") << 47.0 << true << View{2, 0} << 0.0 << std::optional<double>();
}

void TestTrackScroll::follow() {
    QFETCH(double, time);
    QFETCH(bool, playing);
    QFETCH(View, now);
    QFETCH(double, duration);
    QFETCH(std::optional<double>, scroll);
    QCOMPARE(track_scroll::follow(time, duration, playing, now, track), scroll);
    // The same row with a track width of 0 has to give no scroll, whatever its other values.
    QCOMPARE(track_scroll::follow(time, duration, playing, now, 0), std::optional<double>());
}

void TestTrackScroll::thumb_data() {
    QTest::addColumn<View>("now");
    QTest::addColumn<track_scroll::Thumb>("thumb");
    QTest::newRow("zoom 1: the whole bar") << View{1, 0} << track_scroll::Thumb{0, 400, 1};
    // The width is 400 / 2 = 200, which leaves 200 of travel; scroll 200 of 400 is half of it, so
    // x is 100. The last number is the largest scroll.
    QTest::newRow("zoom 2, halfway") << View{2, 200} << track_scroll::Thumb{100, 200, 400};
    // 400 / 24 would be under 17, so the minimum of 28 applies and the travel shrinks to 372. The
    // end of the content still meets the end of the bar.
    QTest::newRow("zoom 24 at the end: never thinner than 28")
        << View{24, 9200} << track_scroll::Thumb{372, 28, 9200};
}

void TestTrackScroll::thumb() {
    QFETCH(View, now);
    QFETCH(track_scroll::Thumb, thumb);
    QCOMPARE(track_scroll::thumb(now, track), thumb);
}

void TestTrackScroll::pressBesideTheThumbCentresIt() {
    const View now{2, 0};
    const track_scroll::Thumb before = track_scroll::thumb(now, track);
    QCOMPARE(track_scroll::grab(30, before), 30.0);
    // 250 is outside the thumb, which covers 0 to 200, so the grab is half its width. Dragging
    // then puts its left edge at 250 - 100 = 150, which is scroll 300.
    const double grab = track_scroll::grab(250, before);
    QCOMPARE(grab, 100.0);
    const double scroll = track_scroll::dragged(250, grab, before, now, track);
    const track_scroll::Thumb after = track_scroll::thumb(View{2, scroll}, track);
    QCOMPARE(after.x + after.width / 2, 250.0);
}

void TestTrackScroll::draggingPastTheEndsStops() {
    const View now{3, 400};
    const track_scroll::Thumb held = track_scroll::thumb(now, track);
    const double grab = track_scroll::grab(held.x + 10, held);
    QCOMPARE(track_scroll::dragged(-300, grab, held, now, track), 0.0);
    QCOMPARE(track_scroll::dragged(2000, grab, held, now, track), 800.0);
    // Back at the point of the press, the scroll returns to 400: the result depends on the thumb
    // and view from the press, not on the moves between.
    QCOMPARE(track_scroll::dragged(held.x + 10, grab, held, now, track), 400.0);
}

// Runs without an application object, which is enough for arithmetic; a test that needs widgets
// can't be added under this main.
QTEST_APPLESS_MAIN(TestTrackScroll)
#include "test_track_scroll.moc"
