// The video stage on a real model whose video plays on a fake player: the docked bar a turn after
// the picture, the idle rule on the manual clock (the pointer hides while playing, the floating
// controls slide out in full screen, not while paused or while the pointer is on them), the
// floating controls' frame, and a torn-down video taking its bars with it at once.
#include "core/storyboard_cache.h"
#include "divider_palettes.h"
#include "editing_fixture.h"
#include "media/frame_workers.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "support/editor_services_fixture.h"
#include "support/test_home.h"
#include "ui/common/clock_tween.h"
#include "ui/common/pointer_hider.h"
#include "ui/editor/icon_button.h"
#include "ui/editor/timeline_background.h"
#include "ui/editor/track_editor.h"
#include "ui/editor/track_fold.h"
#include "ui/editor/video_canvas.h"
#include "ui/editor/video_stage.h"
#include "ui/editor/video_timeline.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// A folder of a video and a photo, the video shown and loaded, on a stage in a window.
struct Staged : ShownFolder {
    testing::EditorServicesFixture support;
    VideoStage stage{model, support.services};

    Staged() : ShownFolder({"a.mp4", "b.jpg"}) {
        showFirst();
        stage.resize(1200, 700);
        stage.show();
        settle();
        player->load(60);
        settle();
    }

    void move(QWidget* over) {
        QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(over, &event);
    }
    void play() {
        video().play();
        settle();
    }
    void fullScreen(bool on) {
        model.view().setFullScreen(on);
        settle();
    }
    void editing(bool on) {
        model.editing().setEditingVideo(on);
        settle();
    }
    // Every refresh a change sets off, and the refreshes those set off, has run.
    void settleAll() {
        for (int turn = 0; turn < 6; ++turn)
            settle();
    }
    static TrackEditor* editorOf(VideoTimeline* bar) {
        return bar->trackSlot()->findChild<TrackEditor*>();
    }
    // The frame the floating panel should have for the bar's height now.
    VideoStage::FloatingFrame floatingFrameNow() const {
        const QMargins shadow = TimelineBackground::shadowMargins(true);
        const int panel = stage.floatingBar()->sizeHint().height() - shadow.top() - shadow.bottom();
        return VideoStage::floatingFrame(stage.size(), panel);
    }
    // The slide of the floating controls runs to its end.
    void slideEnds() {
        clock.advance(std::chrono::seconds(1));
        QVERIFY(stage.floatingBar() &&
                (stage.controlsVisible()
                     ? stage.floatingBar()->parentWidget()->y() < stage.height()
                     : stage.floatingBar()->parentWidget()->y() >= stage.height()));
    }
};

} // namespace

class TestVideoStage : public QObject {
    Q_OBJECT
private slots:
    void floatingFrame_data();
    void floatingFrame();
    void buildsTheDockedBarATurnLater();
    void theLineAboveTheControlsIsNoTextColouredLine_data() { dividers::addSchemes(); }
    void theLineAboveTheControlsIsNoTextColouredLine();
    void hidesThePointerWhilePlaying();
    void slidesTheFloatingControlsOutInFullScreen();
    void keepsWhatThePointerRestsOn();
    void aZoomStepZoomsOnceWithBothBarsLaidOut();
    void theFloatingPanelFollowsTheEditorOpeningAndClosing();
    void aTornDownVideoTakesItsBars();
    void theFloatingControlsFadeAsTheySlide_data();
    void theFloatingControlsFadeAsTheySlide();
};

void TestVideoStage::floatingFrame_data() {
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<QRect>("panel");
    QTest::addColumn<QRect>("area");
    // Never wider than 980, centred, 32 from the sides and 28 above the bottom.
    QTest::newRow("wide screen") << QSize(2560, 1440) << QRect(790, 1362, 980, 50)
                                 << QRect(758, 1362, 1044, 78);
    QTest::newRow("just wide enough")
        << QSize(1044, 700) << QRect(32, 622, 980, 50) << QRect(0, 622, 1044, 78);
    QTest::newRow("narrow") << QSize(800, 600) << QRect(32, 522, 736, 50) << QRect(0, 522, 800, 78);
    QTest::newRow("narrower than its margins")
        << QSize(40, 100) << QRect(20, 22, 0, 50) << QRect(-12, 22, 64, 78);
}

void TestVideoStage::floatingFrame() {
    QFETCH(QSize, stage);
    QFETCH(QRect, panel);
    QFETCH(QRect, area);
    const VideoStage::FloatingFrame frame = VideoStage::floatingFrame(stage, 50);
    QCOMPARE(frame.panel, panel);
    QCOMPARE(frame.area, area);
}

