/*
 * Drives a real playback bar with hand-made mouse events and checks what the player, the playhead,
 * the hover bubble and the frame cache make of them. Each test builds its own stage, with a clock
 * that moves only when told, while the frame workers belong to the test object and carry over from
 * one test to the next. Mouse positions are in the bar's coordinates, and x stands for the time
 * duration * x / 300, so on a 60 s video x 150 is 30 s.
 */
#include "support/manual_clock.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/editor/playback_bar.h"
#include "ui/editor/playback_bubble.h"
#include "video/framed_video.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A bar 300 wide on a stage, over the ramp video, with time standing still.
struct Staged {
    // Members are built in this order and destroyed in reverse, so the clock outlasts the rest,
    // and the storyboards and the stage exist before what is constructed with them.
    testing::ManualClock clock;
    StoryboardCache storyboards;
    FramedVideo framed;
    QWidget stage;
    PlaybackBar* bar;

    Staged(FrameWorkers& workers, double duration)
        : framed(fixtures::sharedMedia("ramp.mp4"), workers, storyboards),
          bar(new PlaybackBar(framed.video, *framed.frames, &stage, &stage)) {
        stage.resize(400, 300);
        bar->setGeometry(50, 200, 300, 22);
        stage.show();
        // A duration of 0 skips the load and leaves the video without a length, which
        // withoutALengthTheTimeReadsZero needs.
        if (duration > 0)
            framed.player->load(duration);
        QCoreApplication::processEvents();
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton) {
        // Follows Qt's rule for buttons(): a press includes its own button, a release no longer
        // does, and a move reports what is still down. After loseRelease a move therefore arrives
        // with no button, the bar's only sign that the drag is over.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                      : type == QEvent::MouseButtonPress ? Qt::MouseButtons(button)
                                                                         : Qt::MouseButtons(m_held);
        QMouseEvent event(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
        // Sent straight to the bar and handled before the call returns, so even points outside the
        // bar reach it and a test can check the result on its next line.
        QApplication::sendEvent(bar, &event);
        if (type == QEvent::MouseButtonPress)
            m_held = button;
        if (type == QEvent::MouseButtonRelease)
            m_held = Qt::NoButton;
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void move(QPointF at) { mouse(QEvent::MouseMove, at); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton); }
    // The release goes to another window: the bar hears no more of the button.
    void loseRelease() { m_held = Qt::NoButton; }
    // The bar's redraws after a burst of changes.
    void settle() { QCoreApplication::processEvents(); }

private:
    Qt::MouseButton m_held = Qt::NoButton;
};

} // namespace

class TestPlaybackBar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void aClickScrubsOnceToItsPlace();
    void theBubbleStaysForAPointerReleasedNearTheBar_data();
    void theBubbleStaysForAPointerReleasedNearTheBar();
    void aSharpFrameWaitsForThePointerToRest();
    void theBubbleRisesPastTheBarOnTheStage();
    void withoutALengthTheTimeReadsZero();
    void aScrubWhoseReleaseIsLostEndsAtTheNextMove();
    void accessibleAsAnAdjustableTimeline();

private:
    FrameWorkers m_workers{4};
};

// The frames an earlier test asked for are called off or delivered.
void TestPlaybackBar::init() {
    // A frame still under way from an earlier test would upset the checks that count unanswered
    // requests or expect a frame not to be cached.
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
}

void TestPlaybackBar::aClickScrubsOnceToItsPlace() {
    Staged staged(m_workers, 60);
    FakePlayer& player = *staged.framed.player;
    staged.framed.video.play();
    staged.press({150, 11});
    staged.release({150, 11});
    // The press pauses once and seeks to 150 / 300 * 60 = 30 s within the scrub tolerance; the
    // release seeks there again exactly, with tolerance 0, and resumes. With the start from play()
    // that makes two starts.
    QCOMPARE(player.pauses, 1);
    QCOMPARE(player.seeks,
             (QList<FakePlayer::Seek>{{30, VideoController::scrubTolerance}, {30, 0}}));
    QCOMPARE(staged.framed.video.playhead(), 30.0);
    QVERIFY(!staged.framed.video.isScrubbing());
    QCOMPARE(player.starts, 2);
}

void TestPlaybackBar::theBubbleStaysForAPointerReleasedNearTheBar_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("stays");
    QTest::newRow("4 above") << -4.0 << true;
    QTest::newRow("5 above") << -5.0 << false;
    // The bar is 22 high, so 4 below its foot is y 26, and 27 is already too far.
    QTest::newRow("4 below") << 26.0 << true;
    QTest::newRow("5 below") << 27.0 << false;
}

void TestPlaybackBar::theBubbleStaysForAPointerReleasedNearTheBar() {
    QFETCH(double, y);
    QFETCH(bool, stays);
    Staged staged(m_workers, 60);
    staged.press({100, 11});
    // A drag past the end keeps scrubbing, held at the end.
    staged.move({400, y});
    // Unclamped, x 400 would be 80 s.
    QCOMPARE(staged.framed.video.playhead(), 60.0);
    staged.move({250, y});
    staged.release({250, y});
    staged.settle();
    QCOMPARE(staged.bar->hoverX().has_value(), stays);
    QCOMPARE(staged.bar->bubble().isShown(), stays);
    // The bubble no longer counts as shown, but its widget may stay visible a little longer, so
    // the hiding is waited for.
    if (!stays)
        QTRY_VERIFY(!staged.bar->bubble().isVisible());
}

