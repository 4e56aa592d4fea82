/*
 * Presses, moves and releases a pointer on the edge handles of the middle block, then checks the
 * segment's source range, the drag state, the layout and the undo stack. Each test builds its own
 * Editing over the shared m_workers and calls prepare() first, because handle() needs a selected
 * segment and the expected numbers need the scale prepare() sets up. While the button is held, a
 * trim shows only as a preview in the editor's drag(). The release writes it to the segments as
 * one undo step.
 */
#include "editing_fixture.h"
#include "model/changes.h"
#include "mouse_events.h"
#include "support/test_home.h"
#include "ui/editor/track_gestures.h"

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

// Trimming the selected segment by its edge handles under a real pointer. The editor is made
// 538 wide, so that the minute in three blocks of 20 s lies at exactly 8 points a second and the
// snapping distance of 8 points is exactly 1 s; the middle block (20 … 40 s) is selected.
namespace {

// Of this width, 480 points stand for time: 60 s at 8 points each. The rest doesn't grow or shrink
// with the edit, so changing the width changes every travel and expected range below.
constexpr int trimWidth = 538;
constexpr double pointsPerSecond = 8;

// Leaves the middle segment selected and the playhead at the given second. The splits go on the
// undo stack too, so tests take their step count after this call. With a limit, the middle piece
// is also turned into one from another file that ends there.
void prepare(Editing& editing, double playhead, std::optional<double> limit = std::nullopt) {
    editing.editor->resize(trimWidth, editing.editor->height());
    editing.split({20, 40});
    if (limit)
        editing.model.editing().editSequence(
            QStringLiteral("Limit"), std::nullopt, [&](QList<Segment> segments) {
                segments[1].url = QStringLiteral("/elsewhere/other.mp4");
                segments[1].limit = limit;
                return std::optional(segments);
            });
    editing.model.editing().selectSegment(editing.video().segments()[1].id);
    editing.video().seek(playhead);
    editing.settle();
}

// Needs a selected segment: without one trimHandles() is empty and must not be dereferenced. A
// handle moves with its edge and the scale, so fetch it again after each finished trim.
QPointF handle(Editing& editing, bool leading) {
    const auto handles = editing.editor->trimHandles();
    return (leading ? handles->leading : handles->trailing).center();
}

// Travels are offsets in points from the press, not from the move before: {40, 0} goes out and
// comes back. An empty list is a press and release on the spot. With release false the button
// stays down, and the caller sends the remaining events.
void drag(Editing& editing, QPointF from, const QList<double>& travels, bool release = true) {
    mouse(*editing.editor, QEvent::MouseButtonPress, from);
    for (const double travel : travels)
        mouse(*editing.editor, QEvent::MouseMove, from + QPointF(travel, 0));
    if (release)
        mouse(*editing.editor, QEvent::MouseButtonRelease,
              from + QPointF(travels.isEmpty() ? 0 : travels.last(), 0));
    editing.settle();
}

TimeRange middleSource(Editing& editing) {
    return editing.video().segments()[1].source;
}

// An undo lowers this count, so an undo followed by a new trim leaves it unchanged.
qsizetype steps(Editing& editing) {
    return editing.model.changes().undoStack().size();
}

} // namespace

class TestSegmentTrim : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so no settings carry over
    // from one to the next.
    void init() { browse::clearSettings(); }
    void edgesStopAtTheirBoundsAndSnapToThePlayhead_data();
    void edgesStopAtTheirBoundsAndSnapToThePlayhead();
    void oneDragIsOneTrimAtAFrozenScale();
    void anUnchangedReleaseRecordsNothing();
    void anUndoDuringTheDragIsWhatItGoesOnFrom();
    void theHandlesTakePressesBeforeTheBlocks();

private:
    FrameWorkers m_workers{2};
};

