/*
 * Sends mouse events to a track editor on a real model and checks what each gesture leaves behind.
 * Positions are taken from the editor's layout, turned into editor points and fed through one
 * helper that presses, moves and, unless told to hold, releases. While the button is held, the
 * tests read the editor's running drag and its layout; after the release they read the selection,
 * the playhead, the order of the segments and the undo stack. The order is compared by id with a
 * list taken before the gesture, so that list has to be read after the splits and before the
 * press.
 */
#include "editing_fixture.h"
#include "model/changes.h"
#include "mouse_events.h"
#include "support/test_home.h"
#include "ui/editor/segment_track_gesture.h"
#include "ui/editor/track_gestures.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

// The segment track under a real pointer: clicks select and seek, a drag of a block reorders or
// copies it, pulled out of the track it jumps to the start or the end, and at the window's edge a
// zoomed timeline scrolls under the drag. Three blocks of 20 s each unless told.
namespace {

// The default height of a press: halfway down the track, so that a purely sideways drag stays on
// it.
constexpr double middleY = track::trackHeight / 2;

// A point in the editor for a content x and a y on the track.
QPointF on(Editing& editing, double contentX, double trackY = middleY) {
    // Content starts edgeRoom in from the editor's left edge and slides left as it is scrolled:
    // with a scroll of 100, content x 150 lies at edgeRoom + 50. The scroll is read now, so a
    // point has to be worked out again after scrolling.
    return {contentX + track::edgeRoom - editing.editor->view().scroll, track::trackTop + trackY};
}

// Follows the order of the layout, which is play order only at rest: a moved block is laid out
// last. The item is a copy, so one taken before a drag keeps the old position.
track::Item block(Editing& editing, int index) {
    return editing.editor->layout().items.at(index);
}

double middleOf(const track::Item& item) {
    return item.x + item.width / 2;
}

// One step of the pointer, in editor coordinates, with the keys held at that moment. Keys belong
// to the move and not to the whole drag, which lets a test press or let go of one on the way.
struct Move {
    QPointF at;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Presses at from and moves through each point; releases at the last unless told to hold.
void drag(Editing& editing, QPointF from, const QList<Move>& moves, bool release = true) {
    TrackEditor& editor = *editing.editor;
    mouse(editor, QEvent::MouseButtonPress, from);
    for (const Move& move : moves)
        mouse(editor, QEvent::MouseMove, move.at, move.modifiers);
    // Without moves the release falls on the press point, which makes a plain click. No keys are
    // passed with the release, so a copy rests on the keys of the last move.
    if (release)
        mouse(editor, QEvent::MouseButtonRelease, moves.isEmpty() ? from : moves.last().at);
    // Runs after a held drag as well, so the caller reads the state once the editor has caught up
    // with the last move.
    editing.settle();
}

// The segments now, as indexes of the segments given; -1 for one not among them.
QList<int> order(Editing& editing, const QList<Segment>& before) {
    QList<int> indexes;
    for (const Segment& segment : editing.video().segments()) {
        // Matched by id, since a segment keeps its id when it moves while a copy gets a new one.
        // With A, B, C before and C dragged to the front, the result is 2, 0, 1.
        const auto found = std::find_if(before.begin(), before.end(),
                                        [&](const Segment& s) { return s.id == segment.id; });
        indexes.append(found == before.end() ? -1 : int(found - before.begin()));
    }
    return indexes;
}

// The tests compare this count before and after a gesture: an unchanged count shows that nothing
// was recorded as an edit.
qsizetype steps(Editing& editing) {
    return editing.model.changes().undoStack().size();
}

} // namespace

class TestSegmentTrackGesture : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so that settings stored by one do not
    // shape the next.
    void init() { browse::clearSettings(); }
    void clicksSelectThenSeek();
    void aShortDragIsAClickWhereItEnds();
    void aDragFromEmptyTrackNeverReorders();
    void reorderDrops_data();
    void reorderDrops();
    void jumps_data();
    void jumps();
    void theDraggedBlockFollowsAndLifts();
    void thePlayheadKeepsItsPlaceWhileABlockIsDragged_data();
    void thePlayheadKeepsItsPlaceWhileABlockIsDragged();
    void autoScrollFollowsTheHeadingOnlyWhenZoomed_data();
    void autoScrollFollowsTheHeadingOnlyWhenZoomed();
    void aHiddenEditorDropsTheDrag();
    void aMoveWithoutTheButtonEndsTheDrag();

private:
    // Outlives the fixtures, which are locals of the test functions.
    FrameWorkers m_workers{2};
};

