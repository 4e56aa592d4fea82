/*
 * Drives the track editor with sent mouse, wheel, gesture and enter events and with requests on
 * the model and the video, then reads back zoom, scroll, playhead and painted pixels. The tests
 * build an Editing of their own, and what they change in one place is checked where it should
 * arrive: a zoom asked of the model in the editor's view, a press on the editor in the video's
 * playhead. Where the answer comes later, settle() or a QTRY macro stands between the change and
 * the check. Hiding of the overview bar is timed by the fixture's clock, which the test advances
 * by hand, so those limits hold to the millisecond.
 */
#include "editing_fixture.h"
#include "model/browse_fixtures.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "mouse_events.h"
#include "support/test_home.h"
#include "ui/editor/overview_bar.h"
#include "ui/editor/track_editor.h"
#include "ui/editor/video_timeline.h"
#include "video/video_controller.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

namespace {

constexpr double videoLength = Editing::videoLength;

// Sends a wheel turn over the editor at y and tells whether it was taken.
bool turnWheel(TrackEditor& editor, double y, QPoint pixels, QPoint angle,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool inverted = false) {
    // The event is sent straight to the editor without a hit test, so y may lie above or below the
    // tracks, as the rows with -3 and height(1) + 5 need.
    const QPointF at(200, y);
    QWheelEvent wheel(at, editor.mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, inverted);
    // A new event counts as accepted, so the flag is cleared first; otherwise a turn the editor
    // passed on could look taken.
    wheel.setAccepted(false);
    QCoreApplication::sendEvent(&editor, &wheel);
    return wheel.isAccepted();
}

// What the screen shows of a widget, as its window was last flushed.
QImage onScreen(QWidget& widget) {
    // grabWindow() counts from the window's corner, so the widget's origin is mapped there first.
    // QWidget::grab() would not do here: it renders the widget anew and would hide stale pixels
    // left on the screen.
    const QPoint at = widget.mapTo(widget.window(), QPoint());
    return widget.screen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage();
}

// Collects the regions of the paint events a widget gets.
class PaintSpy final : public QObject {
public:
    // Qt drops the filter when the spy is destroyed, so a spy on the stack needs no removal.
    explicit PaintSpy(QWidget& widget) { widget.installEventFilter(this); }
    // In the widget's own coordinates and in order of arrival. Paints from the setup gather here
    // too until the test clears the list.
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        // Returning false lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

} // namespace

class TestTrackEditor : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this before each test function and again before each data row, so settings stored
    // by one run do not carry into the next.
    void init() { browse::clearSettings(); }
    void theBarHoldsTheEditorUnderItsRow();
    void aZoomRequestBeforeTheFirstLayoutChangesNothing();
    void zoomRequestsZoomAboutThePlayheadAndClamp();
    void zoomingBackToOneUnscrolls();
    void theWheelScrollsOnlyAZoomedTimeline_data();
    void theWheelScrollsOnlyAZoomedTimeline();
    void aPinchOrControlWheelZoomsAboutThePointer();
    void playingZoomedInPagesTheView();
    void theOverviewThumbIsNeverThinnerAndAPressBesideCentresIt();
    void theOverviewBarHidesAMomentAfterTheLastActivity();
    void aRulerScrubPausesAndResumesAsItFound_data();
    void aRulerScrubPausesAndResumesAsItFound();
    void aMoveWithoutTheButtonEndsTheRulersScrub();
    void theClockRepaintsOnlyThePlayheadsStrip();
    void aSeekLeavesNothingOfTheOldPlayheadBehind();
    void theBlocksAreAccessibleChildrenOfTheTimeline();
    void aFailedCompositionIsToldOnce();

private:
    // Shared by all the tests and passed to each Editing. As a member it outlives the fixtures,
    // which are locals of the test functions.
    FrameWorkers m_workers{2};
};

void TestTrackEditor::theBarHoldsTheEditorUnderItsRow() {
    Editing editing(m_workers, false);
    QWidget stage;
    auto* bar = new VideoTimeline(editing.model, editing.video(), *editing.frames,
                                  *editing.services, false, &stage, &stage);
    // Checked on its own first: QVERIFY returns on a null pointer, which the comparison below
    // would dereference.
    QVERIFY(bar->trackSlot()->findChild<TrackEditor*>());
    // The overview bar's overhang is part of the editor's height.
    QCOMPARE(bar->trackSlot()->findChild<TrackEditor*>()->sizeHint().height(),
             int(track::height(1)) + TrackEditor::overhang.bottom());
}

