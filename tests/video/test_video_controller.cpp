// The controller's own rules over a fake player and a manual clock: when a start begins again,
// the skip badge and the flash, scrubbing, ranges, the playhead's reports, loading and tear-down.
#include "fake_player.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/edit_renderer.h"
#include "video/video_controller.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using Seek = FakePlayer::Seek;

namespace {

// The controller takes ownership of the player, so the raw pointer is put in made first. It lets a
// test drive and inspect the player from outside, is never deleted by the test, and is valid only
// as long as the player exists.
std::unique_ptr<Player> fakePlayer(FakePlayer*& made) {
    auto player = std::make_unique<FakePlayer>();
    made = player.get();
    return player;
}

// A controller on a fake player, its file loaded with the given length unless it is 0.
struct Controlled {
    // The order of these members matters. The clock is built before the controller and destroyed
    // after it, so it is there for the controller's whole life.
    testing::ManualClock clock;
    // Must stay declared before video: fakePlayer writes this pointer while video is being
    // initialised. Declared after it, the nullptr here would be assigned later and wipe out the
    // pointer just stored.
    FakePlayer* player = nullptr;
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    VideoController video;

    // The edit is handed over at construction, before the file has a length, so a test that passes
    // one with duration 0 can watch it wait for the load.
    explicit Controlled(double duration = 10, float speed = 1,
                        std::optional<EditState> edit = std::nullopt)
        : video("/videos/v.mp4", fakePlayer(player), warmer, speed, std::move(edit)) {
        // With 0 the file is left loading, and the test calls load or breakDown on the player
        // itself when it wants the outcome.
        if (duration > 0)
            player->load(duration);
    }
};

// Holds each request until the test answers it.
class HeldRenderer final : public EditRenderer {
public:
    // What prepare was given, kept whole so that the answer can come late, out of order or not at
    // all.
    struct Request {
        EditState edit;
        QPointer<QObject> context;
        Done done;
    };
    // In the order of the prepare calls and never shortened. An index therefore stays valid after
    // an answer, and the size counts every render asked for so far.
    QList<Request> requests;

    // Returns without calling done, so the controller is left between asking for an edit and
    // having it until answer is called.
    void prepare(const QString&, const EditState& edit, QPointer<QObject> context,
                 Done done) override {
        requests.append({edit, std::move(context), std::move(done)});
    }
    // The index counts from 0 in the order the edits were requested. The result may be a made edit
    // or an error, since both convert to the Result.
    void answer(int index, Result<PlayerEdit> made) {
        // The pointer turns null when the object that asked is destroyed, and the answer is then
        // dropped instead of being called into a dead object.
        if (requests[index].context)
            requests[index].done(std::move(made));
    }
};

// Stands in for a finished render: one piece per segment, in order, with its source range. A
// segment without a url is a piece of the video itself, hence the path that Controlled opens. No
// soundtrack is set, so tests about sound add their own.
PlayerEdit madeFor(const EditState& edit) {
    PlayerEdit made;
    for (const Segment& segment : edit.segments)
        made.pieces.append({segment.url.value_or("/videos/v.mp4"), segment.source});
    return made;
}

} // namespace

// Each test builds its own Controlled, so no state carries over. It calls the controller as a
// user's action would, and plays the player's part with load, show, stopAt and breakDown, or by
// setting at, which reaches the playhead only once the clock advances. A slot with a _data twin
// runs once for each row.
class TestVideoController : public QObject {
    Q_OBJECT
private slots:
    void playStartsOverOnlyAtTheEnd_data();
    void playStartsOverOnlyAtTheEnd();
    void playStartsOverWhereThePlayerStoppedAtTheEnd_data();
    void playStartsOverWhereThePlayerStoppedAtTheEnd();
    void rangePlaysFromItsStartAndStopsAtItsEnd_data();
    void rangePlaysFromItsStartAndStopsAtItsEnd();
    void pauseEndsTheRange();
    void skipsGrowOneBadgePerDirection();
    void flashAndBadgeGoTogether();
    void scrubPausesOnceAndResumesOnlyWhatPlayed_data();
    void scrubPausesOnceAndResumesOnlyWhatPlayed();
    void playheadFollowsThePlayerWhilePlaying();
    void seeksClampAndKeepTheirTolerance();
    void standingStillThePlayheadIsTheFrameShown();
    void speedAppliesWhilePlayingAndAtTheNextStart();
    void loadingOutcomes_data();
    void loadingOutcomes();
    void nothingMovesBeforeLoading();
    void aVideoThatCantPlayIsNeverShownPlaying_data();
    void aVideoThatCantPlayIsNeverShownPlaying();
    void aPressWhileLoadingPlaysOnceLoaded_data();
    void aPressWhileLoadingPlaysOnceLoaded();
    void tearDownDuringLoadPublishesNothing();
    void editsWaitForTheFileAndAdvanceTheVersion();
    void selectingOneKindClearsTheOther();
    void onlyEditsWithALongerSegmentApply_data();
    void onlyEditsWithALongerSegmentApply();
    void onlyTheLatestEditPlays();
    void aFailedEditKeepsWhatPlays();
    void switchingTheOwnSoundNeedsNoRender();
};