void TestSegmentTrackGesture::clicksSelectThenSeek() {
    // Positions and expected times are functions because they depend on the layout, which exists
    // only once the case has built and split its own editor.
    struct Case {
        const char* name;
        // The block selected before the click; -1 for none.
        int selected;
        // Where the click lands, from the layout.
        std::function<double(Editing&)> x;
        std::optional<int> selectedAfter;
        std::function<double(Editing&)> playhead;
    };
    // The time every case seeks to before its click.
    const auto unmoved = [](Editing&) { return 5.0; };
    const auto pps = [](Editing& e) { return e.editor->layout().pointsPerSecond; };
    // For the second case: the clicked block starts at 20 s, and 30 points into it at, say, 10
    // points a second is 3 s, so the playhead goes to 23 s. Counting from the block's own start
    // keeps the gap before it out of the sum.
    const Case cases[] = {
        {"an unselected block is selected and the playhead stays", -1,
         [](Editing& e) { return block(e, 1).x + 30; }, 1, unmoved},
        {"the selected block moves the playhead to the clicked time", 1,
         [](Editing& e) { return block(e, 1).x + 30; }, 1,
         [&](Editing& e) { return 20 + 30 / pps(e); }},
        {"left of the first block deselects and goes to the start", 1,
         [](Editing&) { return -4.0; }, std::nullopt, [](Editing&) { return 0.0; }},
        {"past the last block deselects and goes to the end", 1,
         [](Editing& e) { return block(e, 2).x + block(e, 2).width + track::gap + 3; },
         std::nullopt, [](Editing&) { return 60.0; }},
        // The gap after a block belongs to it. The selected block's trim handles reach over both
        // of its gaps, so a click there is the handles'.
        {"the gap after an unselected block selects it", 2,
         [](Editing& e) { return block(e, 1).x - 1; }, 0, unmoved},
    };
    for (const Case& c : cases) {
        Editing editing(m_workers);
        editing.split({20, 40});
        const QList<Segment> segments = editing.video().segments();
        if (c.selected >= 0)
            editing.model.editing().selectSegment(segments[c.selected].id);
        // 5 s is neither end of the edit nor a time any case clicks, so a playhead that moved
        // cannot pass for one that stayed.
        editing.video().seek(5);
        editing.settle();
        const QPointF at = on(editing, c.x(editing));
        // Worked out before the click, from the same layout the click will meet.
        const double expected = c.playhead(editing);
        drag(editing, at, {});
        const std::optional<QUuid> selected = editing.video().selectedSegment();
        // Compared as optionals, so that a case expecting no selection fails if any block is
        // selected.
        QVERIFY2(selected == (c.selectedAfter ? std::optional(segments[*c.selectedAfter].id)
                                              : std::nullopt),
                 c.name);
        // qFuzzyCompare is relative and useless against 0, which one case expects; adding 1 to
        // both sides keeps the comparison meaningful there.
        QVERIFY2(qFuzzyCompare(editing.video().playhead() + 1, expected + 1),
                 qPrintable(QStringLiteral("%1: %2").arg(c.name).arg(editing.video().playhead())));
        // The two steps are the two splits: neither selecting nor seeking is undoable.
        QVERIFY2(steps(editing) == 2, c.name);
    }
}