void TestTrackEditor::aZoomRequestBeforeTheFirstLayoutChangesNothing() {
    // With false the fixture holds back showing the editor, so the zoom request comes before any
    // layout; show() below brings the first one.
    Editing editing(m_workers, false);
    editing.model.editing().zoomTimeline(1.6);
    editing.settle();
    QCOMPARE(editing.model.editing().timelineZoom(), 1.0);
    // Nor does it wait to be answered once the editor is laid out.
    editing.show();
    editing.settle();
    QCOMPARE(editing.model.editing().timelineZoom(), 1.0);
    QCOMPARE(editing.editor->view().zoom, 1.0);
}

void TestTrackEditor::zoomRequestsZoomAboutThePlayheadAndClamp() {
    Editing editing(m_workers);
    // T is the width of the view. At zoom z the content is z * T wide, so the scroll runs from 0
    // to z * T - T.
    const double T = editing.trackWidth();
    // The playhead at a quarter of the edit stays where it is through the zoom.
    editing.video().seek(videoLength / 4);
    editing.model.editing().zoomTimeline(1.6);
    editing.settle();
    QCOMPARE(editing.model.editing().timelineZoom(), 1.6);
    // The playhead starts at T / 4 with no scroll. At zoom 1.6 its content x is 0.4 T, so a scroll
    // of 0.15 T keeps it at T / 4 in the view.
    QTRY_COMPARE(editing.editor->view(), (track_scroll::View{1.6, T / 4 * 1.6 - T / 4}));
    // Twelve more steps multiply by about 281, enough to run into the upper limit. The steps back
    // use 0.625, which is 1 / 1.6: had the way up not been clamped, they would end at 1.6 and not
    // at 1.
    for (int i = 0; i < 12; ++i) {
        editing.model.editing().zoomTimeline(1.6);
        editing.settle();
    }
    QCOMPARE(editing.model.editing().timelineZoom(), track::maxZoom);
    for (int i = 0; i < 12; ++i) {
        editing.model.editing().zoomTimeline(0.625);
        editing.settle();
    }
    QCOMPARE(editing.model.editing().timelineZoom(), 1.0);
}

void TestTrackEditor::zoomingBackToOneUnscrolls() {
    Editing editing(m_workers);
    editing.zoom(8);
    editing.editor->setScroll(editing.trackWidth() * 3);
    // At zoom 1 the content is just as wide as the view, so 0 is the one scroll left, whatever it
    // was before.
    editing.editor->zoomTo(1, editing.trackWidth() / 2, false);
    QCOMPARE(editing.editor->view(), (track_scroll::View{1, 0}));
    // A zoom set on the model from elsewhere shows too, and keeps the scroll within the content.
    editing.zoom(8);
    // 7 T is the largest scroll at zoom 8. At zoom 2 the content is 2 T wide, so the scroll has to
    // come down to T.
    editing.editor->setScroll(editing.trackWidth() * 7);
    editing.model.editing().setTimelineZoom(2);
    editing.settle();
    QCOMPARE(editing.editor->view(), (track_scroll::View{2, editing.trackWidth()}));
}

void TestTrackEditor::theWheelScrollsOnlyAZoomedTimeline_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("moved");
    const double middle = 50;
    const QPoint lineDown(0, -120);
    QTest::newRow("at zoom 1 it passes on")
        << 1.0 << middle << QPoint() << lineDown << false << false << 0.0;
    // The zoom needs to exceed 1 by more than a small tolerance before the wheel is taken; 0.0005
    // is within it.
    QTest::newRow("just above 1 it still passes on")
        << 1.0005 << middle << QPoint() << lineDown << false << false << 0.0;
    QTest::newRow("a line down moves 12 towards the end")
        << 2.0 << middle << QPoint() << lineDown << false << true << 12.0;
    QTest::newRow("three lines up move 36 towards the start")
        << 2.0 << middle << QPoint() << QPoint(0, 360) << false << true << -36.0;
    // The same +120 without the inverted flag would also give -12. Flipping the sign for the flag
    // would give +12 and fail the row.
    QTest::newRow("natural scrolling's deltas count as delivered")
        << 2.0 << middle << QPoint() << QPoint(0, 120) << true << true << -12.0;
    // The two deltas disagree on purpose: by the angle, 90 of 120 would move 9, so 30 shows that
    // the pixels win when both are there.
    QTest::newRow("a touchpad moves by its pixels")
        << 2.0 << middle << QPoint(0, -30) << QPoint(0, -90) << false << true << 30.0;
    // The axes are not added up: the 40 sideways beats the 10 upright and is used alone, where a
    // sum would give 30.
    QTest::newRow("a sideways swipe counts when it is the larger")
        << 2.0 << middle << QPoint(-40, 10) << QPoint(-120, 30) << false << true << 40.0;
    QTest::newRow("just above the ruler still counts")
        << 2.0 << -3.0 << QPoint() << lineDown << false << true << 12.0;
    QTest::newRow("the overview bar's overhang is outside")
        << 2.0 << track::height(1) + 5 << QPoint() << lineDown << false << false << 0.0;
}

