// The video canvas over a real controller on a fake player, in a model whose skip it calls: the
// circles, where a click counts as a skip, the badge and the flash, the idle hiding of the circles
// and the pointer, the placeholder of a failed video and the accessibility texts.
#include "core/motion.h"
#include "core/preference.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/settings.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/common/empty_state.h"
#include "ui/common/pointer_hider.h"
#include "ui/editor/video_canvas.h"
#include "ui/editor/video_canvas_overlay.h"
#include "video/audio_warmer.h"
#include "video/fake_video_maker.h"
#include "video/video_controller.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Hover = VideoCanvas::Hover;

namespace {

// A canvas 600 × 400 in an active window, over an 83-second video paused at 40 s, with the skip
// buttons' length at 10 s. The middle is (300, 200); the skip circles' centres are 104 either
// side of it.
struct Stage {
    static constexpr QPointF middle{300, 200};
    static constexpr QPointF back{196, 200};
    static constexpr QPointF forward{404, 200};

    testing::ManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    FakePlayer* player = nullptr;
    GalleryModel model;
    QWidget window;
    QWidget* picture = new QWidget;
    VideoCanvas* canvas = new VideoCanvas(model, picture, &window);

    Stage() {
        Settings::current().setValue(Preference::doubleClickSeek, 10);
        model.editing().setVideoMaker(fakeVideoMaker(player, warmer));
        model.editing().openVideo(dir.filePath("clip.mp4"));
        canvas->setVideo(&video());
        player->load(83);
        video().seek(40);
        window.resize(600, 400);
        canvas->resize(600, 400);
        // The pointer waits off the window, so that no entering shows the circles first.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        window.show();
        window.activateWindow();
    }
    ~Stage() { model.editing().closeVideo(); }

    [[nodiscard]] bool active() { return QTest::qWaitForWindowActive(&window); }
    VideoController& video() { return *qobject_cast<VideoController*>(model.editing().video()); }
    QWidget* overlay() { return canvas->findChild<VideoCanvasOverlay*>(); }
    const VideoCanvasOverlay::Look& look() {
        settle();
        return canvas->overlay().look();
    }

    void send(QEvent::Type type, QPointF at) {
        const bool press = type != QEvent::MouseMove;
        QMouseEvent event(type, at, overlay()->mapToGlobal(at),
                          press ? Qt::LeftButton : Qt::NoButton,
                          press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay(), &event);
    }
    void move(QPointF at) { send(QEvent::MouseMove, at); }
    void click(QPointF at) { send(QEvent::MouseButtonPress, at); }
    void leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(overlay(), &event);
    }
    // Shows the circles with the pointer resting at a point.
    void showCircles(QPointF at) {
        move(at);
        move(at);
    }
    // The canvas's redraw after a burst of changes.
    static void settle() { QCoreApplication::processEvents(); }
};

bool pointerHidden(const VideoCanvas& canvas) {
    return PointerHider::isHidden(&canvas) && canvas.cursor().shape() == Qt::BlankCursor;
}

} // namespace

class TestVideoCanvas : public QObject {
    Q_OBJECT
private slots:
    void init() {
        for (const QString& key : Settings::current().storedKeys())
            Settings::current().remove(key);
    }
    void aSkipCircleTakesClicksWithinItsReach_data();
    void aSkipCircleTakesClicksWithinItsReach();
    void skipsInARowGrowOneBadge();
    void aGrowingBadgeBouncesAndRollsItsNumber_data();
    void aGrowingBadgeBouncesAndRollsItsNumber();
    void thePlayCircleTogglesWithoutAFlashUntilTheCirclesHide();
    void enteringOntoASkipCircleLightsItFromTheNextMove();
    void aDoubleClickTogglesTwice();
    void skipCirclesShowTheSettingsSymbol_data();
    void skipCirclesShowTheSettingsSymbol();
    void circlesAndPointerHideAfterTheLastMove();
    void leavingHidesTheCirclesAtOnce();
    void aFailedVideoShowsThePlaceholderAndNoCircles();
    void aWindowInTheBackgroundShowsNoCircles();
    void anotherVideoStartsWithTheCirclesHidden();
    void accessibleAsTheVideoWithAPlayAction();
};

