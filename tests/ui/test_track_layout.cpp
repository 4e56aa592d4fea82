/*
 * Pins how a list of segments becomes blocks on the track, and how times and points map onto each
 * other while a block is dragged, copied or trimmed. Most tests build an Edit, pass its segments
 * and perhaps a Drag to track::layout, and read the resulting Layout, whose block positions
 * Edit::drawn turns into one comparable string. Ids tie the two together: a Drag names its segment
 * by id, so it has to come from the same Edit as the segments. A Layout answers later questions
 * about times only with the segment list handed in again.
 */
#include "ui/editor/track_layout.h"

#include <QTest>

using track::Drag;
using track::Layout;

namespace {

// Three pieces of 10, 20 and 10 s over 404 points: 10 points a second, with the two gaps of 2
// the blocks lie at 0, 102 and 304, 100, 200 and 100 wide.
constexpr double width = 404;

// On the timeline A runs 0–10 s, B 10–30 and C 30–40. The source ranges have holes between them,
// so a mix-up of source time and timeline time shows up as a wrong number for B and C.
struct Edit {
    QList<Segment> segments;
    QStringList names;

    Edit() {
        for (const TimeRange source : {TimeRange{0, 10}, TimeRange{20, 40}, TimeRange{50, 60}})
            segments.append(Segment{std::nullopt, source});
        names = {"A", "B", "C"};
    }
    // The name has to be A, B or C: indexOf gives −1 for others, which is no valid index.
    QUuid id(const QString& name) const { return segments[names.indexOf(name)].id; }
    QString name(const QUuid& id) const {
        for (int i = 0; i < segments.size(); ++i) {
            if (segments[i].id == id)
                return names[i];
        }
        // An id the edit does not know shows up as "?" in the drawn string and fails the
        // comparison readably.
        return "?";
    }
    // The blocks in item order as "name@x", then the slot.
    QString drawn(const Layout& layout) const {
        // Item order is not left-to-right order: a block being moved comes last, as in "B@102
        // C@304 A@0". Expected strings have to follow the items, not the positions.
        QStringList parts;
        for (const track::Item& item : layout.items)
            parts.append(QString("%1@%2").arg(name(item.segment.id)).arg(item.x));
        if (layout.slot)
            parts.append(QString("slot@%1/%2").arg(layout.slot->x).arg(layout.slot->width));
        return parts.join(' ');
    }
};

} // namespace

class TestTrackLayout : public QObject {
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void height();
    void emptyEditsMapEveryTimeToTheStart_data();
    void emptyEditsMapEveryTimeToTheStart();
    void blocksHaveAFloorAndTheScaleToo();
    void reorder_data();
    void reorder();
    void dragsNamingNoSegmentAreIgnored();
    void trimPreview_data();
    void trimPreview();
    void timeToX_data();
    void timeToX();
    void timeFollowsADraggedBlock();
    void timeLandsWhereTheDropLeavesIt_data();
    void timeLandsWhereTheDropLeavesIt();
    void itemAt_data();
    void itemAt();
    void timeAt_data();
    void timeAt();
    void tiles_data();
    void tiles();
};

// The window is the offered width less 38 but at least 100, and the track is 16 narrower: 600
// gives 562 and 546. 138 is where both rules meet, since 138 − 38 = 100.
void TestTrackLayout::geometry_data() {
    QTest::addColumn<double>("offered");
    QTest::addColumn<double>("window");
    QTest::addColumn<double>("track");
    QTest::newRow("nothing offered") << 0.0 << 100.0 << 84.0;
    QTest::newRow("just under 138") << 137.0 << 100.0 << 84.0;
    QTest::newRow("138") << 138.0 << 100.0 << 84.0;
    QTest::newRow("wide") << 600.0 << 562.0 << 546.0;
}

void TestTrackLayout::geometry() {
    QFETCH(double, offered);
    QFETCH(double, window);
    QFETCH(double, track);
    const track::Geometry geometry = track::Geometry::of(offered);
    QCOMPARE(geometry.windowWidth, window);
    QCOMPARE(geometry.trackWidth, track);
    QCOMPARE(geometry.contentWidth(3), 3 * track);
}

