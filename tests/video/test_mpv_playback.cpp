// The controller on the real player (mpv with null outputs) over the shared clips: loading,
// exact and loose seeks checked on the frame shown, the playhead on that frame once it stands
// still, playing to the end and from there again, ranges, pause, speed, and files that must fail.
#include "media/frame_grabber.h"
#include "media/keyframe_times.h"
#include "media/mpv_player.h"
#include "model/edit_timeline.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/clip_exporter.h"
#include "video/video_controller.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int wait = 30000;
constexpr double frame = 1.0 / 30;

std::unique_ptr<Player> mpvPlayer(MpvPlayer*& made) {
    auto player = std::make_unique<MpvPlayer>(MpvPlayer::Sound::none);
    made = player.get();
    return player;
}

// The open video of one file, torn down at the end as the model does.
struct RealVideo {
    MpvPlayer* player = nullptr;
    VideoController video;

    explicit RealVideo(const QString& path)
        : video(path, mpvPlayer(player), std::make_shared<AudioWarmer>()) {}
    ~RealVideo() { video.tearDown(); }
};

// The counting clips' frames are as bright as their number: luma 16 + 3 × n.
int frameNumber(const QImage& image) {
    const int value = qRed(image.pixel(image.width() / 2, image.height() / 2));
    return static_cast<int>(std::lround(value / (3 * 255.0 / 219)));
}

QImage shownFrame(MpvPlayer& player) {
    std::optional<QImage> shown;
    player.takeFrame([&](QImage image) { shown = std::move(image); });
    if (!QTest::qWaitFor([&] { return shown.has_value(); }, wait))
        return {};
    return *shown;
}

// Four seconds whose brightness tells the frame: luma 16 + 2 × the frame number, 30 frames a
// second, lossless, a keyframe every 2 s so that an exact seek decodes its way to the frame.
QString countingFour(const QTemporaryDir& dir) {
    const QString path = dir.filePath("four.mp4");
    fixtures::writeWithFfmpeg(
        {{path,
          {"-f", "lavfi", "-i", "color=black:s=160x96:r=30:d=4,geq=lum='16+2*N':cb=128:cr=128",
           "-c:v", "libx264", "-qp", "0", "-g", "60", "-sc_threshold", "0", "-pix_fmt",
           "yuv420p"}}});
    return path;
}

int frameOfFour(const QImage& image) {
    const int value = qRed(image.pixel(image.width() / 2, image.height() / 2));
    return static_cast<int>(std::lround(value / (2 * 255.0 / 219)));
}

// Whether the frame's start is the time, to the microsecond.
bool startsAt(int frameNumber, double seconds) {
    return std::abs(frameNumber * frame - seconds) < 1e-6;
}

double probedDuration(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                            "default=noprint_wrappers=1:nokey=1", path});
    probe.waitForFinished();
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

class TestMpvPlayback : public QObject {
    Q_OBJECT
private slots:
    void playsEachKindOfClip_data();
    void playsEachKindOfClip();
    void playAtTheEndOfASlowClipStartsOver_data();
    void playAtTheEndOfASlowClipStartsOver();
    void playOrPauseAskedWhileLoading_data();
    void playOrPauseAskedWhileLoading();
    void refusedFilesFail_data();
    void refusedFilesFail();
    void keyframesComeFromTheIndex();
    void aSourceTrimmedByACopyPlaysWhatItsEditListShows();
    void aFileThatStartsLateIsTimedAlikeEverywhere_data();
    void aFileThatStartsLateIsTimedAlikeEverywhere();
    void aSeekLeavesThePlayheadOnTheFrameShown_data();
    void aSeekLeavesThePlayheadOnTheFrameShown();
    void aPauseLeavesThePlayheadOnTheFrameShown();
    void looseTargets_data();
    void looseTargets();
};

void TestMpvPlayback::playsEachKindOfClip_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("H.264 and AAC") << "counting.mp4";
    QTest::newRow("portrait by display matrix") << "counting-portrait.mp4";
    QTest::newRow("HEVC") << "counting-hevc.mp4";
    QTest::newRow("VP9 in WebM") << "counting-vp9.webm";
    QTest::newRow("no sound") << "counting-silent.mp4";
}