// The rows lie on both sides of a 0.05 s margin in a 10 s video: 9.96 is close enough to the end
// to begin again, 9.94 still plays its last 0.06 s.
void TestVideoController::playStartsOverOnlyAtTheEnd_data() {
    QTest::addColumn<double>("at");
    QTest::addColumn<bool>("startsOver");
    QTest::newRow("0.04 s before the end") << 9.96 << true;
    QTest::newRow("0.06 s before the end") << 9.94 << false;
    QTest::newRow("at the end") << 10.0 << true;
    QTest::newRow("at the start") << 0.0 << false;
}

// The seek that sets up the position is cleared from the list, so what remains is what play itself
// did: one exact seek to 0 when it starts over, and no seek at all when it goes on from where it
// stands.
void TestVideoController::playStartsOverOnlyAtTheEnd() {
    QFETCH(double, at);
    QFETCH(bool, startsOver);
    Controlled c;
    c.video.seek(at);
    c.player->seeks.clear();

    c.video.play();
    QCOMPARE(c.player->seeks, (startsOver ? QList<Seek>{{0, 0}} : QList<Seek>{}));
    QCOMPARE(c.video.playhead(), startsOver ? 0 : at);
    QVERIFY(c.player->running);
    QCOMPARE(c.player->rate, 1.0f);
    QVERIFY(c.video.isPlaying());
    QVERIFY(c.video.engaged());
}

// A stop at the end of the video starts over from 0, also when a range ending there was played,
// and not from the range's start at 8. A range that ends inside leaves the player at 3.9, from
// where play simply goes on.
void TestVideoController::playStartsOverWhereThePlayerStoppedAtTheEnd_data() {
    QTest::addColumn<std::optional<TimeRange>>("range");
    QTest::addColumn<std::optional<double>>("movedTo");
    QTest::addColumn<bool>("startsOver");
    const std::optional<TimeRange> none;
    QTest::newRow("end of the video") << none << std::optional<double>() << true;
    QTest::newRow("end of a range to the end")
        << std::optional(TimeRange{8, 10}) << std::optional<double>() << true;
    QTest::newRow("end of a range inside")
        << std::optional(TimeRange{2, 4}) << std::optional<double>() << false;
    QTest::newRow("moved since") << none << std::optional(5.0) << false;
}

// The last frame of a 10 fps video starts 0.1 s before its end, where the player stops and
// reports its position; it runs again only once it is moved.
void TestVideoController::playStartsOverWhereThePlayerStoppedAtTheEnd() {
    QFETCH(std::optional<TimeRange>, range);
    QFETCH(std::optional<double>, movedTo);
    QFETCH(bool, startsOver);
    Controlled c;
    range ? c.video.play(*range) : c.video.play();
    // For the whole video this is 9.9, outside the 0.05 s margin in which a position alone starts
    // over. The restart must therefore come from the controller remembering that the player
    // stopped at the end.
    const double stop = (range ? range->end : 10.0) - 0.1;
    c.player->stopAt(stop);
    QVERIFY(!c.video.isPlaying());
    QCOMPARE(c.video.playhead(), stop);
    // Moving the playhead makes the controller forget that stop: after a seek to 5, play goes on
    // from 5.
    if (movedTo)
        c.video.seek(*movedTo);
    c.player->seeks.clear();

    c.video.play();
    QCOMPARE(c.player->seeks, (startsOver ? QList<Seek>{{0, 0}} : QList<Seek>{}));
    QCOMPARE(c.video.playhead(), startsOver ? 0 : movedTo.value_or(stop));
    QVERIFY(c.player->running);
    QVERIFY(c.video.isPlaying());
}