void TestVideoStage::buildsTheDockedBarATurnLater() {
    ShownFolder shown({"a.mp4"});
    shown.showFirst();
    testing::EditorServicesFixture support;
    VideoStage stage(shown.model, support.services);
    QVERIFY(stage.video());
    QVERIFY(!stage.dockedBar());
    const int placeHeight = stage.dockedPlace()->sizeHint().height();
    QTRY_VERIFY(stage.dockedBar());
    // The bar takes the height its place had: the picture above is not laid out again.
    QCOMPARE(stage.dockedPlace()->sizeHint().height(), placeHeight);
    QVERIFY(stage.dockedBar()->filmstripButton());
}

// The line above the docked controls sets them apart without standing out: in a dark palette it
// is no light line, in a light one no dark line.
void TestVideoStage::theLineAboveTheControlsIsNoTextColouredLine() {
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, mid);
    const dividers::PaletteScope scope(dividers::palette({window, text, mid}));
    Staged s;
    QVERIFY(s.stage.dockedBar());
    QWidget* place = s.stage.dockedPlace();
    const auto* line = place->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(line);
    QCOMPARE(line->frameShape(), QFrame::HLine);
    const QColor drawn = dividers::drawnLine(place, line, window);
    QVERIFY2(drawn != window, "no line drawn");
    QVERIFY2(dividers::distance(drawn, window) < dividers::distance(drawn, text),
             qPrintable("the line is drawn in " + drawn.name()));
}

void TestVideoStage::hidesThePointerWhilePlaying() {
    Staged s;
    QVERIFY(s.stage.dockedBar());
    // Paused, resting pointers stay.
    s.move(&s.stage.canvas());
    s.clock.advance(4s);
    QVERIFY(!PointerHider::isHidden(&s.stage));

    // Playing is a wake of its own: 3 s later the pointer hides, the docked bar stays.
    s.play();
    s.clock.advance(2900ms);
    QVERIFY(!PointerHider::isHidden(&s.stage));
    s.clock.advance(200ms);
    QVERIFY(PointerHider::isHidden(&s.stage));
    QVERIFY(s.stage.dockedPlace()->isVisible());
    QVERIFY(s.stage.controlsVisible());

    // A movement over the bar restarts the count.
    s.move(s.stage.dockedBar()->playButton());
    s.clock.advance(2s);
    s.move(s.stage.dockedBar());
    s.clock.advance(2s);
    QVERIFY(!PointerHider::isHidden(&s.stage));
    s.clock.advance(1s);
    QVERIFY(PointerHider::isHidden(&s.stage));
}

void TestVideoStage::slidesTheFloatingControlsOutInFullScreen() {
    Staged s;
    s.play();
    s.fullScreen(true);
    QVERIFY(!s.stage.dockedPlace()->isVisible());
    QVERIFY(s.stage.floatingBar()->isVisible());
    QVERIFY(!s.stage.floatingBar()->filmstripButton());
    QVERIFY(s.stage.floatingBar()->width() <= VideoStage::floatingMaxWidth + 80);

    s.clock.advance(3s);
    QVERIFY(!s.stage.controlsVisible());
    QVERIFY(PointerHider::isHidden(&s.stage));
    s.slideEnds();

    // A movement brings them back; pausing then keeps them.
    s.move(&s.stage.canvas());
    QVERIFY(s.stage.controlsVisible());
    s.slideEnds();
    s.video().pause();
    s.settle();
    s.clock.advance(5s);
    QVERIFY(s.stage.controlsVisible());

    // Leaving full screen docks the bar again.
    s.fullScreen(false);
    QVERIFY(s.stage.dockedPlace()->isVisible());
    QVERIFY(!s.stage.floatingBar()->isVisible());
}

