// The arithmetic of the segment track's gestures, as tables: clicks, jumps, the lift, the edge
// auto-scroll, trimming with its snap to the playhead, and where a dropped file lands.
#include "support/test_home.h"
#include "ui/editor/track_gestures.h"

#include <QTest>

namespace {

// Blocks of 2, 1 and 3 s at 10 points a second: 0–20, 22–32 and 34–64.
struct ThreeBlocks {
    // The ids are left to Segment's default, and the click tests tell the blocks apart by them.
    // The source ranges have holes between them that the edit closes: on the timeline the blocks
    // run 0–2, 2–3 and 3–6 s.
    QList<Segment> segments{Segment{std::nullopt, {0, 2}}, Segment{std::nullopt, {5, 6}},
                            Segment{std::nullopt, {10, 13}}};
    // Has to be declared after segments: members initialise in declaration order and this one
    // reads that list. 64 points less two gaps of 2 leave 60 for 6 s, hence the round scale of 10.
    track::Layout layout = track::layout(segments, 64);
};

} // namespace

// Qt Test runs a _data slot first to fill the table, then the slot of the same name once per row.
// A row gives its values in column order and in the exact column type, so a double is written
// 10.0, not 10.
class TestTrackGestures : public QObject {
    Q_OBJECT
private slots:
    void clicksSelectThenSeek_data();
    void clicksSelectThenSeek();
    void dragsLeaveTheTrackToJump_data();
    void dragsLeaveTheTrackToJump();
    void edgesScrollFasterDeeper_data();
    void edgesScrollFasterDeeper();
    void trimsStopAtTheirBoundsAndSnapToThePlayhead_data();
    void trimsStopAtTheirBoundsAndSnapToThePlayhead();
    void dropsSnapToEdges_data();
    void dropsSnapToEdges();
};

void TestTrackGestures::clicksSelectThenSeek_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("selects");
    QTest::addColumn<double>("seek");
    // −1: none; −2: the selection stays.
    QTest::newRow("unselected block only selects") << 10.0 << -1 << 0 << -1.0;
    QTest::newRow("selected block seeks") << 10.0 << 0 << -2 << 1.0;
    QTest::newRow("gap belongs to the left block") << 21.0 << 1 << 0 << -1.0;
    // The gap is 20–22. It counts as block 0 for the selection, but the seek goes to the start of
    // block 1, 2 s, and not to 2.1.
    QTest::newRow("gap of the selected block seeks to the right one") << 21.0 << 0 << -2 << 2.0;
    QTest::newRow("left of the first block deselects to 0") << -5.0 << 2 << -1 << 0.0;
    QTest::newRow("past the last block deselects to the end") << 90.0 << 2 << -1 << 6.0;
}

void TestTrackGestures::clicksSelectThenSeek() {
    QFETCH(double, x);
    QFETCH(int, selected);
    QFETCH(int, selects);
    QFETCH(double, seek);
    const ThreeBlocks blocks;
    const auto idOf = [&](int index) {
        return index < 0 ? std::optional<QUuid>() : std::optional(blocks.segments[index].id);
    };
    const track::Click made = track::click(x, blocks.layout, idOf(selected));
    // select is an optional inside an optional: an empty outer one leaves the selection alone, a
    // filled outer one holding nothing clears it. Only the dereferenced comparison below can tell
    // clearing from keeping.
    if (selects == -2) {
        QVERIFY(!made.select);
    } else {
        QVERIFY(made.select);
        QCOMPARE(*made.select, idOf(selects));
    }
    if (seek < 0)
        QVERIFY(!made.seek);
    else
        QCOMPARE(made.seek, std::optional(seek));
}

void TestTrackGestures::dragsLeaveTheTrackToJump_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("sideways");
    QTest::addColumn<int>("jump");
    // travel and lift do not depend on the row's y and sideways. The lift is 0.4 of the travel up
    // to a stop: 10 gives 4, but 100 gives 22 instead of 40 and −100 gives −10 instead of −40.
    QTest::addColumn<double>("travel");
    QTest::addColumn<double>("lift");
    QTest::newRow("below and right") << 63.0 << 30.0 << 1 << 10.0 << 4.0;
    QTest::newRow("just below, not far enough") << 63.0 << 24.0 << 0 << 100.0 << 22.0;
    QTest::newRow("on the track's bottom margin") << 62.0 << 90.0 << 0 << 5.0 << 2.0;
    QTest::newRow("above and left") << -11.0 << -30.0 << -1 << -100.0 << -10.0;
    QTest::newRow("inside") << 30.0 << 200.0 << 0 << 0.0 << 0.0;
}

void TestTrackGestures::dragsLeaveTheTrackToJump() {
    QFETCH(double, y);
    QFETCH(double, sideways);
    QFETCH(int, jump);
    QFETCH(double, travel);
    QFETCH(double, lift);
    // true jumps to the end, false to the start. The whole optional is compared so that a jump to
    // the start is not mistaken for no jump.
    QCOMPARE(track::jump(y, sideways),
             jump == 0 ? std::optional<bool>() : std::optional<bool>(jump > 0));
    QCOMPARE(track::lift(travel), lift);
}