void TestTrackEditor::theWheelScrollsOnlyAZoomedTimeline() {
    QFETCH(double, zoom);
    QFETCH(double, y);
    QFETCH(QPoint, pixels);
    QFETCH(QPoint, angle);
    QFETCH(bool, inverted);
    QFETCH(bool, taken);
    QFETCH(double, moved);
    Editing editing(m_workers);
    editing.zoom(zoom);
    editing.editor->setScroll(100);
    // Read back and not assumed to be 100, since at zoom 1 there is no room to scroll. At zoom 2
    // the 100 leaves room on the left for the row that moves by -36.
    const double start = editing.editor->view().scroll;
    QCOMPARE(turnWheel(*editing.editor, y, pixels, angle, Qt::NoModifier, inverted), taken);
    QCOMPARE(editing.editor->view().scroll, start + moved);
    QCOMPARE(editing.editor->view().zoom, zoom);
}

void TestTrackEditor::aPinchOrControlWheelZoomsAboutThePointer() {
    Editing editing(m_workers);
    // The content under the pointer stays under it.
    const QPointF at(200, 50);
    // A native zoom gesture carries the change of scale, so its 1.0 means a factor of 1 + 1 = 2.
    // The content x under the pointer must then double while the pointer's own x stays at 200.
    const double under = editing.editor->contentX(at.x());
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              at, at, editing.editor->mapToGlobal(at), 1.0, {}, 0);
    QVERIFY(QCoreApplication::sendEvent(editing.editor, &pinch));
    QCOMPARE(editing.model.editing().timelineZoom(), 2.0);
    QCOMPARE(editing.editor->contentX(at.x()), under * 2);
    // Ctrl with the wheel stands in for a pinch, also at zoom 1 where the plain wheel passes on.
    editing.zoom(1);
    QVERIFY(turnWheel(*editing.editor, 50, QPoint(), QPoint(0, 120), Qt::ControlModifier));
    QCOMPARE(editing.model.editing().timelineZoom(), 1.1);
}

void TestTrackEditor::playingZoomedInPagesTheView() {
    Editing editing(m_workers);
    const double T = editing.trackWidth();
    const double zoom = 4;
    editing.zoom(zoom);
    // Turns a content x at this zoom into a time, so that a seek can be given as a place in the
    // view. With scroll 0, 0.95 * T is 95 % across the view.
    const auto timeAt = [&](double x) { return x / (T * zoom) * videoLength; };
    // Paused, the playhead may leave the view.
    editing.video().seek(timeAt(0.95 * T));
    editing.settle();
    QCOMPARE(editing.editor->view().scroll, 0.0);
    // The playhead still stands at 95 % here, past the paging limit, so it is sought back to 90 %
    // before settle() gives the view a chance to follow.
    editing.video().play();
    editing.video().seek(timeAt(0.9 * T));
    editing.settle();
    QCOMPARE(editing.editor->view().scroll, 0.0);
    // Past 92 % it pages, bringing the playhead to 8 %.
    editing.video().seek(timeAt(0.95 * T));
    QTRY_COMPARE(editing.editor->view().scroll, 0.95 * T - 0.08 * T);
    // Left of the view it comes back to 8 %.
    editing.video().seek(timeAt(0.5 * T));
    QTRY_COMPARE(editing.editor->view().scroll, 0.5 * T - 0.08 * T);
    // At the end it stops at the largest scroll.
    editing.video().seek(videoLength - 0.01);
    QTRY_COMPARE(editing.editor->view().scroll, T * zoom - T);
}