// 0 counts like 1; from there each step adds 31, so 3 gives 110 + 2 × 31 = 172.
void TestTrackLayout::height() {
    QCOMPARE(track::height(0), 110.0);
    QCOMPARE(track::height(1), 110.0);
    QCOMPARE(track::height(2), 141.0);
    QCOMPARE(track::height(3), 172.0);
}

void TestTrackLayout::emptyEditsMapEveryTimeToTheStart_data() {
    QTest::addColumn<QList<Segment>>("segments");
    QTest::newRow("no segments") << QList<Segment>{};
    QTest::newRow("segments of no length")
        << QList<Segment>{Segment{std::nullopt, {5, 5}}, Segment{std::nullopt, {7, 7}}};
}

void TestTrackLayout::emptyEditsMapEveryTimeToTheStart() {
    QFETCH(QList<Segment>, segments);
    Drag dragging;
    // segments[0] exists only in the second row. For the empty list both passes of the loop run
    // without a drag.
    if (!segments.isEmpty())
        dragging.reorder = track::Reorder{segments[0].id, 200, 0};
    for (const Drag& drag : {Drag{}, dragging}) {
        const Layout layout = track::layout(segments, width, drag);
        QVERIFY(layout.items.isEmpty());
        QVERIFY(!layout.slot && !layout.destination);
        QVERIFY(layout.signature.isEmpty());
        // With a total of 0 there is nothing to divide the width by, so the scale falls back to 1.
        // It stays finite for callers that divide by it.
        QCOMPARE(layout.pointsPerSecond, 1.0);
        QCOMPARE(layout.total, 0.0);
        for (const double time : {-1.0, 0.0, 5.0, 100.0})
            QCOMPARE(layout.x(time, segments), 0.0);
        QCOMPARE(track::timeAt(50, layout), 0.0);
        QVERIFY(!track::itemAt(0, layout));
    }
}

void TestTrackLayout::blocksHaveAFloorAndTheScaleToo() {
    // 1000 s over 50 points would be 0.048 points a second.
    const QList<Segment> segments{Segment{std::nullopt, {0, 0.01}},
                                  Segment{std::nullopt, {0, 1000}}};
    // 48 points for 1000.01 s would give 0.048, so the floor of 0.1 takes over and the blocks
    // outgrow the 50 points offered. The first block would be 0.001 wide and is raised to 4, which
    // puts the second at 4 + 2 = 6.
    const Layout layout = track::layout(segments, 50);
    QCOMPARE(layout.pointsPerSecond, 0.1);
    QCOMPARE(layout.items[0].width, 4.0);
    // width() has to apply the same floor as the items, or a block measured alone would differ
    // from the one laid out.
    QCOMPARE(layout.width(segments[0]), 4.0);
    QCOMPARE(layout.items[1].x, 6.0);
    QCOMPARE(layout.items[1].width, 100.0);
}

// The dragged block's left edge is pointer − grab, held to 20 points beyond either end. Its middle
// is compared with the middles of the other blocks as they lie without it; each one passed adds 1
// to the destination. With A taken out, B lies at 0–200 with its middle at 100, and C at 202–302
// with its middle at 252.
void TestTrackLayout::reorder_data() {
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<double>("pointer");
    QTest::addColumn<double>("grab");
    QTest::addColumn<bool>("copy");
    // -1 none, 0 to the start, 1 to the end.
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("at rest") << "A" << 10.0 << 10.0 << false << -1 << 0
                             << "B@102 C@304 A@0 slot@0/100";
    QTest::newRow("middle exactly on the next middle: stays before it")
        << "A" << 60.0 << 10.0 << false << -1 << 0 << "B@102 C@304 A@50 slot@0/100";
    // A's left edge is 51 and its middle 101, past B's 100, so B closes up to 0 and the slot opens
    // at 202. In the row above the middle is exactly 100 and nothing moves.
    QTest::newRow("middle just past it")
        << "A" << 61.0 << 10.0 << false << -1 << 1 << "B@0 C@304 A@51 slot@202/100";
    QTest::newRow("past the end: stands out 20")
        << "A" << 1000.0 << 10.0 << false << -1 << 2 << "B@0 C@202 A@324 slot@304/100";
    QTest::newRow("before the start: stands out 20")
        << "C" << -500.0 << 10.0 << false << -1 << 0 << "A@102 B@204 C@-20 slot@0/100";
    // B's left edge is 50 and its middle 150. Without B, C would have its middle at 152, so only A
    // is passed. The slot is as wide as the dragged block, 200.
    QTest::newRow("a long block") << "B" << 150.0 << 100.0 << false << -1 << 1
                                  << "A@0 C@304 B@50 slot@102/200";
    // The jump decides the destination alone; the block is still drawn under the pointer.
    QTest::newRow("pulled out towards the end, pointer at the start")
        << "A" << 10.0 << 10.0 << false << 1 << 2 << "B@0 C@202 A@0 slot@304/100";
    QTest::newRow("pulled out towards the start, pointer at the end")
        << "A" << 1000.0 << 10.0 << false << 0 << 0 << "B@102 C@304 A@324 slot@0/100";
    // A copy leaves the originals in place, so all three middles count and the destination can
    // reach 3. The middle is 160 + 50 = 210, past B's 202 but not C's 354. C moves on by 102 to
    // make room, and the copy has no item of its own.
    QTest::newRow("copy: the block stays, the slot shows the copy")
        << "A" << 160.0 << 0.0 << true << -1 << 2 << "A@0 B@102 C@406 slot@304/100";
    QTest::newRow("copy past the end")
        << "A" << 1000.0 << 10.0 << true << -1 << 3 << "A@0 B@102 C@304 slot@406/100";
}