// A range is cut to the file before it is played: 8 to 12 becomes 8 to 10, and -1 to 3 becomes 0
// to 3.
void TestVideoController::rangePlaysFromItsStartAndStopsAtItsEnd_data() {
    QTest::addColumn<TimeRange>("range");
    QTest::addColumn<TimeRange>("played");
    QTest::newRow("inside") << TimeRange{2, 4} << TimeRange{2, 4};
    // Starting in the last 0.05 s plays the range, not the video from its start.
    QTest::newRow("in the last 0.05 s") << TimeRange{9.97, 10} << TimeRange{9.97, 10};
    QTest::newRow("past the end") << TimeRange{8, 12} << TimeRange{8, 10};
    QTest::newRow("before the start") << TimeRange{-1, 3} << TimeRange{0, 3};
}

// The playhead is first put at 5, which is no row's start, so the seek to the range's start has to
// come from play.
void TestVideoController::rangePlaysFromItsStartAndStopsAtItsEnd() {
    QFETCH(TimeRange, range);
    QFETCH(TimeRange, played);
    Controlled c;
    c.video.seek(5);
    c.player->seeks.clear();

    c.video.play(range);
    QCOMPARE(c.player->seeks, (QList<Seek>{{played.start, 0}}));
    QCOMPARE(c.video.playhead(), played.start);
    QCOMPARE(c.player->end, std::optional(played.end));
    QVERIFY(c.video.isPlaying());
    QVERIFY(c.video.isPlayingRange());

    // The player overshoots a little; the playhead stays within the file.
    c.player->stopAt(played.end + 0.01);
    QVERIFY(!c.video.isPlaying());
    QVERIFY(!c.video.isPlayingRange());
    // The end must be taken off the player once the range is over, or the next plain play would
    // stop there again.
    QCOMPARE(c.player->end, std::nullopt);
    // A range ending at 4 may leave the playhead at 4.01, as the file goes on. One ending at 10 is
    // held at 10 and not 10.01.
    QCOMPARE(c.video.playhead(), std::min(played.end + 0.01, 10.0));
}

// The second range replaces the first without a pause between them, so the player's end is 6. The
// pause then clears both the range and that end.
void TestVideoController::pauseEndsTheRange() {
    Controlled c;
    c.video.play(TimeRange{2, 4});
    c.video.play(TimeRange{5, 6});
    QCOMPARE(c.player->end, std::optional(6.0));
    c.video.togglePlay();
    QVERIFY(!c.player->running);
    QVERIFY(!c.video.isPlayingRange());
    QCOMPARE(c.player->end, std::nullopt);
    // A plain play after a range plays on to the end of the file.
    c.video.play();
    QCOMPARE(c.player->end, std::nullopt);
}

// A badge is known by its id. Skips in the same direction while it shows add to its seconds and
// keep the id; a skip the other way, or one after it has gone, makes a new badge with a new id.
void TestVideoController::skipsGrowOneBadgePerDirection() {
    Controlled c;
    c.video.seek(5);
    c.video.skip(10);
    QCOMPARE(c.video.playhead(), 10.0);
    QCOMPARE(c.player->seeks.last(), (Seek{10, 0}));
    // A copy, not a reference, because the later skips change what the controller returns and the
    // ids are compared with this one.
    const VideoController::SeekFeedback first = *c.video.seekFeedback();
    QCOMPARE(first.forward, true);
    // The playhead moved only from 5 to 10, yet the badge says 10: it shows the seconds asked for,
    // not the distance covered.
    QCOMPARE(first.seconds, 10);

    // Within 0.7 s the badge grows and keeps its id; it counts what was asked at the end too.
    c.clock.advance(400ms);
    c.video.skip(10);
    QCOMPARE(*c.video.seekFeedback(), (VideoController::SeekFeedback{true, 20, first.id}));

    c.video.skip(-10);
    const VideoController::SeekFeedback back = *c.video.seekFeedback();
    QCOMPARE(back.forward, false);
    QCOMPARE(back.seconds, 10);
    QVERIFY(back.id != first.id);
    QCOMPARE(c.video.playhead(), 0.0);

    // The 0.7 s run from the skip that made this badge, not from the first skip 400 ms earlier. It
    // still shows at 699 ms and is gone at exactly 700 ms.
    c.clock.advance(699ms);
    QVERIFY(c.video.seekFeedback());
    c.clock.advance(1ms);
    QVERIFY(!c.video.seekFeedback());

    c.video.skip(-10);
    QVERIFY(c.video.seekFeedback()->id != back.id);
}