void TestTrackEditor::theOverviewThumbIsNeverThinnerAndAPressBesideCentresIt() {
    Editing editing(m_workers);
    OverviewBar& bar = *editing.editor->overviewBar();
    QVERIFY(!bar.isVisible());
    editing.zoom(track::maxZoom);
    QVERIFY(bar.isVisible());
    // A thumb in proportion to the view would be the bar's width divided by maxZoom; here the
    // lower limit on its width takes over.
    QCOMPARE(bar.thumb().width, track_scroll::thinnestThumb);
    QCOMPARE(bar.y() + bar.height(), int(track::height(1)) + TrackEditor::overhang.bottom());
    const double x = 300;
    mouse(bar, QEvent::MouseButtonPress, {x, 7});
    QCOMPARE(bar.thumb().x + bar.thumb().width / 2, x);
    QVERIFY(bar.isActive());
    // Past the bar's end the timeline stops at its end.
    mouse(bar, QEvent::MouseMove, {bar.width() + 80.0, 7});
    // The largest scroll, maxZoom * T - T. The drag goes on outside the bar, and the bar stays
    // active until the release.
    QCOMPARE(editing.editor->view().scroll, editing.trackWidth() * (track::maxZoom - 1));
    mouse(bar, QEvent::MouseButtonRelease, {bar.width() + 80.0, 7});
    QVERIFY(!bar.isActive());
}

void TestTrackEditor::theOverviewBarHidesAMomentAfterTheLastActivity() {
    Editing editing(m_workers);
    OverviewBar& bar = *editing.editor->overviewBar();
    editing.zoom(2);
    QVERIFY(bar.isShown());
    // The bar hides 1200 ms after the last activity. The scroll at 700 ms starts the count afresh,
    // so at 700 + 1199 = 1899 ms it still shows, and one millisecond later it is gone.
    editing.clock.advance(std::chrono::milliseconds(700));
    editing.editor->setScroll(50);
    editing.clock.advance(std::chrono::milliseconds(1199));
    QVERIFY(bar.isShown());
    editing.clock.advance(std::chrono::milliseconds(1));
    QVERIFY(!bar.isShown());
    // The pointer moving over the timeline shows it again; held under the pointer it stays.
    mouse(*editing.editor, QEvent::MouseMove, {200, 50});
    QVERIFY(bar.isShown());
    QEnterEvent enter(QPointF(5, 5), bar.mapToGlobal(QPointF(5, 5)),
                      bar.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&bar, &enter);
    // Far beyond the 1200 ms, so the hiding is held off while the pointer is on the bar. Leaving
    // starts a full count again and not the rest of an old one.
    editing.clock.advance(std::chrono::milliseconds(5000));
    QVERIFY(bar.isShown());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    editing.clock.advance(std::chrono::milliseconds(1199));
    QVERIFY(bar.isShown());
    editing.clock.advance(std::chrono::milliseconds(1));
    QVERIFY(!bar.isShown());
}

void TestTrackEditor::aRulerScrubPausesAndResumesAsItFound_data() {
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("paused") << false;
}

void TestTrackEditor::aRulerScrubPausesAndResumesAsItFound() {
    QFETCH(bool, playing);
    Editing editing(m_workers);
    editing.split({20});
    if (playing)
        editing.video().play();
    // Taken after play(), so a start made by the setup is not counted. The scrub itself may add
    // one start if the video was playing and none if it was paused.
    const int starts = editing.player->starts;
    TrackEditor& editor = *editing.editor;
    mouse(editor, QEvent::MouseButtonPress, {200, 8});
    QVERIFY(editing.video().isScrubbing());
    QVERIFY(!editing.player->running);
    QCOMPARE(editing.video().playhead(), track::timeAt(editor.contentX(200), editor.layout()));
    // Left of the ruler's start it holds at the start.
    mouse(editor, QEvent::MouseMove, {-50, 8});
    QCOMPARE(editing.video().playhead(), 0.0);
    mouse(editor, QEvent::MouseMove, {400, 8});
    mouse(editor, QEvent::MouseButtonRelease, {400, 8});
    QVERIFY(!editing.video().isScrubbing());
    QCOMPARE(editing.video().playhead(), track::timeAt(editor.contentX(400), editor.layout()));
    QCOMPARE(editing.player->running, playing);
    QCOMPARE(editing.player->starts, starts + (playing ? 1 : 0));
}

// A release that went elsewhere leaves the scrub to the next move, which has no button held.
void TestTrackEditor::aMoveWithoutTheButtonEndsTheRulersScrub() {
    Editing editing(m_workers);
    editing.video().play();
    TrackEditor& editor = *editing.editor;
    mouse(editor, QEvent::MouseButtonPress, {200, 8});
    QVERIFY(editing.video().isScrubbing());
    bareMove(editor, {400, 8});
    QVERIFY(!editing.video().isScrubbing());
    // The playhead stays where the press at 200 put it: the bare move ends the scrub, and its own
    // x of 400 is not sought.
    QCOMPARE(editing.video().playhead(), track::timeAt(editor.contentX(200), editor.layout()));
    QVERIFY(editing.player->running);
}