void TestMpvPlayback::playsEachKindOfClip() {
    QFETCH(QString, name);
    const QString path = fixtures::sharedMedia(name);
    RealVideo open(path);
    VideoController& video = open.video;
    MpvPlayer& player = *open.player;

    QTRY_VERIFY_WITH_TIMEOUT(video.duration() > 0, wait);
    QVERIFY(std::abs(video.duration() - probedDuration(path)) <= frame);
    QCOMPARE(video.segments().size(), 1);
    QCOMPARE(video.segments()[0].source, (TimeRange{0, video.duration()}));
    QVERIFY(!video.failed());

    video.seek(1.5);
    QImage shown = shownFrame(player);
    QVERIFY(!shown.isNull());
    QCOMPARE(frameNumber(shown), 45);
    QCOMPARE(shown.height() > shown.width(), name.contains("portrait"));
    // A loose seek may land on a keyframe, never farther than its tolerance.
    video.seek(0.6, false);
    QCOMPARE(video.playhead(), 0.6);
    const double landed = frameNumber(shownFrame(player)) * frame;
    QVERIFY2(std::abs(landed - 0.6) <= VideoController::looseTolerance,
             qPrintable(QString::number(landed)));

    // A range stops at its end, and playing on goes past it.
    video.play(TimeRange{0.5, 1.0});
    QVERIFY(video.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!video.isPlaying(), wait);
    QVERIFY2(std::abs(video.playhead() - 1.0) <= 0.05,
             qPrintable(QString::number(video.playhead())));
    QVERIFY(!video.isPlayingRange());
    video.play();
    QTRY_VERIFY_WITH_TIMEOUT(video.playhead() > 1.2, wait);
    video.pause();
    QVERIFY(!video.isPlaying());
    const double paused = video.playhead();

    // Faster, and to the end, where the player pauses by itself and the playhead stays in the
    // file; a play there starts over.
    video.setSpeed(2);
    video.play();
    QTRY_COMPARE_WITH_TIMEOUT(player.reportedRate(), 2.0, wait);
    QVERIFY(video.playhead() >= paused);
    QTRY_VERIFY_WITH_TIMEOUT(!video.isPlaying(), wait);
    QVERIFY(video.playhead() <= video.duration());
    QVERIFY(video.playhead() >= video.duration() - 2 * frame);
    video.play();
    QCOMPARE(video.playhead(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(video.playhead() > 0.2, wait);
}

void TestMpvPlayback::playAtTheEndOfASlowClipStartsOver_data() {
    QTest::addColumn<int>("rate");
    QTest::newRow("10 fps") << 10;
    QTest::newRow("15 fps") << 15;
}

// A silent clip of few frames a second stops on its last frame, a whole frame before its end,
// where mpv runs again only once it is moved: a play there starts over, and what shows as playing
// is what runs.
void TestMpvPlayback::playAtTheEndOfASlowClipStartsOver() {
    QFETCH(int, rate);
    QTemporaryDir dir;
    const QString path = dir.filePath("slow.mp4");
    fixtures::writeWithFfmpeg(
        {{path,
          {"-f", "lavfi", "-i", QString("color=black:s=160x96:r=%1:d=2").arg(rate), "-c:v",
           "libx264", "-pix_fmt", "yuv420p"}}});
    RealVideo open(path);
    VideoController& video = open.video;
    QTRY_VERIFY_WITH_TIMEOUT(video.duration() > 0, wait);

    video.play();
    QTRY_VERIFY_WITH_TIMEOUT(!video.isPlaying(), wait);
    QVERIFY2(video.playhead() < video.duration() - VideoController::restartMargin,
             qPrintable(QString::number(video.playhead())));
    QVERIFY(open.player->isAtEnd());

    video.togglePlay(true);
    QCOMPARE(video.playhead(), 0.0);
    QVERIFY(video.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(video.playhead() > 0.3, wait);
    QVERIFY(video.isPlaying());
    video.togglePlay(true);
    QVERIFY(!video.isPlaying());
    // mpv takes the pause on its own thread, so a frame or two can still pass on a busy machine
    // before it holds: what matters is that it holds then.
    QTest::qWait(200);
    const double paused = open.player->position();
    QTest::qWait(500);
    QVERIFY(open.player->position() <= paused + 1.0 / rate);
    // Played to the end once more, it stops there again.
    video.play();
    QTRY_VERIFY_WITH_TIMEOUT(!video.isPlaying(), wait);
    QVERIFY(open.player->isAtEnd());
}

void TestMpvPlayback::playOrPauseAskedWhileLoading_data() {
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("waitsForPicture");
    QTest::addColumn<bool>("plays");
    QTest::newRow("play") << QStringList{"play"} << false << true;
    QTest::newRow("play, pause") << QStringList{"play", "pause"} << false << false;
    QTest::newRow("play, waiting for a picture") << QStringList{"play"} << true << true;
    QTest::newRow("play, pause, waiting for a picture")
        << QStringList{"play", "pause"} << true << false;
}

// What is asked while the file loads holds once it is loaded: the last ask wins.
void TestMpvPlayback::playOrPauseAskedWhileLoading() {
    QFETCH(QStringList, asked);
    QFETCH(bool, waitsForPicture);
    QFETCH(bool, plays);
    // A picture widget that never attaches holds the load back, with the core already there.
    if (waitsForPicture)
        MpvClient::wantPicture(MpvClient::Sound::none, true);
    RealVideo open(fixtures::sharedMedia("counting.mp4"));
    if (waitsForPicture)
        QTest::qWait(MpvPlayer::pictureWait / 2);
    for (const QString& each : asked)
        each == "play" ? open.video.play() : open.video.pause();
    QCOMPARE(open.video.duration(), 0.0);
    if (waitsForPicture)
        MpvClient::wantPicture(MpvClient::Sound::none, false);

    QTRY_VERIFY_WITH_TIMEOUT(open.video.duration() > 0, wait);
    if (plays) {
        QTRY_VERIFY_WITH_TIMEOUT(open.player->position() > 0.3, wait);
        QVERIFY(open.video.isPlaying());
    } else {
        QTest::qWait(700);
        QCOMPARE(open.player->position(), 0.0);
        QVERIFY(!open.video.isPlaying());
    }
}

void TestMpvPlayback::refusedFilesFail_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("damaged") << "damaged.mp4";
    QTest::newRow("text named .mp4") << "text.mp4";
    QTest::newRow("edit list named .mp4") << "edit-list.mp4";
    QTest::newRow("playlist named .mp4") << "playlist.mp4";
    QTest::newRow("missing") << "";
    QTest::newRow("folder") << ".";
}

// A file that names other files opens none of them: it fails like any file that isn't a video.
void TestMpvPlayback::refusedFilesFail() {
    QFETCH(QString, name);
    const QString path = name.isEmpty() ? fixtures::sharedMediaFolder() + "/missing.mp4"
                         : name == "."  ? fixtures::sharedMediaFolder()
                                        : fixtures::sharedMedia(name);
    RealVideo open(path);
    QTRY_VERIFY_WITH_TIMEOUT(open.video.failed(), wait);
    open.video.play();
    open.video.seek(1);
    QCOMPARE(open.video.duration(), 0.0);
    QVERIFY(open.video.segments().isEmpty());
}

void TestMpvPlayback::keyframesComeFromTheIndex() {
    const std::vector<double> times = keyframeTimes(fixtures::sharedMedia("counting.mp4"));
    // A keyframe each half second.
    QCOMPARE(times.size(), 4u);
    for (size_t i = 0; i < times.size(); ++i)
        QVERIFY(std::abs(times[i] - 0.5 * static_cast<double>(i)) < 0.001);
    QVERIFY(keyframeTimes(fixtures::sharedMedia("text.mp4")).empty());
}

// The copy starts on the keyframe of frame 0 and hides the frames before 93: its timeline starts
// at frame 93, as ffmpeg shows it, and its one keyframe shown is frame 250's.
void TestMpvPlayback::aSourceTrimmedByACopyPlaysWhatItsEditListShows() {
    QTemporaryDir dir;
    const QString path = dir.filePath("trimmed.mp4");
    fixtures::writeCopyTrimmed(path);
    constexpr int first = fixtures::copyTrimmedFirstFrame;
    const std::vector<double> keyframes = keyframeTimes(path);
    QCOMPARE(keyframes.size(), 1u);
    QVERIFY2(std::abs(keyframes[0] - (250 - first) * frame) < 0.001,
             qPrintable(QString::number(keyframes[0])));

    RealVideo open(path);
    VideoController& video = open.video;
    QTRY_VERIFY_WITH_TIMEOUT(video.duration() > 0, wait);
    QVERIFY2(std::abs(video.duration() - probedDuration(path)) <= frame,
             qPrintable(QString::number(video.duration())));
    QCOMPARE(fixtures::numberedFrame(shownFrame(*open.player)), first);
    QCOMPARE(video.playhead(), 0.0);

    // Seeks land on the frames of the timeline, a loose one on the keyframe within its tolerance,
    // and a split at the playhead is on the frame shown.
    const QList<std::pair<double, bool>> seeks{{1.0, true}, {5.3, false}, {0.0, true}};
    const QList<int> landed{first + 30, 250, first};
    for (qsizetype i = 0; i < seeks.size(); ++i) {
        QSignalSpy shown(open.player, &Player::frameShown);
        video.seek(seeks[i].first, seeks[i].second);
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, wait);
        const int number = fixtures::numberedFrame(shownFrame(*open.player));
        QCOMPARE(number, landed[i]);
        QVERIFY2(startsAt(number - first, video.playhead()),
                 qPrintable(QString::number(video.playhead())));
        const std::optional<SegmentOffset> split =
            timeline::segmentAt(video.segments(), video.playhead());
        QVERIFY(split);
        QVERIFY(
            startsAt(number - first, video.segments()[split->index].source.start + split->offset));
    }

    // Played from the start, no hidden frame ever shows.
    video.play();
    int lowest = first;
    QVERIFY(QTest::qWaitFor(
        [&] {
            lowest = std::min(lowest, fixtures::numberedFrame(shownFrame(*open.player)));
            return video.playhead() > 1;
        },
        wait));
    QCOMPARE(lowest, first);
}

void TestMpvPlayback::aFileThatStartsLateIsTimedAlikeEverywhere_data() {
    QTest::addColumn<QString>("extension");
    // Where the player's timeline starts, in the file's own times: an MPEG-4 file's at 0, before
    // its streams; a Matroska file's where its first stream starts, the sound's priming before
    // the picture (1024 samples at 44.1 kHz), to the millisecond that Matroska keeps.
    QTest::addColumn<double>("timelineStart");
    // The frames the player may be off by: mpv counts a Matroska file from its first cluster,
    // here the picture's first frame, after that priming.
    QTest::addColumn<int>("playerSlack");
    // Whether the player knows the keyframes before it seeks: Matroska's index is read at a seek.
    QTest::addColumn<bool>("keyframesKnown");
    QTest::newRow("MPEG-4") << "mp4" << 0.0 << 0 << true;
    QTest::newRow("Matroska") << "mkv" << 0.477 << 1 << false;
}

// The numbered clip moved half a second on by the muxer, both streams: the strip's frame at the
// time of the timeline where frame 66 starts, the first frame of a clip picked from there and what
// the player shows there are that frame, and a loose seek near the keyframe of frame 250 lands on
// it.
void TestMpvPlayback::aFileThatStartsLateIsTimedAlikeEverywhere() {
    QFETCH(QString, extension);
    QFETCH(double, timelineStart);
    QFETCH(int, playerSlack);
    QFETCH(bool, keyframesKnown);
    QTemporaryDir dir;
    const QString numbered = dir.filePath("numbered.mp4");
    fixtures::writeNumberedClip(numbered);
    const QString path = dir.filePath("late." + extension);
    fixtures::writeWithFfmpeg({{path, {"-i", numbered, "-c", "copy", "-output_ts_offset", "0.5"}}});
    // Where a frame starts on the timeline.
    const auto startOf = [&](int number) { return 0.5 + number * frame - timelineStart; };
    const double picked = startOf(66);

    Result<FrameGrabber> strip = FrameGrabber::open(path);
    QVERIFY(strip.ok());
    const Result<QImage> stripped = strip->frame(picked, QSize(320, 320));
    QVERIFY(stripped.ok());
    QCOMPARE(fixtures::numberedFrame(*stripped), 66);

    const QString clip = dir.filePath("clip.mp4");
    QVERIFY(ClipExporter::cut(path, {picked, picked + 1}, clip, true).ok());
    Result<FrameGrabber> written = FrameGrabber::open(clip);
    QVERIFY(written.ok());
    const Result<QImage> first = written->frame(0, QSize(320, 320));
    QVERIFY(first.ok());
    QCOMPARE(fixtures::numberedFrame(*first), 66);

    RealVideo open(path);
    VideoController& video = open.video;
    QTRY_VERIFY_WITH_TIMEOUT(video.duration() > 0, wait);
    QSignalSpy shown(open.player, &Player::frameShown);
    video.seek(picked, true);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, wait);
    const int played = fixtures::numberedFrame(shownFrame(*open.player));
    QVERIFY2(std::abs(played - 66) <= playerSlack, qPrintable(QString::number(played)));
    if (!keyframesKnown)
        return;
    shown.clear();
    video.seek(startOf(250) - 0.2, false);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, wait);
    QCOMPARE(fixtures::numberedFrame(shownFrame(*open.player)), 250);
}