// Travel is in points, the other numbers in seconds. A limit of 0 means none, and lower and upper
// are the source range expected after the release.
void TestSegmentTrim::edgesStopAtTheirBoundsAndSnapToThePlayhead_data() {
    QTest::addColumn<bool>("leading");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<double>("travel");
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("the leading edge far left stops at the source's start")
        << true << 5.0 << -200.0 << 0.0 << 0.0 << 40.0;
    // 200 points are 25 s, which would put the start at 45 s, past the end at 40 s.
    QTest::newRow("the leading edge far right stops 0.1 s before the end")
        << true << 5.0 << 200.0 << 0.0 << 39.9 << 40.0;
    // The source beyond 40 s also belongs to the next block; that doesn't stop the edge, only the
    // video's 60 s do.
    QTest::newRow("the trailing edge far right stops at the video's length")
        << false << 5.0 << 200.0 << 0.0 << 20.0 << 60.0;
    QTest::newRow("the trailing edge of another file's piece stops at its limit")
        << false << 5.0 << 200.0 << 45.0 << 20.0 << 45.0;
    QTest::newRow("the trailing edge far left stops 0.1 s after the start")
        << false << 5.0 << -200.0 << 0.0 << 20.0 << 20.1;
    // The playhead stands 11 s into the segment: 88 points from its left edge.
    QTest::newRow("the leading edge under 8 points from the playhead sits on it")
        << true << 31.0 << 81.0 << 0.0 << 31.0 << 40.0;
    // 80 points bring the edge to 30 s, exactly 8 points short of the playhead, and that distance
    // no longer snaps. At 81 points it is 7 away and jumps to 31 s.
    QTest::newRow("the leading edge 8 points from the playhead stays free")
        << true << 31.0 << 80.0 << 0.0 << 30.0 << 40.0;
    QTest::newRow("the leading edge under 8 points past the playhead sits on it")
        << true << 31.0 << 95.0 << 0.0 << 31.0 << 40.0;
    QTest::newRow("the leading edge 8 points past the playhead stays free")
        << true << 31.0 << 96.0 << 0.0 << 32.0 << 40.0;
    // 65 points back from 40 s is 31.875 s, 7 points after the playhead.
    QTest::newRow("the trailing edge under 8 points from the playhead sits on it")
        << false << 31.0 << -65.0 << 0.0 << 20.0 << 31.0;
    QTest::newRow("the trailing edge 8 points from the playhead stays free")
        << false << 31.0 << -64.0 << 0.0 << 20.0 << 32.0;
}

void TestSegmentTrim::edgesStopAtTheirBoundsAndSnapToThePlayhead() {
    QFETCH(bool, leading);
    QFETCH(double, playhead);
    QFETCH(double, travel);
    QFETCH(double, limit);
    QFETCH(double, lower);
    QFETCH(double, upper);
    Editing editing(m_workers);
    prepare(editing, playhead, limit > 0 ? std::optional(limit) : std::nullopt);
    // Every row converts points to seconds at this scale, so a changed layout fails here rather
    // than as a puzzling range.
    QCOMPARE(editing.editor->layout().pointsPerSecond, pointsPerSecond);
    const qsizetype before = steps(editing);
    // Two moves before the release show that the steps in between add nothing to the undo stack.
    drag(editing, handle(editing, leading), {travel / 2, travel});
    const TimeRange made = middleSource(editing);
    // qFuzzyCompare compares relatively and is useless against 0, which is the lower bound of one
    // row; adding 1 to both sides avoids that.
    QVERIFY2(qFuzzyCompare(made.start + 1, lower + 1), qPrintable(QString::number(made.start)));
    QVERIFY2(qFuzzyCompare(made.end + 1, upper + 1), qPrintable(QString::number(made.end)));
    QCOMPARE(steps(editing), before + 1);
    QCOMPARE(editing.model.changes().undoTitle(), QString("Undo Trim"));
}

void TestSegmentTrim::oneDragIsOneTrimAtAFrozenScale() {
    Editing editing(m_workers);
    prepare(editing, 5);
    const qsizetype before = steps(editing);
    const QList<Segment> segments = editing.video().segments();
    const QPointF from = handle(editing, false);
    drag(editing, from, {-40}, false);
    // The proposed end shows while the edit stays as it was, at the scale the drag began with.
    QCOMPARE(editing.editor->drag().trim,
             std::optional(track::TrimPreview{segments[1].id, {20, 35}}));
    QCOMPARE(editing.video().segments(), segments);
    QCOMPARE(editing.editor->layout().pointsPerSecond, pointsPerSecond);
    // The third block already follows the preview: the middle one starts at 162 and is drawn 15 s
    // long, 120 points, though its segment still lasts 20 s.
    QCOMPARE(editing.editor->layout().items[2].x, 162 + 15 * pointsPerSecond + track::gap);
    mouse(*editing.editor, QEvent::MouseMove, from + QPointF(-80, 0));
    QCOMPARE(editing.editor->layout().pointsPerSecond, pointsPerSecond);
    // The trim is checked straight after the release, without settle(); only the editor's preview
    // and scale are waited for.
    mouse(*editing.editor, QEvent::MouseButtonRelease, from + QPointF(-80, 0));
    QCOMPARE(middleSource(editing), (TimeRange{20, 30}));
    QCOMPARE(steps(editing), before + 1);
    QCOMPARE(editing.video().selectedSegment(), segments[1].id);
    // Once the trim has landed the scale follows the shorter edit and the preview is gone.
    QTRY_COMPARE(editing.editor->drag(), track::Drag{});
    // The edit is now 50 s long and fills the same 480 points, so a second takes 9.6.
    QCOMPARE(editing.editor->layout().pointsPerSecond, 480.0 / 50);
}

void TestSegmentTrim::anUnchangedReleaseRecordsNothing() {
    Editing editing(m_workers);
    prepare(editing, 5);
    const QList<Segment> segments = editing.video().segments();
    const qsizetype before = steps(editing);
    // Once out and back to the start, once without any move, for both edges.
    for (const QList<double>& travels : {QList<double>{40, 0}, QList<double>{}}) {
        for (const bool leading : {true, false}) {
            drag(editing, handle(editing, leading), travels);
            QCOMPARE(editing.editor->drag(), track::Drag{});
        }
    }
    QCOMPARE(editing.video().segments(), segments);
    QCOMPARE(steps(editing), before);
}