void TestSegmentTrackGesture::aShortDragIsAClickWhereItEnds() {
    Editing editing(m_workers);
    editing.split({20, 40});
    const QList<Segment> segments = editing.video().segments();
    // Pressed on the second block, released 4 to the left in the first block's gap.
    const QPointF from = on(editing, block(editing, 1).x + 1);
    // The last point is 3 across and 4 up from the press. That is 5 in a straight line, yet still
    // a click, so the limit of 4 holds for each axis by itself.
    drag(editing, from, {{from + QPointF(-2, 2)}, {from + QPointF(-3, -4)}});
    QCOMPARE(editing.video().selectedSegment(), segments[0].id);
    QCOMPARE(order(editing, segments), (QList<int>{0, 1, 2}));
    // Just past 4 either way picks the block up; its middle is clear of the selected block's
    // trim handle.
    const QPointF middle = on(editing, middleOf(block(editing, 1)));
    for (const QPointF travel : {QPointF(4.5, 0), QPointF(0, -4.5)}) {
        drag(editing, middle, {{middle + travel}}, false);
        // Checked before the next line looks inside the optional.
        QVERIFY(editing.editor->drag().reorder);
        QCOMPARE(editing.editor->drag().reorder->id, segments[1].id);
        // Coming back to the press point does not turn the drag into a click again; the release
        // there drops the block on its own place.
        mouse(*editing.editor, QEvent::MouseMove, middle);
        mouse(*editing.editor, QEvent::MouseButtonRelease, middle);
        QVERIFY(!editing.editor->drag().reorder);
        QCOMPARE(order(editing, segments), (QList<int>{0, 1, 2}));
    }
}

void TestSegmentTrackGesture::aDragFromEmptyTrackNeverReorders() {
    Editing editing(m_workers);
    editing.split({20, 40});
    const QList<Segment> segments = editing.video().segments();
    const qsizetype before = steps(editing);
    // 4 past the end of the last block, where there is nothing to pick up.
    const QPointF from = on(editing, block(editing, 2).x + block(editing, 2).width + 4);
    const QPointF over = on(editing, middleOf(block(editing, 0)));
    // The first move goes 40 across, ten times the limit for a click, so it is the place of the
    // press and not the distance that rules out a reorder.
    drag(editing, from, {{from + QPointF(-40, 0)}, {over}}, false);
    QVERIFY(!editing.editor->drag().reorder);
    // Released over a block, it is a click there.
    mouse(*editing.editor, QEvent::MouseButtonRelease, over);
    editing.settle();
    QCOMPARE(editing.video().selectedSegment(), segments[0].id);
    QCOMPARE(order(editing, segments), (QList<int>{0, 1, 2}));
    QCOMPARE(steps(editing), before);
}

void TestSegmentTrackGesture::reorderDrops_data() {
    QTest::addColumn<int>("dragged");
    // How far the pointer travels, in block widths.
    QTest::addColumn<double>("travel");
    // Two entries: the keys held at the halfway move and those held at the last one.
    QTest::addColumn<QList<Qt::KeyboardModifiers>>("modifiers");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("newSteps");
    QTest::addColumn<QString>("undoTitle");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("the last block dragged to the start")
        << 2 << -2.2 << QList{none, none} << QList<int>{2, 0, 1} << 1 << "Undo Move Segment";
    QTest::newRow("the first block dragged past the middle one")
        << 0 << 0.7 << QList{none, none} << QList<int>{1, 0, 2} << 1 << "Undo Move Segment";
    // With nothing recorded, the top of the undo stack is still the split that set up the test.
    QTest::newRow("a move dropped on its own place records nothing")
        << 1 << -0.2 << QList{none, none} << QList<int>{0, 1, 2} << 0 << "Undo Split";
    // Unlike a move, a copy dropped here changes the edit: it lands in front of its original.
    QTest::newRow("a copy dropped on its own place inserts the copy")
        << 1 << -0.2 << QList{ctrl, ctrl} << QList<int>{0, -1, 1, 2} << 1 << "Undo Copy Segment";
    QTest::newRow("Alt copies too")
        << 2 << -2.2 << QList{alt, alt} << QList<int>{-1, 0, 1, 2} << 1 << "Undo Copy Segment";
    QTest::newRow("the key let go before the last move moves")
        << 2 << -2.2 << QList{ctrl, none} << QList<int>{2, 0, 1} << 1 << "Undo Move Segment";
    QTest::newRow("the key pressed at the last move copies")
        << 2 << -2.2 << QList{none, ctrl} << QList<int>{-1, 0, 1, 2} << 1 << "Undo Copy Segment";
}