// Both share one expiry, which the later of them pushes back. The skip is at 0 ms and the press at
// 500 ms, so at 1100 ms the badge still shows although its own 700 ms are over, and at 1200 ms
// both go.
void TestVideoController::flashAndBadgeGoTogether() {
    Controlled c;
    c.video.skip(3);
    c.clock.advance(500ms);
    c.video.togglePlay(true);
    QCOMPARE(c.video.playFlash(), std::optional(true));
    c.clock.advance(600ms);
    QVERIFY(c.video.seekFeedback());
    QCOMPARE(c.video.playFlash(), std::optional(true));
    c.clock.advance(100ms);
    QVERIFY(!c.video.seekFeedback());
    QCOMPARE(c.video.playFlash(), std::nullopt);

    c.video.togglePlay(true);
    // The flash tells what the press led to: true when it started playing, false when it paused.
    QCOMPARE(c.video.playFlash(), std::optional(false));
    QVERIFY(!c.video.isPlaying());
}

void TestVideoController::scrubPausesOnceAndResumesOnlyWhatPlayed_data() {
    QTest::addColumn<bool>("playing");
    QTest::newRow("playing") << true;
    QTest::newRow("paused") << false;
}

void TestVideoController::scrubPausesOnceAndResumesOnlyWhatPlayed() {
    QFETCH(bool, playing);
    Controlled c;
    if (playing)
        c.video.play();
    // Counted before the scrub, as a playing video has already started once. Only the start made
    // by endScrub may be added.
    const int starts = c.player->starts;

    c.video.beginScrub();
    c.video.beginScrub();
    // The second begin must do nothing. If it looked at the player again it would find it paused
    // by the first and forget that the video was playing.
    QCOMPARE(c.player->pauses, 1);
    QVERIFY(c.video.engaged());
    // The pause the scrub made does not show: a playing video shows as playing throughout.
    c.player->stopAt(3);
    QCOMPARE(c.video.isPlaying(), playing);

    c.video.scrub(4);
    c.video.scrub(11);
    // While the pointer moves, seeks allow 0.1 s so that they can be quick, and 11 is held to the
    // file's end at 10.
    QCOMPARE(c.player->seeks, (QList<Seek>{{4, 0.1}, {10, 0.1}}));
    QCOMPARE(c.video.playhead(), 10.0);
    // During a scrub the player's own position is ignored, or the playhead would jump from the
    // pointer's 10 back to 7.
    c.player->at = 7;
    c.clock.advance(100ms);
    QCOMPARE(c.video.playhead(), 10.0);

    c.video.endScrub();
    // Letting go seeks once more, this time exactly. It is the last seek even when playing
    // resumes, so a scrub to the very end does not start the video over from 0.
    QCOMPARE(c.player->seeks.last(), (Seek{10, 0}));
    QCOMPARE(c.player->starts, starts + (playing ? 1 : 0));
    QCOMPARE(c.video.isPlaying(), playing);
}

void TestVideoController::playheadFollowsThePlayerWhilePlaying() {
    Controlled c;
    QSignalSpy moved(&c.video, &OpenVideo::playheadMoved);
    QSignalSpy changed(&c.video, &OpenVideo::willChange);
    c.video.play();
    // Starting to play may announce a change of its own; from here on only the playhead's reports
    // are watched.
    changed.clear();
    c.player->at = 1.5;
    c.clock.advance(VideoController::reportInterval);
    QCOMPARE(c.video.playhead(), 1.5);
    c.player->at = 1.6;
    c.clock.advance(VideoController::reportInterval);
    QCOMPARE(c.video.playhead(), 1.6);
    QCOMPARE(moved.count(), 2);
    // The player reports a little past the end of the file.
    c.player->at = 10.02;
    c.clock.advance(VideoController::reportInterval);
    QCOMPARE(c.video.playhead(), 10.0);
    // The playhead never goes through willChange.
    QCOMPARE(changed.count(), 0);

    c.video.pause();
    c.player->at = 4;
    c.clock.advance(1s);
    QCOMPARE(c.video.playhead(), 10.0);
    // A pause must also stop the repeating report. One left behind would keep waking up while
    // nothing moves.
    QCOMPARE(c.clock.pending(), 0);
}

void TestVideoController::seeksClampAndKeepTheirTolerance() {
    Controlled c;
    QSignalSpy moved(&c.video, &OpenVideo::playheadMoved);
    c.video.seek(3);
    c.video.seek(4, false);
    c.video.seek(-2);
    c.video.seek(std::numeric_limits<double>::quiet_NaN());
    c.video.seek(12, false);
    // An exact seek has tolerance 0, an inexact one 0.25. Targets are held between 0 and 10, and a
    // target that is not a number goes to 0.
    QCOMPARE(c.player->seeks, (QList<Seek>{{3, 0}, {4, 0.25}, {0, 0}, {0, 0}, {10, 0.25}}));
    // At once, before the player gets there.
    QCOMPARE(c.video.playhead(), 10.0);
    // Five seeks but four reports: the playhead goes 0, 3, 4, 0, 0, 10, and the one that stays at
    // 0 says nothing.
    QCOMPARE(moved.count(), 4);
}