void TestTrackEditor::theClockRepaintsOnlyThePlayheadsStrip() {
    Editing editing(m_workers);
    editing.split({20, 40});
    TrackEditor& editor = *editing.editor;
    editing.video().seek(10);
    editing.settle();
    PaintSpy spy(editor);
    // Paints the editor at once; the list is then cleared so that what it holds later comes from
    // after the setup.
    editor.repaint();
    spy.regions.clear();
    const QRect before = editor.playheadRect();
    editing.video().seek(11);
    QTRY_VERIFY(!spy.regions.isEmpty());
    const QRect after = editor.playheadRect();
    QVERIFY(before != after);
    QVERIFY(before.width() >= TrackEditor::playheadStrip);
    // Both places count, the old one to be wiped and the new one to be drawn. A paint that reached
    // beyond them would leave a remainder when the strips are subtracted.
    const QRegion strips = QRegion(before) + QRegion(after);
    for (const QRegion& painted : spy.regions)
        QVERIFY((painted - strips).isEmpty());
}

// The screen after each seek is what a whole repaint of the editor shows: no piece of the knob or
// its rim stays on the ruler, whatever the fraction of the playhead's x.
void TestTrackEditor::aSeekLeavesNothingOfTheOldPlayheadBehind() {
    Editing editing(m_workers);
    editing.split({20, 40});
    TrackEditor& editor = *editing.editor;
    // Whole and fractional times take turns, and the returns to 0.0 bring the playhead back to the
    // ruler's very start, once from a whole time and once from a fraction.
    for (const double time : {10.0, 0.0, 11.37, 12.61, 0.0}) {
        editing.video().seek(time);
        for (int turn = 0; turn < 3; ++turn)
            editing.settle();
        // The order matters: the screen is read before the full repaint, which would paint over
        // leftovers. If the two pictures differ, the partial paint after the seek missed
        // something.
        const QImage shown = onScreen(editor);
        editor.repaint();
        QVERIFY2(onScreen(editor) == shown, qPrintable(QString::number(time)));
    }
}

void TestTrackEditor::theBlocksAreAccessibleChildrenOfTheTimeline() {
    Editing editing(m_workers);
    editing.split({20, 50});
    // A copy from before the deletion, so that its ids can still be used to select and delete by
    // position.
    const QList<Segment> segments = editing.video().segments();
    editing.model.editing().selectSegment(segments[1].id);
    editing.settle();
    QAccessibleInterface* timeline = QAccessible::queryAccessibleInterface(editing.editor);
    QCOMPARE(timeline->text(QAccessible::Name), QString("Timeline"));
    // Cuts at 20 and 50 give blocks of 20, 30 and 10 seconds; the two sound switches make five
    // children.
    QCOMPARE(timeline->childCount(), 5);
    QStringList names;
    QList<bool> selected;
    for (int i = 0; i < timeline->childCount(); ++i) {
        QAccessibleInterface* block = timeline->child(i);
        names.append(block->text(QAccessible::Name));
        selected.append(block->state().selected);
        // Looks the child up the other way round: the index a child was fetched by must be the one
        // reported for it.
        QCOMPARE(timeline->indexOfChild(block), i);
        QVERIFY(block->rect().isValid());
    }
    // The sound switches follow the blocks.
    QCOMPARE(names,
             (QStringList{"20.0 s", "30.0 s", "10.0 s", "Mute Video Sound", "Mute Audio Track"}));
    QCOMPARE(selected, (QList<bool>{false, true, false, false, false}));
    // A block gone from the edit is gone from the list.
    editing.model.editing().deleteSegment(segments[0].id);
    editing.settle();
    QCOMPARE(timeline->childCount(), 4);
    QCOMPARE(timeline->child(0)->text(QAccessible::Name), QString("30.0 s"));
}

void TestTrackEditor::aFailedCompositionIsToldOnce() {
    Editing editing(m_workers);
    // The same message twice over: the second must be told as well, so it may not be dropped as a
    // repeat. Clearing the toast first makes sure that the one checked belongs to this turn.
    for (int i = 0; i < 2; ++i) {
        editing.model.view().clearToast();
        editing.video().setEditError(QStringLiteral("no decoder"));
        editing.settle();
        QVERIFY(editing.model.view().toast());
        QCOMPARE(editing.model.view().toast()->message, QString("The edit can’t play: no decoder"));
        QCOMPARE(editing.model.view().toast()->systemImage, QString("exclamationmark.triangle"));
        // Telling the error also takes it off the video, so it does not stay there to be told
        // again.
        QVERIFY(!editing.video().editError());
    }
}

MORVANE_TEST_MAIN(TestTrackEditor)
#include "test_track_editor.moc"