void TestVideoCanvas::aSkipCircleTakesClicksWithinItsReach_data() {
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("playhead");
    QTest::addColumn<bool>("plays");
    QTest::newRow("36 right of forward") << QPointF(440, 200) << 50.0 << false;
    QTest::newRow("36 above back") << QPointF(196, 164) << 30.0 << false;
    QTest::newRow("37 right of forward: toggles") << QPointF(441, 200) << 40.0 << true;
    QTest::newRow("37 below back: toggles") << QPointF(196, 237) << 40.0 << true;
}

void TestVideoCanvas::aSkipCircleTakesClicksWithinItsReach() {
    QFETCH(QPointF, at);
    QFETCH(double, playhead);
    QFETCH(bool, plays);
    Stage stage;
    QVERIFY(stage.active());
    stage.showCircles(at);
    QVERIFY(stage.canvas->circlesShown());
    stage.click(at);
    QCOMPARE(stage.video().playhead(), playhead);
    QCOMPARE(stage.video().isPlaying(), plays);
    const VideoCanvasOverlay::Look& look = stage.look();
    // A toggle while the circles show needs no flash.
    QVERIFY(!stage.video().playFlash());
    QVERIFY(!look.flash);
    QCOMPARE(look.badge.has_value(), !plays);
    if (look.badge) {
        QCOMPARE(look.badge->forward, playhead > 40);
        QCOMPARE(look.badge->seconds, 10);
    }
}

void TestVideoCanvas::skipsInARowGrowOneBadge() {
    Stage stage;
    QVERIFY(stage.active());
    stage.showCircles(Stage::forward);
    stage.click(Stage::forward);
    const QUuid first = stage.look().badge->id;
    stage.clock.advance(VideoController::feedbackTime - 1ms);
    stage.click(Stage::forward);
    QCOMPARE(stage.video().playhead(), 60.0);
    QCOMPARE(stage.look().badge, (VideoCanvasOverlay::Badge{true, 20, first}));
    stage.clock.advance(VideoController::feedbackTime);
    QVERIFY(!stage.look().badge);
    // The other way, a new badge.
    stage.move(Stage::back);
    stage.click(Stage::back);
    QCOMPARE(stage.look().badge->seconds, 10);
    QVERIFY(stage.look().badge->id != first);
}

void TestVideoCanvas::aGrowingBadgeBouncesAndRollsItsNumber_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("snappy") << false;
    QTest::newRow("Reduce Motion") << true;
}

// Each time the seconds change the symbol swells and settles back while the number rolls to
// the new one; a new badge comes without either.
void TestVideoCanvas::aGrowingBadgeBouncesAndRollsItsNumber() {
    QFETCH(bool, reduceMotion);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduceMotion);
    const std::chrono::milliseconds duration = reduceMotion ? 120ms : Motion::snappy().duration;
    QVERIFY(duration < VideoController::feedbackTime);
    Stage stage;
    QVERIFY(stage.active());
    const VideoCanvasOverlay& overlay = stage.canvas->overlay();
    stage.showCircles(Stage::forward);
    stage.click(Stage::forward);
    QCOMPARE(stage.look().badge->seconds, 10);
    QCOMPARE(overlay.badgeSymbolScale(), 1.0);
    QCOMPARE(overlay.badgeNumberChange(), 1.0);

    stage.click(Stage::forward);
    QCOMPARE(stage.look().badge->seconds, 20);
    QCOMPARE(overlay.badgeNumberChange(), 0.0);
    // Frame by frame the symbol swells to its height and comes back while the number rolls.
    double highest = 1;
    for (auto at = 16ms; at < duration; at += 16ms) {
        stage.clock.advance(16ms);
        highest = std::max(highest, overlay.badgeSymbolScale());
        QVERIFY(overlay.badgeNumberChange() > 0 && overlay.badgeNumberChange() < 1);
    }
    QVERIFY(highest > 1.2);
    stage.clock.advance(duration);
    QCOMPARE(overlay.badgeSymbolScale(), 1.0);
    QCOMPARE(overlay.badgeNumberChange(), 1.0);

    stage.move(Stage::back);
    stage.click(Stage::back);
    QCOMPARE(stage.look().badge->seconds, 10);
    stage.clock.advance(duration / 2);
    QCOMPARE(overlay.badgeSymbolScale(), 1.0);
    QCOMPARE(overlay.badgeNumberChange(), 1.0);
}

