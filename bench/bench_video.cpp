// Opens, seeks and scrubs a 1080p and a 4K H.264 video through the video controller on mpv, and
// the same with the mpv program (null outputs) driven over its IPC socket in the same run, and
// prints the medians side by side. Goal: the controller within 1.1 times mpv itself for opening
// to the first decoded frame, an exact seek, a keyframe seek and a 60-step scrub (a step every
// 16 ms, as a drag sends them, none waiting for the one before, then an exact seek where it ends).
// Both sides make the same seeks in a scrub: a step goes to a keyframe within the controller's
// scrub tolerance where there is one and exactly elsewhere, as the player decides. The scrub's
// figure is the time from the end of its steps to the frame that answers its last seek, so the
// fixed time of sending the steps is not counted.
//
// The machine may be busy with other work, so the two take turns, a round each, and both have
// opened the file once before the rounds (the program's start is not counted either). While
// either works, this thread sleeps in its event loop as the application's does: a loop polling
// for the answer would take a core from the decoders.
#include "media/keyframe_times.h"
#include "media/mpv_player.h"
#include "median.h"
#include "mpv_program.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/video_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

namespace {

constexpr int runs = 7;
constexpr int timeoutMs = 60000;
constexpr double length = 10;
constexpr int scrubSteps = 60;
constexpr int scrubSpacingMs = 16;

// Targets between keyframes (every 2 s), where an exact seek decodes from the keyframe before.
constexpr double exactTargets[] = {3.5, 7.2, 1.7, 5.9, 8.8, 4.6, 2.4};
// Targets 0.1 s past a keyframe, where a loose seek may land on it.
constexpr double looseTargets[] = {4.1, 2.1, 8.1, 6.1, 0.1, 6.1, 4.1};
static_assert(std::size(exactTargets) == runs && std::size(looseTargets) == runs);

double scrubTarget(int step) {
    return 1 + 8.0 * step / (scrubSteps - 1);
}

// Runs the event loop, sleeping while nothing comes, until done() holds or the time is out.
void waitFor(const std::function<bool()>& done) {
    QTimer out;
    out.setSingleShot(true);
    out.start(timeoutMs);
    while (!done() && out.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop for the given time.
void spin(int ms) {
    bool over = false;
    QTimer::singleShot(ms, [&] { over = true; });
    waitFor([&] { return over; });
}

struct Figures {
    std::vector<double> open, exact, loose, scrub;
};

// --- The controller.

struct Controlled {
    MpvPlayer* player = nullptr;
    std::unique_ptr<VideoController> video;
    int settled = 0;

    void open(const QString& path, const std::shared_ptr<AudioWarmer>& warmer) {
        auto made = std::make_unique<MpvPlayer>(MpvPlayer::Sound::none);
        player = made.get();
        QObject::connect(player, &MpvPlayer::settled, [this] { ++settled; });
        video = std::make_unique<VideoController>(path, std::move(made), warmer);
    }
    // Runs action and waits for the frame the player settles on after it.
    double settle(const std::function<void()>& action) {
        const int before = settled;
        return elapsedMs([&] {
            action();
            waitFor([&] { return settled > before; });
        });
    }
};

// One round: open, an exact seek, a keyframe seek and a scrub, then the controller goes.
void measureController(const QString& path, int run, Figures& figures) {
    static const auto warmer = std::make_shared<AudioWarmer>();
    Controlled c;
    figures.open.push_back(elapsedMs([&] {
        c.open(path, warmer);
        waitFor([&] { return c.video->duration() > 0; });
    }));
    figures.exact.push_back(c.settle([&] { c.video->seek(exactTargets[run]); }));
    figures.loose.push_back(c.settle([&] { c.video->seek(looseTargets[run], false); }));
    c.video->beginScrub();
    for (int step = 0; step < scrubSteps; ++step) {
        c.video->scrub(scrubTarget(step));
        spin(scrubSpacingMs);
    }
    figures.scrub.push_back(c.settle([&] { c.video->endScrub(); }));
    c.video->tearDown();
}

// --- The mpv program.

QString number(double seconds) {
    return QString::number(seconds, 'f', 3);
}

// The seek the player makes for a scrub step: to a keyframe within the tolerance, else exact.
QStringList scrubSeek(const std::vector<double>& keyframes, double seconds) {
    const double target = tolerantTarget(keyframes, seconds, VideoController::scrubTolerance);
    return {"seek", number(target), target != seconds ? "absolute+keyframes" : "absolute+exact"};
}

// The same round on the program; its file closes at the end.
void measureMpv(MpvProgram& mpv, const QString& path, const std::vector<double>& keyframes, int run,
                Figures& figures) {
    figures.open.push_back(mpv.until("playback-restart", {"loadfile", path, "replace"}));
    figures.exact.push_back(
        mpv.until("playback-restart", {"seek", number(exactTargets[run]), "absolute+exact"}));
    figures.loose.push_back(
        mpv.until("playback-restart", {"seek", number(looseTargets[run]), "absolute+keyframes"}));
    for (int step = 0; step < scrubSteps; ++step) {
        mpv.send(scrubSeek(keyframes, scrubTarget(step)));
        spin(scrubSpacingMs);
    }
    figures.scrub.push_back(mpv.until(
        "playback-restart", {"seek", number(scrubTarget(scrubSteps - 1)), "absolute+exact"}));
    mpv.send({"stop"});
}

void line(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs) {
    const double a = median(ours), b = median(theirs);
    std::printf("  %-28s %8.1f ms   mpv %8.1f ms   ratio %.2f (goal <= 1.10)\n", what, a, b, a / b);
}

void report(const char* name, const QString& path, const QString& socket) {
    MpvProgram mpv(socket, {"--vo=null", "--ao=null"});
    const std::vector<double> keyframes = keyframeTimes(path);
    // Each side opens the file once first (the application's core starts then); each round
    // starts once the other side's file has closed.
    constexpr int closing = 300;
    Figures warmUp, theirs, ours;
    measureMpv(mpv, path, keyframes, 0, warmUp);
    measureController(path, 0, warmUp);
    for (int run = 0; run < runs; ++run) {
        spin(closing);
        measureMpv(mpv, path, keyframes, run, theirs);
        spin(closing);
        measureController(path, run, ours);
    }
    std::printf("%s\n", name);
    line("open to first frame", ours.open, theirs.open);
    line("exact seek", ours.exact, theirs.exact);
    line("keyframe seek", ours.loose, theirs.loose);
    line("60-step scrub, after its end", ours.scrub, theirs.scrub);
}

// Ten seconds of moving detail with sound and a keyframe every 2 s, as a camera writes them.
void writeVideo(const QString& path, const QString& size) {
    fixtures::writeWithFfmpeg(
        {{path,
          {"-f", "lavfi", "-i", "testsrc2=s=" + size + ":r=30:d=" + QString::number(length), "-f",
           "lavfi", "-i", "sine=d=" + QString::number(length), "-c:v", "libx264", "-preset",
           "veryfast", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}}});
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString hd = dir.filePath("1080p.mp4"), uhd = dir.filePath("4k.mp4");
    writeVideo(hd, "1920x1080");
    writeVideo(uhd, "3840x2160");
    report("1080p H.264", hd, dir.filePath("mpv-hd.socket"));
    report("4K H.264", uhd, dir.filePath("mpv-4k.socket"));
    return 0;
}