void TestMpvPlayback::aSeekLeavesThePlayheadOnTheFrameShown_data() {
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("precise");
    // A click on the bar at 3 s lands a few milliseconds off it; mpv shows the first frame that
    // starts at or after the target, give or take 5 ms.
    QTest::newRow("just before frame 90") << 2.9943 << true;
    QTest::newRow("on its start") << 3.0 << true;
    QTest::newRow("just after its start") << 3.004 << true;
    QTest::newRow("loose, on the keyframe within") << 1.95 << false;
}

// Once the frame is on screen the playhead is its start, and a split there is on the boundary
// between it and the frame before.
void TestMpvPlayback::aSeekLeavesThePlayheadOnTheFrameShown() {
    QFETCH(double, target);
    QFETCH(bool, precise);
    QTemporaryDir dir;
    RealVideo open(countingFour(dir));
    VideoController& video = open.video;
    QTRY_VERIFY_WITH_TIMEOUT(video.duration() > 0, wait);

    QSignalSpy shown(open.player, &Player::frameShown);
    video.seek(target, precise);
    QCOMPARE(video.playhead(), target);
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, wait);
    const int number = frameOfFour(shownFrame(*open.player));
    QCOMPARE(number, precise ? 90 : 60);
    QVERIFY2(startsAt(number, video.playhead()), qPrintable(QString::number(video.playhead())));
    const std::optional<SegmentOffset> split =
        timeline::segmentAt(video.segments(), video.playhead());
    QVERIFY(split);
    QCOMPARE(video.segments()[split->index].source.start + split->offset, number * frame);
}