void TestVideoStage::keepsWhatThePointerRestsOn() {
    Staged s;
    s.play();
    s.fullScreen(true);
    QWidget* area = s.stage.floatingBar()->parentWidget();
    QEnterEvent enter(QPointF(2, 2), area->mapToGlobal(QPointF(2, 2)),
                      area->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(area, &enter);
    QVERIFY(s.stage.hoveringControls());
    s.clock.advance(4s);
    QVERIFY(s.stage.controlsVisible());
    QVERIFY(!PointerHider::isHidden(&s.stage));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(area, &leave);
    s.move(&s.stage.canvas());
    s.clock.advance(3s);
    QVERIFY(!s.stage.controlsVisible());

    // A stage taken off the screen before its timer ends hides nothing.
    s.move(&s.stage.canvas());
    s.stage.hide();
    s.clock.advance(4s);
    QVERIFY(s.stage.controlsVisible());
}

// Each bar has a track editor; once both have been laid out, only the one on screen answers the
// toolbar's and the menus' zoom requests.
void TestVideoStage::aZoomStepZoomsOnceWithBothBarsLaidOut() {
    Staged s;
    s.editing(true);
    s.fullScreen(true);
    QTRY_VERIFY(Staged::editorOf(s.stage.floatingBar())->trackGeometry().trackWidth > 0);
    s.fullScreen(false);
    QTRY_VERIFY(Staged::editorOf(s.stage.dockedBar())->trackGeometry().trackWidth > 0);
    VideoEditing& editing = s.model.editing();
    struct Step {
        bool fullScreen;
        double factor;
        double zoom;
    };
    for (const Step step :
         {Step{false, 1.6, 1.6}, Step{false, 1.6, 2.56}, Step{false, 0.625, 1.6},
          Step{true, 1.6, 2.56}, Step{true, 0.625, 1.6}, Step{false, 0.625, 1.0}}) {
        s.fullScreen(step.fullScreen);
        editing.zoomTimeline(step.factor);
        s.settleAll();
        QVERIFY2(qFuzzyCompare(editing.timelineZoom(), step.zoom),
                 qPrintable(QString::number(editing.timelineZoom())));
    }
}

// In full screen the floating panel grows with the editor under its row and shrinks back as it
// folds away, and so does the area over which the pointer keeps the controls up.
void TestVideoStage::theFloatingPanelFollowsTheEditorOpeningAndClosing() {
    Staged s;
    s.fullScreen(true);
    VideoTimeline* bar = s.stage.floatingBar();
    QWidget* area = bar->parentWidget();
    const int rowOnly = bar->height();
    QCOMPARE(area->geometry(), s.floatingFrameNow().area);

    s.editing(true);
    const int editorHeight = Staged::editorOf(bar)->sizeHint().height();
    QTRY_COMPARE(bar->height(), rowOnly + TrackFold::spaceAbove + editorHeight);
    QCOMPARE(area->geometry(), s.floatingFrameNow().area);
    QVERIFY(area->geometry().bottom() < s.stage.height());

    s.editing(false);
    QTRY_COMPARE(bar->trackFold()->state(), TrackFold::State::closed);
    QTRY_COMPARE(bar->height(), rowOnly);
    QCOMPARE(area->geometry(), s.floatingFrameNow().area);
}

void TestVideoStage::aTornDownVideoTakesItsBars() {
    Staged s;
    QPointer<VideoTimeline> docked = s.stage.dockedBar();
    QPointer<VideoTimeline> floating = s.stage.floatingBar();
    QVERIFY(docked && floating);
    // Showing the photo drops the video at once: its bars go before anything else runs.
    s.model.browsing().show(s.items[1]);
    QVERIFY(!docked);
    QVERIFY(!floating);
    QVERIFY(!s.stage.video());
    QVERIFY(!s.stage.canvas().video());

    // The next video gets bars of its own.
    s.model.browsing().show(s.items[0]);
    s.settle();
    QCOMPARE(s.stage.video(), &s.video());
    QTRY_VERIFY(s.stage.dockedBar());
}

MORVANE_TEST_MAIN(TestVideoStage)
void TestVideoStage::theFloatingControlsFadeAsTheySlide_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("snappy") << false;
    QTest::newRow("Reduce Motion") << true;
}

// Half-way out the controls stand between their place and the bottom edge, half faded; at rest
// they are drawn as they are, without the effect.
void TestVideoStage::theFloatingControlsFadeAsTheySlide() {
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    const std::chrono::milliseconds slide = reduceMotion ? 120ms : Motion::snappy().duration;
    Staged s;
    s.play();
    s.fullScreen(true);
    s.slideEnds();
    QWidget& area = *s.stage.floatingBar()->parentWidget();
    const int in = area.y();
    QVERIFY(!area.graphicsEffect());
    const auto opacity = [&] {
        return qobject_cast<QGraphicsOpacityEffect*>(area.graphicsEffect())->opacity();
    };

    s.move(&s.stage.canvas());
    s.clock.advance(3s);
    QVERIFY(!s.stage.controlsVisible());
    s.clock.advance(slide / 2);
    QVERIFY(area.y() > in && area.y() < s.stage.height());
    QVERIFY(opacity() > 0 && opacity() < 1);
    const double out = double(area.y() - in) / (s.stage.height() - in);
    // As far faded as slid, up to the slide's whole points.
    QVERIFY(std::abs(opacity() - (1 - out)) < 0.02);
    // The frame after the slide's end puts them in their last place.
    s.clock.advance(slide - slide / 2 + ClockTween::frameInterval);
    QVERIFY(area.y() >= s.stage.height());
    QVERIFY(!area.graphicsEffect());

    s.move(&s.stage.canvas());
    s.clock.advance(slide / 2);
    QVERIFY(area.y() > in && area.y() < s.stage.height());
    QVERIFY(opacity() > 0 && opacity() < 1);
    s.clock.advance(slide);
    QCOMPARE(area.y(), in);
    QVERIFY(!area.graphicsEffect());
    Settings::current().setValue(QStringLiteral("reduceMotion"), false);
}

#include "test_video_stage.moc"