// Where a seek or a pause leaves the player, the playhead is the start of the frame on screen,
// also a little before or after the target, and a cut started there begins with that frame. A
// scrub's playhead follows the pointer; one that plays, the player's reports.
void TestVideoController::standingStillThePlayheadIsTheFrameShown() {
    Controlled c;
    QSignalSpy moved(&c.video, &OpenVideo::playheadMoved);
    c.video.seek(2.9943);
    c.player->show(3.0);
    QCOMPARE(c.video.playhead(), 3.0);
    // One report for the seek to 2.9943, and a second when the frame shown turns out to start at
    // 3.0.
    QCOMPARE(moved.count(), 2);
    c.video.setCutStart(c.video.playhead());
    c.video.seek(5.01);
    c.player->show(5.0);
    QCOMPARE(c.video.pendingCut(), (TimeRange{3.0, 5.0}));
    // Past the end of the file, where the sound runs on, the playhead stays in the file.
    c.video.seek(10);
    c.player->show(10.0078);
    QCOMPARE(c.video.playhead(), 10.0);

    c.video.beginScrub();
    c.video.scrub(4);
    c.player->show(3.5);
    QCOMPARE(c.video.playhead(), 4.0);
    c.video.endScrub();
    c.player->show(4.0333);
    QCOMPARE(c.video.playhead(), 4.0333);

    c.video.play();
    c.player->at = 4.5;
    c.clock.advance(VideoController::reportInterval);
    c.player->show(4.2);
    QCOMPARE(c.video.playhead(), 4.5);
    c.video.pause();
    c.player->show(4.5333);
    QCOMPARE(c.video.playhead(), 4.5333);
}

void TestVideoController::speedAppliesWhilePlayingAndAtTheNextStart() {
    Controlled c(10, 1.5f);
    c.video.play();
    QCOMPARE(c.player->rate, 1.5f);
    c.video.setSpeed(2);
    QCOMPARE(c.player->rate, 2.0f);
    c.video.pause();
    c.video.setSpeed(0.5f);
    // A speed set while paused is only remembered and reaches the player with the next play.
    QCOMPARE(c.player->rate, 2.0f);
    c.video.play();
    QCOMPARE(c.player->rate, 0.5f);
    c.video.setMuted(true);
    QVERIFY(c.player->muted);
}

void TestVideoController::loadingOutcomes_data() {
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("failed");
    QTest::newRow("loaded") << 12.5 << false;
    QTest::newRow("zero length") << 0.0 << true;
    QTest::newRow("unknown length") << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("endless") << std::numeric_limits<double>::infinity() << true;
}

// Starts unloaded and loads by hand, because Controlled would skip the load for a length of 0 or
// one that is not a number. A failed load leaves the length at 0 and no segments.
void TestVideoController::loadingOutcomes() {
    QFETCH(double, duration);
    QFETCH(bool, failed);
    Controlled c(0);
    QCOMPARE(c.player->opened, QString("/videos/v.mp4"));
    c.player->load(duration);
    QCOMPARE(c.video.failed(), failed);
    QCOMPARE(c.video.duration(), failed ? 0 : duration);
    QCOMPARE(c.video.sourceDuration(), failed ? 0 : duration);
    QCOMPARE(c.video.segments().size(), failed ? 0 : 1);
    if (!failed)
        QCOMPARE(c.video.segments()[0].source, (TimeRange{0, duration}));

    // A player that breaks down later fails the video for good.
    c.player->breakDown();
    QVERIFY(c.video.failed());
}

// Without a length a skip is dropped entirely, badge included. A seek or a range is cut to the
// only position there is, so 4 and 2 both become 0, but the player is still told to run.
void TestVideoController::nothingMovesBeforeLoading() {
    Controlled c(0);
    c.video.skip(10);
    QVERIFY(c.player->seeks.isEmpty());
    QVERIFY(!c.video.seekFeedback());
    c.video.seek(4);
    c.video.play(TimeRange{2, 3});
    QCOMPARE(c.player->seeks, (QList<Seek>{{0, 0}, {0, 0}}));
    QVERIFY(c.player->running);
}