void TestTrackLayout::reorder() {
    QFETCH(QString, dragged);
    QFETCH(double, pointer);
    QFETCH(double, grab);
    QFETCH(bool, copy);
    QFETCH(int, jump);
    QFETCH(int, destination);
    QFETCH(QString, drawn);
    const Edit edit;
    Drag drag{track::Reorder{edit.id(dragged), pointer, grab}, copy};
    // −1 leaves the jump unset, which differs from false, the jump to the start.
    if (jump >= 0)
        drag.jump = jump == 1;
    const Layout layout = track::layout(edit.segments, width, drag);
    // The scale stays put even when a copy makes the row longer than the width.
    QCOMPARE(layout.pointsPerSecond, 10.0);
    QCOMPARE(layout.destination, destination);
    QCOMPARE(edit.drawn(layout), drawn);
    // The signature lists the slot's number and then the item ids, but no positions. It stays
    // equal while a block is dragged within one slot and changes once the order does.
    QCOMPARE(layout.signature.first(), QString("slot%1").arg(destination));
    QCOMPARE(layout.signature.size(), layout.items.size() + 1);
    QCOMPARE(layout.signature.last(), layout.items.last().segment.id.toString());
}

void TestTrackLayout::dragsNamingNoSegmentAreIgnored() {
    const Edit edit;
    const Layout still = track::layout(edit.segments, width);
    QCOMPARE(edit.drawn(still), "A@0 B@102 C@304");
    QCOMPARE(still.signature, (QStringList{edit.id("A").toString(), edit.id("B").toString(),
                                           edit.id("C").toString()}));
    const QUuid gone = QUuid::createUuid();
    // The whole layouts are compared, so an unknown id may leave no trace: no slot, no
    // destination, no changed scale.
    QCOMPARE(track::layout(edit.segments, width, Drag{track::Reorder{gone, 300, 0}}), still);
    Drag trim;
    trim.trim = track::TrimPreview{gone, {0, 1}};
    QCOMPARE(track::layout(edit.segments, width, trim), still);
}

void TestTrackLayout::trimPreview_data() {
    QTest::addColumn<TimeRange>("source");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<double>("middleWidth");
    // The preview shortens B to 15 s, 150 points. Its right edge stays at 302, so it starts at 152
    // and C does not move.
    QTest::newRow("start trimmed in: right edge and later blocks stay")
        << TimeRange{25, 40} << "A@0 B@152 C@304" << 150.0;
    // B's right edge is still held at 302, so the longer block reaches back to 52 and overlaps A,
    // which ends at 100.
    QTest::newRow("start pulled out") << TimeRange{15, 40} << "A@0 B@52 C@304" << 250.0;
    // Here the left edge holds: 102 + 150 + 2 puts C at 254.
    QTest::newRow("end trimmed in: later blocks follow")
        << TimeRange{20, 35} << "A@0 B@102 C@254" << 150.0;
    QTest::newRow("end pulled out") << TimeRange{20, 45} << "A@0 B@102 C@354" << 250.0;
}