// Paused while it plays, the playhead is where the picture stopped, not the report before.
void TestMpvPlayback::aPauseLeavesThePlayheadOnTheFrameShown() {
    QTemporaryDir dir;
    RealVideo open(countingFour(dir));
    VideoController& video = open.video;
    QTRY_VERIFY_WITH_TIMEOUT(video.duration() > 0, wait);
    video.seek(2.5);
    video.play();
    QTRY_VERIFY_WITH_TIMEOUT(video.playhead() > 3, wait);

    QSignalSpy shown(open.player, &Player::frameShown);
    video.pause();
    QTRY_VERIFY_WITH_TIMEOUT(shown.count() > 0, wait);
    const int number = frameOfFour(shownFrame(*open.player));
    QVERIFY2(number > 90, qPrintable(QString::number(number)));
    QVERIFY2(startsAt(number, video.playhead()),
             qPrintable(QString("frame %1, playhead %2").arg(number).arg(video.playhead())));
}

void TestMpvPlayback::looseTargets_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<double>("target");
    QTest::newRow("keyframe before, within") << 0.6 << 0.25 << 0.501;
    QTest::newRow("keyframe after, within") << 0.9 << 0.25 << 1.001;
    QTest::newRow("none within") << 0.75 << 0.1 << 0.75;
    QTest::newRow("nearer of two") << 0.7 << 0.25 << 0.501;
    QTest::newRow("past the last") << 3.0 << 0.25 << 3.0;
    QTest::newRow("exact") << 0.6 << 0.0 << 0.6;
}

void TestMpvPlayback::looseTargets() {
    QFETCH(double, seconds);
    QFETCH(double, tolerance);
    QFETCH(double, target);
    QCOMPARE(tolerantTarget({0, 0.5, 1.0}, seconds, tolerance), target);
}

MORVANE_TEST_MAIN(TestMpvPlayback)
#include "test_mpv_playback.moc"