void TestVideoController::aVideoThatCantPlayIsNeverShownPlaying_data() {
    QTest::addColumn<bool>("pressedWhileLoading");
    QTest::addColumn<bool>("noLength");
    QTest::newRow("pressed once it broke down") << false << false;
    QTest::newRow("pressed while it loaded, then it broke down") << true << false;
    QTest::newRow("pressed once it loaded without a length") << false << true;
    QTest::newRow("pressed while it loaded, then it had no length") << true << true;
}

// The play button and the flash show what the player does: a player that failed runs no more,
// whatever asks it to play, and one asked while it loaded stops with the failure.
void TestVideoController::aVideoThatCantPlayIsNeverShownPlaying() {
    QFETCH(bool, pressedWhileLoading);
    QFETCH(bool, noLength);
    Controlled c(0);
    const auto fail = [&] { noLength ? c.player->load(0) : c.player->breakDown(); };
    if (pressedWhileLoading) {
        c.video.togglePlay(true);
        QVERIFY(!c.video.isPlaying());
    }
    fail();
    QVERIFY(!c.video.isPlaying());
    const int starts = c.player->starts;
    // Lets the flash of a press made while loading run out, so that the one checked below belongs
    // to the next press.
    c.clock.advance(VideoController::feedbackTime);

    c.video.togglePlay(true);
    QVERIFY(!c.video.isPlaying());
    QCOMPARE(c.video.playFlash(), std::optional(false));
    c.video.togglePlay(false);
    c.video.play();
    c.video.play(TimeRange{0, 1});
    c.video.beginScrub();
    c.video.endScrub();
    QVERIFY(!c.video.isPlaying());
    QCOMPARE(c.player->starts, starts);
}

void TestVideoController::aPressWhileLoadingPlaysOnceLoaded_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("editWaits");
    QTest::newRow("pressed once") << 1 << false;
    QTest::newRow("pressed twice") << 2 << false;
    QTest::newRow("pressed once, an edit waiting for the file") << 1 << true;
}

// Play pressed while the file loads shows Play until the file has loaded and plays, the edit that
// waited for it included; pressed again before that, it stays paused.
void TestVideoController::aPressWhileLoadingPlaysOnceLoaded() {
    QFETCH(int, presses);
    QFETCH(bool, editWaits);
    const EditState edit{{Segment{std::nullopt, TimeRange{1, 4}}}};
    Controlled c(0, 1, editWaits ? std::optional(edit) : std::nullopt);
    auto renderer = std::make_shared<HeldRenderer>();
    c.video.setRenderer(renderer);
    for (int i = 0; i < presses; ++i)
        c.video.togglePlay(false);
    QVERIFY(!c.video.isPlaying());
    c.player->load(10);
    // The file itself plays as soon as it is loaded, even in the row where the edit is still being
    // made. Two presses cancel each other out.
    QCOMPARE(c.video.isPlaying(), presses == 1);
    QCOMPARE(c.player->running, presses == 1);
    if (!editWaits)
        return;
    QCOMPARE(renderer->requests.size(), 1);
    renderer->answer(0, madeFor(edit));
    // The edit takes over from a playing file, so the replacement must be told to keep running.
    QVERIFY(c.player->replacements.last().running);
    QVERIFY(c.video.isPlaying());
}

void TestVideoController::tearDownDuringLoadPublishesNothing() {
    Controlled c(0);
    c.video.skip(1);
    c.video.togglePlay(true);
    // Both spies are set up before the tear-down, so they would also catch anything the tear-down
    // itself announced.
    QSignalSpy changed(&c.video, &OpenVideo::willChange);
    QSignalSpy moved(&c.video, &OpenVideo::playheadMoved);

    c.video.tearDown();
    QVERIFY(!c.player->running);
    QCOMPARE(c.video.compositionVersion(), 1);
    c.player->load(10);
    c.player->stopAt(2);
    c.player->breakDown();
    // Runs past the time at which the flash would have gone, to show that its expiry no longer
    // announces anything either.
    c.clock.advance(2s);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(c.video.duration(), 0.0);
    QVERIFY(!c.video.failed());
}