void TestVideoCanvas::thePlayCircleTogglesWithoutAFlashUntilTheCirclesHide() {
    Stage stage;
    QVERIFY(stage.active());
    stage.showCircles(Stage::middle);
    QCOMPARE(stage.look().lit, Hover::play);
    stage.click(Stage::middle);
    QVERIFY(stage.video().isPlaying());
    QVERIFY(!stage.video().playFlash());
    QCOMPARE(stage.look().playSymbol, "pause.fill");

    stage.clock.advance(VideoCanvas::idleTime);
    QVERIFY(!stage.canvas->circlesShown());
    stage.click(Stage::middle);
    QVERIFY(!stage.video().isPlaying());
    QCOMPARE(stage.video().playFlash(), std::optional(false));
    QCOMPARE(stage.look().flash, QStringLiteral("play.fill"));
    QVERIFY(!stage.look().circles);
}

// The movement that shows the circles lights none, since they could not be aimed at; a click
// already skips.
void TestVideoCanvas::enteringOntoASkipCircleLightsItFromTheNextMove() {
    Stage stage;
    QVERIFY(stage.active());
    stage.move(Stage::forward);
    QVERIFY(stage.look().circles);
    QCOMPARE(stage.look().lit, Hover::video);
    stage.move(Stage::forward);
    QCOMPARE(stage.look().lit, Hover::forward);

    stage.leave();
    stage.move(Stage::back);
    stage.click(Stage::back);
    QCOMPARE(stage.video().playhead(), 30.0);
}

void TestVideoCanvas::aDoubleClickTogglesTwice() {
    Stage stage;
    QVERIFY(stage.active());
    stage.click({100, 100});
    stage.send(QEvent::MouseButtonRelease, {100, 100});
    stage.send(QEvent::MouseButtonDblClick, {100, 100});
    QCOMPARE(stage.player->starts, 1);
    QCOMPARE(stage.player->pauses, 1);
    QVERIFY(!stage.video().isPlaying());
}

void TestVideoCanvas::skipCirclesShowTheSettingsSymbol_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");
    QTest::newRow("15") << 15 << "gobackward.15"
                        << "goforward.15";
    QTest::newRow("20") << 20 << "gobackward"
                        << "goforward";
}

// Read anew when the setting changes while the circles show.
void TestVideoCanvas::skipCirclesShowTheSettingsSymbol() {
    QFETCH(int, seconds);
    QFETCH(QString, back);
    QFETCH(QString, forward);
    Stage stage;
    QVERIFY(stage.active());
    stage.showCircles({100, 100});
    Settings::current().setValue(Preference::doubleClickSeek, seconds);
    QCOMPARE(stage.look().backSymbol, back);
    QCOMPARE(stage.look().forwardSymbol, forward);
    stage.move(Stage::forward);
    stage.click(Stage::forward);
    QCOMPARE(stage.video().playhead(), 40.0 + seconds);
}