void TestSegmentTrackGesture::reorderDrops() {
    QFETCH(int, dragged);
    QFETCH(double, travel);
    QFETCH(QList<Qt::KeyboardModifiers>, modifiers);
    QFETCH(QList<int>, order);
    QFETCH(int, newSteps);
    QFETCH(QString, undoTitle);
    Editing editing(m_workers);
    editing.split({20, 40});
    const QList<Segment> segments = editing.video().segments();
    const qsizetype before = steps(editing);
    const QPointF from = on(editing, middleOf(block(editing, dragged)));
    const QPointF to = from + QPointF(travel * block(editing, dragged).width, 0);
    // The halfway move already goes far enough to pick the block up, so the last move finds a drag
    // running and can change between moving and copying.
    drag(editing, from, {{(from + to) / 2, modifiers[0]}, {to, modifiers[1]}});
    // The row's column hides the helper of the same name, hence the leading colons.
    QCOMPARE(::order(editing, segments), order);
    QCOMPARE(steps(editing), before + newSteps);
    QCOMPARE(editing.model.changes().undoTitle(), undoTitle);
    // The moved or copied segment ends selected.
    const qsizetype landed = order.indexOf(newSteps && order.contains(-1) ? -1 : dragged);
    QCOMPARE(editing.video().selectedSegment(), editing.video().segments()[landed].id);
    // A finished drop leaves no trace of the drag behind, so the layout is at rest again.
    QCOMPARE(editing.editor->drag(), track::Drag{});
}

void TestSegmentTrackGesture::jumps_data() {
    // x is counted from the press, y from the top of the track, so the rows can name the distance
    // beyond either edge directly.
    QTest::addColumn<QList<QPointF>>("travels");
    QTest::addColumn<bool>("copy");
    // -1 for no jump, 0 to the start, 1 to the end.
    QTest::addColumn<int>("jump");
    QTest::addColumn<QList<int>>("order");
    const double bottom = track::trackHeight;
    const QList<int> unchanged{0, 1, 2};
    const QList<int> toStart{1, 0, 2};
    // Each limit is tested on its value and just past it: 6 below, 10 above and 24 to a side still
    // belong to the track.
    QTest::newRow("6 below the track stays on it")
        << QList{QPointF(-30, bottom + 6)} << false << -1 << unchanged;
    QTest::newRow("further below jumps to the start")
        << QList{QPointF(-30, bottom + 6.5)} << false << 0 << toStart;
    QTest::newRow("10 above the track stays on it")
        << QList{QPointF(-30, -10)} << false << -1 << unchanged;
    QTest::newRow("further above jumps to the start")
        << QList{QPointF(-30, -10.5)} << false << 0 << toStart;
    // Well below the track, but not far enough to a side: a jump needs both.
    QTest::newRow("24 sideways is not a jump")
        << QList{QPointF(-24, bottom + 20)} << false << -1 << unchanged;
    QTest::newRow("past 24 to the right jumps to the end")
        << QList{QPointF(25, bottom + 20)} << false << 1 << QList<int>{0, 2, 1};
    // The jump is judged anew at each move, so leaving the track commits to nothing until the
    // release.
    QTest::newRow("back on the track the jump is over")
        << QList{QPointF(-30, bottom + 20), QPointF(-30, 0)} << false << -1 << unchanged;
    QTest::newRow("a copy jumps to the end")
        << QList{QPointF(25, bottom + 20)} << true << 1 << QList<int>{0, 1, 2, -1};
}

void TestSegmentTrackGesture::jumps() {
    QFETCH(QList<QPointF>, travels);
    QFETCH(bool, copy);
    QFETCH(int, jump);
    QFETCH(QList<int>, order);
    Editing editing(m_workers);
    editing.split({20, 40});
    const QList<Segment> segments = editing.video().segments();
    const QPointF from = on(editing, middleOf(block(editing, 1)));
    const Qt::KeyboardModifiers modifiers = copy ? Qt::ControlModifier : Qt::NoModifier;
    // 5 down is past the limit of 4, so this picks the block up without leaning to either side.
    QList<Move> moves{{from + QPointF(0, 5), modifiers}};
    for (const QPointF travel : travels)
        moves.append({QPointF(from.x() + travel.x(), track::trackTop + travel.y()), modifiers});
    drag(editing, from, moves, false);
    // Read while the button is still held, since the release clears it.
    const std::optional<bool> shown = editing.editor->drag().jump;
    // Turns the optional into the number the rows use: no value is -1, false 0 for the start, true
    // 1 for the end.
    QCOMPARE(shown ? int(*shown) : -1, jump);
    mouse(*editing.editor, QEvent::MouseButtonRelease, moves.last().at);
    editing.settle();
    QCOMPARE(::order(editing, segments), order);
    QVERIFY(!editing.editor->drag().jump);
}