// Ctrl+Z while a handle is held: the drag goes on from the range and the scale the undo brought
// back, and its release trims that range, never bringing back what was undone.
void TestSegmentTrim::anUndoDuringTheDragIsWhatItGoesOnFrom() {
    Editing editing(m_workers);
    prepare(editing, 5);
    const QUuid middle = editing.video().segments()[1].id;
    drag(editing, handle(editing, true), {40});
    QCOMPARE(middleSource(editing), (TimeRange{25, 40}));
    // Counts the first trim as well, which is the step undone during the next drag.
    const qsizetype trimmed = steps(editing);

    const QPointF from = handle(editing, true);
    drag(editing, from, {16}, false);
    // The first trim left 55 s in the same width, so this drag begins at a larger scale than the
    // one the undo brings back.
    QVERIFY(editing.editor->layout().pointsPerSecond != pointsPerSecond);
    editing.model.changes().undo();
    editing.settle();
    QCOMPARE(middleSource(editing), (TimeRange{20, 40}));
    // 32 points from the press are 4 s at the restored scale, counted from the restored start: 20
    // + 4 = 24 s.
    mouse(*editing.editor, QEvent::MouseMove, from + QPointF(32, 0));
    QCOMPARE(editing.editor->drag().trim, std::optional(track::TrimPreview{middle, {24, 40}}));
    QCOMPARE(editing.editor->drag().frozenPointsPerSecond, std::optional(pointsPerSecond));
    mouse(*editing.editor, QEvent::MouseButtonRelease, from + QPointF(32, 0));
    editing.settle();
    QCOMPARE(middleSource(editing), (TimeRange{24, 40}));
    // The undo took one step off and the release put one on.
    QCOMPARE(steps(editing), trimmed);
    QCOMPARE(editing.model.changes().undoTitle(), QString("Undo Trim"));

    // A segment the undo takes away ends the drag without a step.
    editing.model.editing().selectSegment(editing.video().segments()[2].id);
    editing.settle();
    const QPointF last = handle(editing, false);
    drag(editing, last, {-16}, false);
    // The first undo takes back the trim to 24 s, the second a split, and with it the selected
    // last segment.
    editing.model.changes().undo();
    editing.model.changes().undo();
    editing.settle();
    QCOMPARE(editing.video().segments().size(), 2);
    mouse(*editing.editor, QEvent::MouseMove, last + QPointF(-32, 0));
    QVERIFY(!editing.editor->drag().trim);
    mouse(*editing.editor, QEvent::MouseButtonRelease, last + QPointF(-32, 0));
    editing.settle();
    QCOMPARE(editing.editor->drag(), track::Drag{});
    // Two steps undone and none added by the release.
    QCOMPARE(steps(editing), trimmed - 2);
}

void TestSegmentTrim::theHandlesTakePressesBeforeTheBlocks() {
    Editing editing(m_workers);
    prepare(editing, 5);
    TrackEditor& editor = *editing.editor;
    const QList<Segment> segments = editing.video().segments();
    const QRectF trailing = editor.trimHandles()->trailing;
    // The handle's reach grows 4 beyond it, over the next block.
    const QPointF over(trailing.right() + 3, trailing.center().y());
    // By the layout alone this point belongs to the third block, so a press here would go to that
    // block if the handle didn't come first.
    QCOMPARE(track::itemAt(editor.contentX(over.x()), editor.layout())->segment.id, segments[2].id);
    mouse(editor, QEvent::MouseMove, over);
    QCOMPARE(editor.cursor().shape(), Qt::SizeHorCursor);
    QHelpEvent help(QEvent::ToolTip, over.toPoint(), editor.mapToGlobal(over.toPoint()));
    QCoreApplication::sendEvent(&editor, &help);
    QCOMPARE(QToolTip::text(), QString("Drag to trim"));
    // The edge moves by the travel, not to the pointer: 16 points add 2 s although the press was
    // beside the handle.
    drag(editing, over, {8, 16});
    QCOMPARE(middleSource(editing), (TimeRange{20, 42}));
    // The third segment keeps its place, so the press didn't pick up that block.
    QCOMPARE(editing.video().segments()[2].id, segments[2].id);
    // Beyond its reach, or with nothing selected, the track is the blocks'.
    mouse(editor, QEvent::MouseMove, over + QPointF(30, 0));
    QCOMPARE(editor.cursor().shape(), Qt::ArrowCursor);
    editing.model.editing().selectSegment(std::nullopt);
    editing.settle();
    QVERIFY(!editor.trimHandles());
    mouse(editor, QEvent::MouseMove, over);
    QCOMPARE(editor.cursor().shape(), Qt::ArrowCursor);
}

MORVANE_TEST_MAIN(TestSegmentTrim)
#include "test_segment_trim.moc"