// Quick moves show what is at hand; only a pointer that rests 40 ms asks for a sharp frame.
// An alert that opens mid-scrub takes the release: the next move, without the button, ends the
// scrub where it was and hovers again; a bar hidden mid-scrub ends it too.
void TestPlaybackBar::aScrubWhoseReleaseIsLostEndsAtTheNextMove() {
    Staged staged(m_workers, 60);
    VideoController& video = staged.framed.video;
    video.play();
    staged.press({100, 11});
    staged.move({150, 11});
    staged.loseRelease();
    staged.move({200, 11});
    QVERIFY(!staged.bar->isDragging());
    QVERIFY(!video.isScrubbing());
    // The drag had reached x 150, which is 30 s. The move without a button at x 200 only hovers;
    // taken as a drag it would have put the playhead at 40 s.
    QCOMPARE(video.playhead(), 30.0);
    QVERIFY(staged.framed.player->running);
    QCOMPARE(staged.bar->hoverX(), std::optional(200.0));

    staged.press({250, 11});
    QVERIFY(video.isScrubbing());
    staged.bar->hide();
    QVERIFY(!video.isScrubbing());
    // The press at x 250 had already moved the playhead to 50 s, and hiding the bar keeps it
    // there.
    QCOMPARE(video.playhead(), 50.0);
}

void TestPlaybackBar::aSharpFrameWaitsForThePointerToRest() {
    Staged staged(m_workers, 59.5);
    const QList<double> xs{50, 60, 70, 80};
    for (double x : xs) {
        staged.move({x, 11});
        // Each move starts the wait afresh: nearly four full rests go by in all, yet no single
        // place is held long enough.
        staged.clock.advance(PlaybackBar::restBeforeSharp - 1ms);
    }
    // Lets any request already made finish first, so that an unwanted frame could not turn up
    // after the checks below.
    QTRY_COMPARE_WITH_TIMEOUT(m_workers.unanswered(), 0, 30000);
    const auto timeAt = [](double x) { return 59.5 * x / 300; };
    for (double x : xs)
        QVERIFY(!staged.framed.frames->cachedPreview(timeAt(x)));
    // Completes the rest at x 80, so only the frame at 59.5 * 80 / 300, about 15.87 s, is fetched.
    staged.clock.advance(1ms);
    QTRY_VERIFY_WITH_TIMEOUT(staged.framed.frames->cachedPreview(timeAt(80)), 30000);
    for (double x : xs.first(3))
        QVERIFY(!staged.framed.frames->cachedPreview(timeAt(x)));
    staged.settle();
    QVERIFY(staged.bar->bubble().frame());
    // Equal cache keys mean that the bubble holds the very image in the cache, not merely one that
    // looks the same.
    QCOMPARE(staged.bar->bubble().frame()->cacheKey(),
             staged.framed.frames->cachedPreview(timeAt(80))->cacheKey());
}

void TestPlaybackBar::theBubbleRisesPastTheBarOnTheStage() {
    Staged staged(m_workers, 60);
    staged.move({2, 11});
    staged.settle();
    const PlaybackBubble& bubble = staged.bar->bubble();
    QCOMPARE(bubble.parentWidget(), &staged.stage);
    QVERIFY(bubble.isVisible());
    // The bubble's widget is larger than what it draws by a margin on every side, which has to
    // come off before comparing edges.
    const QRect content =
        bubble.geometry().marginsRemoved(QMargins(PlaybackBubble::margin, PlaybackBubble::margin,
                                                  PlaybackBubble::margin, PlaybackBubble::margin));
    QVERIFY(content.top() < staged.bar->geometry().top() - 10);
    // The bar starts at x 50 of the stage, so the content reaches past the stage's own left edge:
    // the bubble stays centred on the pointer instead of being pushed inwards.
    QVERIFY(content.left() < staged.bar->geometry().left() - 50);
    QCOMPARE(bubble.time(), QStringLiteral("0:00"));
    staged.move({150, 11});
    staged.settle();
    QCOMPARE(bubble.time(), QStringLiteral("0:30"));
    // QRectF keeps the half pixel that QRect::center() would round away.
    QCOMPARE(QRectF(bubble.geometry()).center().x(), staged.bar->geometry().left() + 150.0);
}

void TestPlaybackBar::withoutALengthTheTimeReadsZero() {
    Staged staged(m_workers, 0);
    staged.move({200, 11});
    staged.settle();
    QCOMPARE(staged.bar->bubble().time(), QStringLiteral("0:00"));
    QVERIFY(!staged.bar->bubble().frame());
    staged.clock.advance(PlaybackBar::restBeforeSharp);
    // Even a full rest asks for no frame while there is no length to turn x into a time.
    QCOMPARE(m_workers.unanswered(), 0);
}

void TestPlaybackBar::accessibleAsAnAdjustableTimeline() {
    Staged staged(m_workers, 60);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(staged.bar);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Timeline"));
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("0:00"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    // Two steps up and one down leave one step, 5 s; the last seek is exact, with tolerance 0.
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("0:05"));
    QCOMPARE(staged.framed.player->seeks.last(), (FakePlayer::Seek{5, 0}));
}

MORVANE_TEST_MAIN(TestPlaybackBar)
#include "test_playback_bar.moc"