void TestSegmentTrackGesture::theDraggedBlockFollowsAndLifts() {
    Editing editing(m_workers);
    editing.split({20, 40});
    const track::Item first = block(editing, 0);
    // Pressed 50 into the block, well away from its middle, so that a block centred on the pointer
    // would be noticed.
    const QPointF from = on(editing, first.x + 50);
    drag(editing, from, {{from + QPointF(10, 0)}, {from + QPointF(130, 100)}}, false);
    const track::Drag running = editing.editor->drag();
    // grab is the distance from the block's left edge to the press and stays the same during the
    // drag; pointer is the current content x. Both count from the press, not from the move before.
    QCOMPARE(running.reorder->grab, 50.0);
    QCOMPARE(running.reorder->pointer, first.x + 50 + 130);
    // The pointer went 100 down, but the block is lifted by 22 only.
    QCOMPARE(running.lift, 22.0);
    // The moved block is laid out last, under the pointer, and the others open a slot.
    const track::Layout& shown = editing.editor->layout();
    // The pointer less the grab: first.x + 180 - 50.
    QCOMPARE(shown.items.last().x, first.x + 130);
    QVERIFY(shown.slot);
    // Its trim handles are hidden while it is dragged.
    QVERIFY(!editing.editor->trimHandles());
    mouse(*editing.editor, QEvent::MouseButtonRelease, from + QPointF(130, -40));
    QCOMPARE(editing.editor->drag(), track::Drag{});
}

void TestSegmentTrackGesture::thePlayheadKeepsItsPlaceWhileABlockIsDragged_data() {
    QTest::addColumn<double>("time");
    QTest::newRow("in the dragged block") << 10.0;
    QTest::newRow("in the block that makes way") << 30.0;
    QTest::newRow("in the last block") << 50.0;
}

// The first block dragged over the second and then past the end: the playhead stays over its
// time on the ruler, neither riding the dragged block nor sliding with the others.
void TestSegmentTrackGesture::thePlayheadKeepsItsPlaceWhileABlockIsDragged() {
    QFETCH(double, time);
    Editing editing(m_workers);
    editing.split({20, 40});
    editing.video().seek(time);
    editing.settle();
    TrackEditor& editor = *editing.editor;
    // Paints at once instead of on a later turn of the event loop, so the rectangle read next
    // belongs to the current state.
    editor.repaint();
    const QRect before = editor.playheadRect();
    const QPointF from = on(editing, block(editing, 0).x + 50);
    mouse(editor, QEvent::MouseButtonPress, from);
    // Passes the limit of 4, so the block is picked up before the longer travels begin.
    mouse(editor, QEvent::MouseMove, from + QPointF(10, 0));
    // Compared after each travel, so a playhead that slid away and came back by the end would
    // still be caught.
    for (const double travel : {160.0, 420.0, 1000.0}) {
        mouse(editor, QEvent::MouseMove, from + QPointF(travel, 0));
        editing.settle();
        QVERIFY(editor.drag().reorder);
        editor.repaint();
        QCOMPARE(editor.playheadRect(), before);
    }
    mouse(editor, QEvent::MouseButtonRelease, from + QPointF(1000, 0));
}

void TestSegmentTrackGesture::autoScrollFollowsTheHeadingOnlyWhenZoomed_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("scroll");
    // Positions in the editor, not in the content, after a press at 300. The last two give the
    // heading that counts: 640 then 630 is to the left, although the pointer came from the left.
    QTest::addColumn<QList<double>>("xs");
    // -1 towards the start, 0 not at all, 1 towards the end.
    QTest::addColumn<int>("scrolls");
    QTest::newRow("zoom 1 never scrolls") << 1.0 << 0.0 << QList<double>{310, 320, 660} << 0;
    QTest::newRow("heading right into the right edge")
        << 4.0 << 0.0 << QList<double>{310, 320, 600} << 1;
    QTest::newRow("heading left inside the right edge")
        << 4.0 << 0.0 << QList<double>{310, 640, 630} << 0;
    QTest::newRow("heading left into the left edge")
        << 4.0 << 1000.0 << QList<double>{290, 280, 60} << -1;
    QTest::newRow("heading right inside the left edge")
        << 4.0 << 1000.0 << QList<double>{290, 40, 50} << 0;
}