void TestTrackGestures::edgesScrollFasterDeeper_data() {
    QTest::addColumn<double>("inWindow");
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("jump");
    QTest::addColumn<double>("speed");
    // A 400-point window has edge zones of 120.
    QTest::newRow("at the right edge heading right") << 400.0 << 1 << 0 << 25.0;
    // 340 is 60 deep in a zone of 120. A speed linear in depth would be 12.5 here; 8.5 pins a
    // curve that steepens towards the edge.
    QTest::newRow("halfway into the right zone") << 340.0 << 1 << 0 << 8.5;
    QTest::newRow("at the zone's inner border") << 280.0 << 1 << 0 << 0.0;
    QTest::newRow("at the right edge heading left") << 400.0 << -1 << 0 << 0.0;
    QTest::newRow("at the left edge heading left") << 0.0 << -1 << 0 << -25.0;
    QTest::newRow("still") << 400.0 << 0 << 0 << 0.0;
    // 200 lies outside both zones and the heading points the other way, so the jump alone decides
    // the speed and its sign.
    QTest::newRow("jumping to the end") << 200.0 << -1 << 1 << 28.0;
    QTest::newRow("jumping to the start") << 200.0 << 1 << -1 << -28.0;
}

void TestTrackGestures::edgesScrollFasterDeeper() {
    QFETCH(double, inWindow);
    QFETCH(int, heading);
    QFETCH(int, jump);
    QFETCH(double, speed);
    const std::optional<bool> jumping = jump == 0 ? std::nullopt : std::optional(jump > 0);
    QCOMPARE(track::autoScrollSpeed(inWindow, 400, heading, jumping), speed);
}

void TestTrackGestures::trimsStopAtTheirBoundsAndSnapToThePlayhead_data() {
    QTest::addColumn<bool>("leading");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("translation");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("snapped");
    // The source 10–20 starts 5 s into the timeline, at 10 points a second; the source may
    // reach 25. A playhead at 40 is out of reach.
    QTest::newRow("start past the source's start")
        << true << 40.0 << -200.0 << 0.0 << 20.0 << false;
    QTest::newRow("start onto the end") << true << 40.0 << 200.0 << 19.9 << 20.0 << false;
    QTest::newRow("start by a second") << true << 40.0 << 10.0 << 11.0 << 20.0 << false;
    QTest::newRow("end past the bound") << false << 40.0 << 200.0 << 10.0 << 25.0 << false;
    // 200 points are 20 s, far more than the block holds. A trim leaves at least 0.1 s, whichever
    // edge moves.
    QTest::newRow("end onto the start") << false << 40.0 << -200.0 << 10.0 << 10.1 << false;
    // Within 8 points of the playhead the edge stands on it.
    QTest::newRow("start near the playhead") << true << 8.0 << 28.0 << 13.0 << 20.0 << true;
    // 38 points put the start at source 13.8, which is 8.8 s on the timeline and 8 points from the
    // playhead: no longer within reach. The row above comes to 7.8 s, 2 points away, and is pulled
    // to 8 s, source 13.
    QTest::newRow("start just out of reach") << true << 8.0 << 38.0 << 13.8 << 20.0 << false;
    // The end moves to source 21.3, timeline 5 + 11.3 = 16.3 s. Snapping to 16 s gives source 10 +
    // (16 − 5) = 21.
    QTest::newRow("end near the playhead") << false << 16.0 << 13.0 << 10.0 << 21.0 << true;
}

void TestTrackGestures::trimsStopAtTheirBoundsAndSnapToThePlayhead() {
    QFETCH(bool, leading);
    QFETCH(double, playhead);
    QFETCH(double, translation);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, snapped);
    const track::TrimStart start{{10, 20}, 0.1, 5, playhead};
    const track::Trimmed made = track::trim(start, leading, translation, 25);
    // An absolute tolerance, because the first row expects 0, where a relative one has nothing to
    // scale by.
    QVERIFY2(qAbs(made.source.start - low) < 1e-9 && qAbs(made.source.end - high) < 1e-9,
             qPrintable(QString("%1…%2").arg(made.source.start).arg(made.source.end)));
    QCOMPARE(made.snapped, snapped);
}

void TestTrackGestures::dropsSnapToEdges_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("lands");
    QTest::newRow("near the start") << 3.0 << 0.0;
    QTest::newRow("between two edges, the earlier wins the tie") << 21.0 << 20.0;
    // The nearest edge is 34, 14 points away, and x comes back unchanged. The next row snaps over
    // 13, so the reach ends between the two.
    QTest::newRow("14 from every edge") << 48.0 << 48.0;
    QTest::newRow("13 before the end") << 51.0 << 64.0;
    QTest::newRow("past the end") << 70.0 << 64.0;
}

void TestTrackGestures::dropsSnapToEdges() {
    QFETCH(double, x);
    QFETCH(double, lands);
    QCOMPARE(track::snappedDrop(x, ThreeBlocks().layout), lands);
}

MORVANE_TEST_MAIN(TestTrackGestures)
#include "test_track_gestures.moc"
