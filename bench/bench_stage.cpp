// The picture of a 1080p H.264 clip on screen (run under xvfb-run: Mesa's software OpenGL): the
// time from opening the file to its first frame drawn in the video widget of a 1280 × 720
// window, and while it plays for 5 s the frames drawn per second with mpv's own counts of dropped
// and late frames; beside the mpv program showing the same file in its own window of that size.
// Goal: the first frame no later than mpv's own window.
#include "media/mpv_client.h"
#include "media/mpv_player.h"
#include "median.h"
#include "support/media_fixtures.h"
#include "ui/editor/video_surface.h"
#include "wait_for.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <mpv/client.h>

#include <cstdio>

namespace {

constexpr int runs = 5;
constexpr int timeoutMs = 60000;
constexpr int playMs = 5000;
const QStringList windowSize{"--geometry=1280x720", "--no-border"};

QString makeClip(const QTemporaryDir& dir) {
    const QString path = dir.filePath("1080p.mp4");
    fixtures::writeWithFfmpeg(
        {{path,
          {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=12", "-c:v", "libx264", "-preset",
           "veryfast", "-pix_fmt", "yuv420p", "-g", "60"}}});
    return path;
}

qint64 counter(mpv_handle* mpv, const char* name) {
    int64_t value = 0;
    mpv_get_property(mpv, name, MPV_FORMAT_INT64, &value);
    return value;
}

struct Playback {
    double framesPerSecond = 0;
    qint64 dropped = 0;
    qint64 late = 0;
};

// Opens the clip in the widget, waits for its first frame; gives the milliseconds.
double firstFrame(VideoSurface& surface, MpvPlayer& player, const QString& path) {
    const int before = surface.framesDrawn();
    QElapsedTimer timer;
    timer.start();
    player.open(path);
    waitFor([&] { return surface.framesDrawn() > before; }, timeoutMs);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

Playback play(VideoSurface& surface, MpvPlayer& player) {
    auto counters = MpvClient::make(MpvClient::Sound::none);
    const qint64 droppedBefore = counter(counters->get(), "frame-drop-count");
    const qint64 lateBefore = counter(counters->get(), "vo-delayed-frame-count");
    const int before = surface.framesDrawn();
    player.start(1);
    QElapsedTimer timer;
    timer.start();
    waitFor([&] { return timer.elapsed() >= playMs; }, playMs + 1000);
    Playback result;
    result.framesPerSecond = (surface.framesDrawn() - before) * 1000.0 / timer.elapsed();
    result.dropped = counter(counters->get(), "frame-drop-count") - droppedBefore;
    result.late = counter(counters->get(), "vo-delayed-frame-count") - lateBefore;
    player.pause();
    return result;
}

// The mpv program in its own window: start to the first frame shown, then plays for 5 s and
// reports its counts at the end.
std::pair<double, Playback> mpvProgram(const QString& path, bool playing) {
    QProcess mpv;
    const QString status = "${estimated-display-fps} ${frame-drop-count} ${vo-delayed-frame-count}";
    QStringList arguments{"--no-config",
                          "--ao=null",
                          "--really-quiet",
                          "--terminal=yes",
                          "--term-status-msg=" + status,
                          "--msg-level=all=no,statusline=status"};
    arguments += windowSize;
    arguments += playing ? QStringList{"--length=5"} : QStringList{"--frames=1"};
    QElapsedTimer timer;
    timer.start();
    mpv.start("mpv", arguments + QStringList{path});
    mpv.waitForFinished(timeoutMs);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    Playback result;
    const QStringList lines = QString::fromUtf8(mpv.readAllStandardError())
                                  .split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
    if (!lines.isEmpty()) {
        const QStringList fields = lines.last().trimmed().split(' ');
        if (fields.size() == 3)
            result = {fields[0].toDouble(), fields[1].toLongLong(), fields[2].toLongLong()};
    }
    return {ms, result};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = makeClip(dir);
    QWidget window;
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(surface);
    window.resize(1280, 720);
    window.show();
    waitFor([&] { return surface->hasPicture(); }, timeoutMs);

    std::vector<double> ours, theirs;
    Playback ourPlayback;
    for (int run = 0; run < runs; ++run) {
        MpvPlayer player(MpvPlayer::Sound::none);
        ours.push_back(firstFrame(*surface, player, path));
        if (run == runs - 1)
            ourPlayback = play(*surface, player);
        theirs.push_back(mpvProgram(path, false).first);
    }
    const Playback theirPlayback = mpvProgram(path, true).second;
    std::printf("1080p H.264, 1280x720 window, software OpenGL, median of %d\n", runs);
    std::printf("  open to first frame on screen: %.0f ms (mpv program, start included: %.0f ms)\n",
                median(ours), median(theirs));
    std::printf("  playing 5 s: %.1f frames drawn/s, %lld dropped, %lld late "
                "(mpv program: %.1f display fps, %lld dropped, %lld late)\n",
                ourPlayback.framesPerSecond, static_cast<long long>(ourPlayback.dropped),
                static_cast<long long>(ourPlayback.late), theirPlayback.framesPerSecond,
                static_cast<long long>(theirPlayback.dropped),
                static_cast<long long>(theirPlayback.late));
    return 0;
}