void TestTrackLayout::trimPreview() {
    QFETCH(TimeRange, source);
    QFETCH(QString, drawn);
    QFETCH(double, middleWidth);
    const Edit edit;
    Drag drag;
    drag.trim = track::TrimPreview{edit.id("B"), source};
    drag.frozenPointsPerSecond = 10;
    const Layout layout = track::layout(edit.segments, width, drag);
    QCOMPARE(edit.drawn(layout), drawn);
    QCOMPARE(layout.items[1].width, middleWidth);
    QCOMPARE(layout.items[1].segment.source, source);
    QCOMPARE(layout.items[1].segment.id, edit.id("B"));
    // The scale stays what the drag began with although the total changed.
    QCOMPARE(layout.pointsPerSecond, 10.0);
    // A and C add 10 s each; B counts with its previewed length, not its stored one.
    QCOMPARE(layout.total, 20 + source.duration());
    drag.frozenPointsPerSecond.reset();
    // Without the frozen scale the new total decides: a preview of 25–40 makes 35 s, so about 11.4
    // points a second, and the edge would drift from the pointer during the trim.
    QCOMPARE(track::layout(edit.segments, width, drag).pointsPerSecond, (width - 4) / layout.total);
}

void TestTrackLayout::timeToX_data() {
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("x");
    QTest::newRow("before the start") << -3.0 << 0.0;
    QTest::newRow("start") << 0.0 << 0.0;
    QTest::newRow("inside the first") << 5.0 << 50.0;
    QTest::newRow("on a boundary: the earlier block's right edge") << 10.0 << 100.0;
    // 10.5 s is half a second into B: 102 + 5 = 107. The boundary itself still belongs to A, so x
    // jumps over the gap just after 10 s.
    QTest::newRow("just after it: past the gap") << 10.5 << 107.0;
    QTest::newRow("end") << 40.0 << 404.0;
    QTest::newRow("past the end: the last block's right edge") << 50.0 << 404.0;
}

void TestTrackLayout::timeToX() {
    QFETCH(double, time);
    QFETCH(double, x);
    const Edit edit;
    QCOMPARE(track::layout(edit.segments, width).x(time, edit.segments), x);
}

void TestTrackLayout::timeFollowsADraggedBlock() {
    const Edit edit;
    const Layout layout =
        track::layout(edit.segments, width, Drag{track::Reorder{edit.id("A"), 1000, 10}});
    // Times keep the order from before the drag while positions follow the drawing. 5 s is in A,
    // drawn at 324, so 374; 15 s is 5 s into B, which has closed up to 0, so 50.
    QCOMPARE(layout.x(5, edit.segments), 374.0);
    QCOMPARE(layout.x(15, edit.segments), 50.0);
}

// landedX() reads the time in the order after the drop, whereas x() reads it in the order before.
// The moved block counts at its slot, not under the pointer: 35 s is 5 s into A, 304 + 50 = 354,
// although A is drawn at 324.
void TestTrackLayout::timeLandsWhereTheDropLeavesIt_data() {
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<double>("pointer");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("x");
    // Empty: no drag.
    QTest::newRow("no drag: as x()") << "" << 0.0 << false << 10.5 << 107.0;
    // A grabbed 10 in from its left edge and dropped at the end: B C A.
    QTest::newRow("moved to the end: a time in B") << "A" << 1000.0 << false << 5.0 << 50.0;
    QTest::newRow("moved to the end: a time in A") << "A" << 1000.0 << false << 35.0 << 354.0;
    QTest::newRow("moved to the end: the end") << "A" << 1000.0 << false << 40.0 << 404.0;
    QTest::newRow("moved to the end: before the start") << "A" << 1000.0 << false << -1.0 << 0.0;
    // A copied between B and C: A B A' C, the copy at the slot.
    QTest::newRow("copied: a time in the copy") << "A" << 170.0 << true << 35.0 << 354.0;
    // The copy takes 30–40 s and pushes C to 40–50 s at 406, so 45 s lies at 456.
    QTest::newRow("copied: a time in C") << "A" << 170.0 << true << 45.0 << 456.0;
}

void TestTrackLayout::timeLandsWhereTheDropLeavesIt() {
    QFETCH(QString, dragged);
    QFETCH(double, pointer);
    QFETCH(bool, copy);
    QFETCH(double, time);
    QFETCH(double, x);
    const Edit edit;
    Drag drag;
    if (!dragged.isEmpty())
        drag = Drag{track::Reorder{edit.id(dragged), pointer, 10}, copy};
    QCOMPARE(track::layout(edit.segments, width, drag).landedX(time, edit.segments), x);
}