// The version counts up by one when the waiting edit is applied at load, at each apply and at the
// tear-down, here from 0 to 5. The edit can be read from the start, even while the version is
// still 0.
void TestVideoController::editsWaitForTheFileAndAdvanceTheVersion() {
    const Segment kept{std::nullopt, TimeRange{1, 4}};
    const Segment other{"/videos/w.mp4", TimeRange{0, 2}, 2.0};
    const EditState first{{kept, other}};
    Controlled c(0, 1, first);
    QCOMPARE(c.video.edit(), first);
    QCOMPARE(c.video.compositionVersion(), 0);

    c.player->load(10);
    QCOMPARE(c.video.edit(), first);
    QCOMPARE(c.video.compositionVersion(), 1);

    c.video.selectSegment(kept.id);
    c.video.apply(EditState{{kept}}, true);
    QCOMPARE(c.video.selectedSegment(), std::optional(kept.id));
    c.video.apply(EditState{{other}}, true);
    QCOMPARE(c.video.selectedSegment(), std::nullopt);
    c.video.selectSegment(other.id);
    // The segment is still in the edit, but with false the selection is dropped anyway. With true
    // it is kept only as long as its segment is there.
    c.video.apply(EditState{{other}}, false);
    QCOMPARE(c.video.selectedSegment(), std::nullopt);
    QCOMPARE(c.video.compositionVersion(), 4);
    c.video.tearDown();
    QCOMPARE(c.video.compositionVersion(), 5);
}

void TestVideoController::selectingOneKindClearsTheOther() {
    Controlled c;
    const QUuid segment = QUuid::createUuid();
    const QUuid clip = QUuid::createUuid();
    c.video.selectSegment(segment);
    c.video.selectAudio(clip);
    QCOMPARE(c.video.selectedSegment(), std::nullopt);
    c.video.selectAudio(std::nullopt);
    c.video.selectAudio(clip);
    // Clearing one kind leaves the other alone; only selecting something clears it.
    c.video.selectSegment(std::nullopt);
    QCOMPARE(c.video.selectedAudio(), std::optional(clip));
    c.video.selectSegment(segment);
    QCOMPARE(c.video.selectedAudio(), std::nullopt);

    c.video.setCutStart(6);
    c.video.seek(2);
    // The playhead is now before the cut's start, and the two are put in order, so the range is 2
    // to 6 and never runs backwards.
    QCOMPARE(c.video.pendingCut(), std::optional(TimeRange{2, 6}));
}

void TestVideoController::onlyEditsWithALongerSegmentApply_data() {
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("applies");
    QTest::newRow("0.01 s") << 0.01 << false;
    QTest::newRow("0.011 s") << 0.011 << true;
}