void TestSegmentTrackGesture::autoScrollFollowsTheHeadingOnlyWhenZoomed() {
    QFETCH(double, zoom);
    QFETCH(double, scroll);
    QFETCH(QList<double>, xs);
    QFETCH(int, scrolls);
    Editing editing(m_workers);
    // Not split, so a single long block is dragged: scrolling needs a drag, not another place to
    // drop.
    editing.zoom(zoom);
    editing.editor->setScroll(scroll);
    TrackEditor& editor = *editing.editor;
    // Found by its object name, as the editor offers no access to it; the check below guards the
    // calls on it.
    auto* timer = editor.findChild<QTimer*>(SegmentTrackGesture::autoScrollName);
    QVERIFY(timer);
    QList<Move> moves;
    for (const double x : xs)
        moves.append({QPointF(x, track::trackTop + middleY)});
    drag(editing, QPointF(300, track::trackTop + middleY), moves, false);
    QVERIFY(editor.drag().reorder);
    // The content is zoom times as wide as the view, so what can be scrolled is the rest: a track
    // 600 wide at zoom 4 scrolls up to 1800.
    const double farthest = editing.trackWidth() * (zoom - 1);
    if (scrolls == 0) {
        QVERIFY(!timer->isActive());
        QCOMPARE(editor.view().scroll, scroll);
    } else {
        // It runs to the content's end and stops there, the block staying under the pointer.
        const double end = scrolls > 0 ? farthest : 0;
        QTRY_COMPARE(editor.view().scroll, end);
        QTRY_VERIFY(!timer->isActive());
        // The pointer stands still in the editor while the content moves beneath it, so its
        // content x has to be worked out again from the final scroll.
        QCOMPARE(editor.drag().reorder->pointer, editor.contentX(xs.last()));
    }
    mouse(editor, QEvent::MouseButtonRelease, moves.last().at);
    // Holds for the rows that scrolled and for those that did not: no timer outlives the drag.
    QVERIFY(!timer->isActive());
}

void TestSegmentTrackGesture::aHiddenEditorDropsTheDrag() {
    Editing editing(m_workers);
    editing.split({20, 40});
    const QList<Segment> segments = editing.video().segments();
    const qsizetype before = steps(editing);
    const QPointF from = on(editing, middleOf(block(editing, 2)));
    // 500 to the left is far enough that a drop would change the order, so the unchanged order
    // below means something.
    drag(editing, from, {{from + QPointF(-20, 0)}, {from + QPointF(-500, 0)}}, false);
    QVERIFY(editing.editor->drag().reorder);
    editing.editor->hide();
    // Read right after hiding, without settling: the drag is dropped as part of the hide itself.
    QCOMPARE(editing.editor->drag(), track::Drag{});
    QCOMPARE(order(editing, segments), (QList<int>{0, 1, 2}));
    QCOMPARE(steps(editing), before);
}

// After a release that went elsewhere (an alert opened mid-drag) the next move has no button
// held: the drag ends there as cancelled, and the next press is a press of its own.
void TestSegmentTrackGesture::aMoveWithoutTheButtonEndsTheDrag() {
    Editing editing(m_workers);
    editing.split({20, 40});
    const QList<Segment> segments = editing.video().segments();
    const qsizetype before = steps(editing);
    const QPointF from = on(editing, middleOf(block(editing, 2)));
    drag(editing, from, {{from + QPointF(-20, 0)}, {from + QPointF(-500, 0)}}, false);
    QVERIFY(editing.editor->drag().reorder);
    // No release comes before this, so to the gesture the button was still down until this move
    // said otherwise.
    bareMove(*editing.editor, from + QPointF(-520, 0));
    QCOMPARE(editing.editor->drag(), track::Drag{});

    // Taken after the cancel, when the layout is back in play order and index 0 is the first block
    // again.
    const QPointF first = on(editing, middleOf(block(editing, 0)));
    drag(editing, first, {});
    QCOMPARE(order(editing, segments), (QList<int>{0, 1, 2}));
    QCOMPARE(steps(editing), before);
    // The click selected the first block, so the cancelled drag neither swallowed the new press
    // nor went on with it.
    QCOMPARE(editing.video().selectedSegment(), segments[0].id);
}

MORVANE_TEST_MAIN(TestSegmentTrackGesture)
#include "test_segment_track_gesture.moc"