void TestTrackLayout::itemAt_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("item");
    QTest::newRow("left of the first") << -1.0 << "";
    QTest::newRow("first's left edge") << 0.0 << "A";
    QTest::newRow("the gap after a block is its own") << 101.0 << "A";
    // 102 is also B's left edge, but a block owns the gap after it with its end included, so the
    // earlier block wins.
    QTest::newRow("the gap's end too") << 102.0 << "A";
    QTest::newRow("just inside the next") << 102.5 << "B";
    QTest::newRow("the last gap") << 406.0 << "C";
    QTest::newRow("past it") << 406.5 << "";
}

void TestTrackLayout::itemAt() {
    QFETCH(double, x);
    QFETCH(QString, item);
    const Edit edit;
    const std::optional<track::Item> found = track::itemAt(x, track::layout(edit.segments, width));
    QCOMPARE(found ? edit.name(found->segment.id) : QString(), item);
}

void TestTrackLayout::timeAt_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("time");
    QTest::newRow("left of the first block") << -5.0 << 0.0;
    QTest::newRow("inside the first") << 50.0 << 5.0;
    // The gap has no time of its own: every x in it gives the 10 s at which B starts. Inside B the
    // time is 10 + (x − 102) / 10, so 152 gives 15.
    QTest::newRow("in a gap: the start of the right block") << 101.0 << 10.0;
    QTest::newRow("inside the second") << 152.0 << 15.0;
    QTest::newRow("right edge of the last") << 404.0 << 40.0;
    QTest::newRow("past the end") << 500.0 << 40.0;
}

void TestTrackLayout::timeAt() {
    QFETCH(double, x);
    QFETCH(double, time);
    const Edit edit;
    QCOMPARE(track::timeAt(x, track::layout(edit.segments, width)), time);
}

// The visible span is measured from the block's own left edge, so it can be negative or lie beyond
// the block. No span means that all tiles are wanted.
void TestTrackLayout::tiles_data() {
    QTest::addColumn<double>("blockWidth");
    QTest::addColumn<std::optional<track::Span>>("visible");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // Tiles are 16:9 at the track's height, 99.6 wide at most; 1000 takes 11 of 90.9.
    QTest::newRow("a narrow block: one tile")
        << 50.0 << std::optional<track::Span>() << 1 << 0 << 0;
    QTest::newRow("all tiles without a range")
        << 1000.0 << std::optional<track::Span>() << 11 << 0 << 10;
    // In tiles of 90.9, 300 lies at 3.3 and 500 at 5.5. The first is rounded down and lowered by 1
    // to 2, the last rounded up and raised by 1 to 7.
    QTest::newRow("visible part and one spare each side")
        << 1000.0 << std::optional(track::Span{300, 500}) << 11 << 2 << 7;
    QTest::newRow("visible from the start")
        << 1000.0 << std::optional(track::Span{0, 100}) << 11 << 0 << 3;
    // first is held at 0 or more and last at count − 1 or less, but neither is held against the
    // other. A last below first means no tiles, so a loop from first to last runs zero times; both
    // have to stay signed.
    QTest::newRow("block right of the window: none")
        << 1000.0 << std::optional(track::Span{-2000, -1000}) << 11 << 0 << -10;
    QTest::newRow("block left of the window: none")
        << 1000.0 << std::optional(track::Span{2050, 3000}) << 11 << 21 << 10;
}

void TestTrackLayout::tiles() {
    QFETCH(double, blockWidth);
    QFETCH(std::optional<track::Span>, visible);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);
    const track::Tiles tiles = track::tiles(blockWidth, visible);
    QCOMPARE(tiles.count, count);
    // The tiles share the block's width evenly, so none is cut off at the right edge.
    QCOMPARE(tiles.tileWidth, blockWidth / count);
    QCOMPARE(tiles.first, first);
    QCOMPARE(tiles.last, last);
}

// Runs without an application object, which is enough for plain arithmetic. A test that needs an
// event loop or widgets would need another main macro.
QTEST_APPLESS_MAIN(TestTrackLayout)
#include "test_track_layout.moc"