// One timer serves the whole burst of movements; it hides the circles and the pointer even
// while the video is paused, and the next movement brings both back.
void TestVideoCanvas::circlesAndPointerHideAfterTheLastMove() {
    Stage stage;
    QVERIFY(stage.active());
    stage.move({100, 100});
    for (int step = 1; step <= 20; ++step) {
        stage.clock.advance(100ms);
        stage.move({100.0 + step, 100});
    }
    QCOMPARE(stage.clock.pending(), 1);
    stage.clock.advance(VideoCanvas::idleTime - 1ms);
    QVERIFY(stage.look().circles);
    QVERIFY(!pointerHidden(*stage.canvas));
    stage.clock.advance(1ms);
    QVERIFY(!stage.look().circles);
    QVERIFY(!stage.video().isPlaying());
    QVERIFY(pointerHidden(*stage.canvas));

    stage.move({150, 100});
    QVERIFY(!pointerHidden(*stage.canvas));
    QCOMPARE(stage.canvas->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(stage.look().circles);
}

void TestVideoCanvas::leavingHidesTheCirclesAtOnce() {
    Stage stage;
    QVERIFY(stage.active());
    stage.showCircles(Stage::forward);
    stage.leave();
    QVERIFY(!stage.canvas->hover());
    QVERIFY(!stage.look().circles);
    stage.clock.advance(VideoCanvas::idleTime);
    QVERIFY(!pointerHidden(*stage.canvas));
    // Back in, the circles show again and hide on their own time.
    stage.move(Stage::forward);
    stage.clock.advance(VideoCanvas::idleTime);
    QVERIFY(!stage.look().circles);
}

void TestVideoCanvas::aFailedVideoShowsThePlaceholderAndNoCircles() {
    Stage stage;
    QVERIFY(stage.active());
    QVERIFY(stage.canvas->placeholder().isHidden());
    QVERIFY(stage.picture->isVisible());
    stage.player->breakDown();
    Stage::settle();
    QVERIFY(stage.canvas->placeholder().isVisible());
    const EmptyState& placeholder = stage.canvas->placeholder();
    QCOMPARE(placeholder.title(), "Can’t Play This Video");
    QCOMPARE(placeholder.description(),
             "The file may be damaged or in a format that isn’t supported.");
    QVERIFY(!stage.picture->isVisible());
    // Read out as the canvas's description, the canvas staying one element named after the file.
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(stage.canvas);
    QCOMPARE(canvas->text(QAccessible::Description), "Can’t Play This Video");
    QCOMPARE(canvas->text(QAccessible::Name), "clip.mp4");

    stage.showCircles(Stage::forward);
    QVERIFY(!stage.canvas->circlesShown());
    QVERIFY(!stage.look().circles);
    stage.click(Stage::forward);
    QCOMPARE(stage.video().playhead(), 40.0);
    QVERIFY(stage.video().playFlash().has_value());
    QVERIFY(stage.look().flash);
}

void TestVideoCanvas::aWindowInTheBackgroundShowsNoCircles() {
    Stage stage;
    QVERIFY(stage.active());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    stage.showCircles(Stage::forward);
    QVERIFY(!stage.canvas->hover());
    QVERIFY(!stage.look().circles);
}

// The canvas is kept and re-bound: the next video starts with nothing shown and no timer, and a
// hidden canvas forgets its pointer too.
void TestVideoCanvas::anotherVideoStartsWithTheCirclesHidden() {
    Stage stage;
    QVERIFY(stage.active());
    stage.showCircles(Stage::middle);
    stage.model.editing().openVideo(stage.dir.filePath("next.mp4"));
    stage.canvas->setVideo(&stage.video());
    QVERIFY(!stage.canvas->hover());
    QVERIFY(!stage.look().circles);
    stage.clock.advance(VideoCanvas::idleTime);
    QVERIFY(!pointerHidden(*stage.canvas));

    stage.showCircles(Stage::middle);
    stage.canvas->hide();
    QVERIFY(!stage.canvas->hover());
    stage.canvas->show();
    QVERIFY(!stage.look().circles);

    stage.canvas->setVideo(nullptr);
    Stage::settle();
    QVERIFY(!stage.picture->isVisible());
    stage.click(Stage::middle);
    QVERIFY(!stage.video().isPlaying());
}

void TestVideoCanvas::accessibleAsTheVideoWithAPlayAction() {
    Stage stage;
    stage.video().seek(5);
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(stage.canvas);
    QVERIFY(canvas);
    QCOMPARE(canvas->text(QAccessible::Name), "clip.mp4");
    QCOMPARE(canvas->text(QAccessible::Value), "0:05 / 1:23");
    QCOMPARE(canvas->childCount(), 0);
    QCOMPARE(canvas->text(QAccessible::Description), QString());
    QAccessibleActionInterface* actions = canvas->actionInterface();
    QCOMPARE(actions->actionNames(), QStringList{"Play"});
    actions->doAction("Play");
    QVERIFY(stage.video().isPlaying());
    QVERIFY(!stage.video().playFlash());
    QCOMPARE(actions->actionNames(), QStringList{"Pause"});
}

MORVANE_TEST_MAIN(TestVideoCanvas)
#include "test_video_canvas.moc"