// A refused edit must leave no trace: apply returns false and the edit, the version and the
// renderer stay untouched, with no change announced.
void TestVideoController::onlyEditsWithALongerSegmentApply() {
    QFETCH(double, length);
    QFETCH(bool, applies);
    Controlled c;
    auto renderer = std::make_shared<HeldRenderer>();
    c.video.setRenderer(renderer);
    const EditState before = c.video.edit();
    const AudioClip tiny{"/music/m.m4a", TimeRange{0, 0.005}};
    const EditState edit{{Segment{std::nullopt, TimeRange{2, 2 + length}}}, {tiny}};
    QSignalSpy changed(&c.video, &OpenVideo::willChange);

    QCOMPARE(c.video.apply(edit, true), applies);
    QCOMPARE(c.video.compositionVersion(), applies ? 1 : 0);
    QCOMPARE(renderer->requests.size(), applies ? 1 : 0);
    if (!applies) {
        QCOMPARE(c.video.edit(), before);
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(c.video.duration(), length);
    // Clips as short are dropped from what applies.
    QVERIFY(c.video.edit().audio.isEmpty());
}

// Two edits before the first is ready: only the second plays, from the playhead, and playing
// resumes once; an edit back to the file as it is plays the file without a soundtrack.
void TestVideoController::onlyTheLatestEditPlays() {
    Controlled c;
    auto renderer = std::make_shared<HeldRenderer>();
    c.video.setRenderer(renderer);
    c.video.seek(3);
    c.video.play();
    const EditState first{{Segment{std::nullopt, TimeRange{0, 8}}}};
    const EditState second{{Segment{std::nullopt, TimeRange{0, 6}}, Segment{"/w.mp4", {1, 2}}}};
    QVERIFY(c.video.apply(first, true));
    QVERIFY(c.video.apply(second, true));
    // The length is that of the newest edit at once, 6 + 1 seconds, while the player still has the
    // old one until a render is answered.
    QCOMPARE(c.video.duration(), 7.0);
    QVERIFY(c.player->replacements.isEmpty());

    // Answered in the wrong order on purpose: the first edit's late result must not replace the
    // second, which is already playing.
    renderer->answer(1, madeFor(second));
    renderer->answer(0, madeFor(first));
    QCOMPARE(c.player->replacements,
             (QList<FakePlayer::Replacement>{{madeFor(second), 3.0, true}}));
    // Still the one start from play; the replacement carries the running state, so the controller
    // does not start the player again.
    QCOMPARE(c.player->starts, 1);

    // The playhead past the new end stays just before it.
    c.video.seek(6.9);
    c.video.pause();
    QVERIFY(c.video.apply(EditState{{Segment{std::nullopt, TimeRange{0, 5}}}}, true));
    renderer->answer(2, madeFor(c.video.edit()));
    // The playhead was at 6.9 and the new edit ends at 5, so it is moved back to one restart
    // margin before the end.
    QCOMPARE(c.player->replacements.last().at, 5 - VideoController::restartMargin);
    QVERIFY(!c.player->replacements.last().running);
    QCOMPARE(c.video.playhead(), 5 - VideoController::restartMargin);

    QVERIFY(c.video.apply(EditState::whole(10), true));
    // The whole file needs no render, so there is no fourth request, and the player is given no
    // edit at all.
    QCOMPARE(renderer->requests.size(), 3);
    QCOMPARE(c.player->replacements.last().edit, std::nullopt);

    // Nothing arrives after the tear-down.
    QVERIFY(c.video.apply(first, true));
    c.video.tearDown();
    renderer->answer(3, madeFor(first));
    QCOMPARE(c.player->replacements.size(), 3);
}

// The new edit stays the current one even though it could not be made. Only the player keeps what
// it had, and the error tells why the two differ.
void TestVideoController::aFailedEditKeepsWhatPlays() {
    Controlled c;
    auto renderer = std::make_shared<HeldRenderer>();
    c.video.setRenderer(renderer);
    const EditState edit{{Segment{"/missing.mp4", TimeRange{0, 2}}}};
    QVERIFY(c.video.apply(edit, true));
    renderer->answer(0, Error::media("gone"));
    QCOMPARE(c.video.editError(), std::optional<QString>("gone"));
    QCOMPARE(c.video.edit(), edit);
    QVERIFY(c.player->replacements.isEmpty());
}

// An edit made with the lanes' sound alone beside its soundtrack: switching the video's own sound
// off and on changes only which of the two plays, at once, where it plays; anything else changed
// with it is made anew.
void TestVideoController::switchingTheOwnSoundNeedsNoRender() {
    Controlled c;
    auto renderer = std::make_shared<HeldRenderer>();
    c.video.setRenderer(renderer);
    c.video.seek(3);
    c.video.play();
    const AudioClip music{"/music/m.m4a", TimeRange{0, 4}, 1};
    EditState edit{{Segment{std::nullopt, TimeRange{0, 8}}}, {music}};
    PlayerEdit made = madeFor(edit);
    // Two soundtracks of the same length: one for when the video's own sound is on, the other with
    // the lanes' sound alone for when it is off. Having both is what makes the switch possible
    // without a render.
    made.soundtrack = {{"/cache/all.caf", {0, 8}}};
    made.laneSoundtrack = {{"/cache/lanes.caf", {0, 8}}};
    QVERIFY(c.video.apply(edit, true));
    renderer->answer(0, made);

    edit.videoSoundOff = true;
    QVERIFY(c.video.apply(edit, true));
    PlayerEdit switched = made;
    switched.ownSoundOff = true;
    QCOMPARE(renderer->requests.size(), 1);
    QCOMPARE(c.player->replacements.last(), (FakePlayer::Replacement{switched, 3.0, true}));

    edit.videoSoundOff = false;
    QVERIFY(c.video.apply(edit, true));
    QCOMPARE(renderer->requests.size(), 1);
    QCOMPARE(c.player->replacements.last().edit, std::optional(made));

    // A trim with the switch waits for its own render; so does an edit made without the lanes'
    // sound alone.
    edit.videoSoundOff = true;
    edit.segments.first().source.end = 7;
    QVERIFY(c.video.apply(edit, true));
    QCOMPARE(renderer->requests.size(), 2);
    // The three so far are the first render, the switch off and the switch on. The trim to 7 adds
    // none until it is answered.
    QCOMPARE(c.player->replacements.size(), 3);
    // Made with the own sound already off, this has a soundtrack but no second one. There is
    // nothing to switch back to, so turning the sound on asks for a third render.
    PlayerEdit lanesAlone = madeFor(edit);
    lanesAlone.soundtrack = made.laneSoundtrack;
    renderer->answer(1, lanesAlone);
    edit.videoSoundOff = false;
    QVERIFY(c.video.apply(edit, true));
    QCOMPARE(renderer->requests.size(), 3);
    QCOMPARE(c.player->replacements.size(), 4);
}

MORVANE_TEST_MAIN(TestVideoController)
#include "test_video_controller.moc"
