// Grabs the 32-frame strip and the 120-frame storyboard of a 60 s 1080p H.264 video (a keyframe
// every 2 s) on the frame workers, beside a pass of the ffmpeg program doing the same work, in
// alternating rounds, and the latency of the three hover previews. The strip takes the keyframe
// nearest each of its times, so its peer decodes the keyframes only (-skip_frame nokey); the
// storyboard's frames lie between keyframes, so its peer decodes every frame and keeps those at
// the storyboard's rate (the fps filter). Both scale to the same size. Goals: the strip and the
// storyboard no slower than their peers; cached and rough previews within a frame (16 ms), sharp
// ones under 100 ms.
#include "core/frame_set.h"
#include "core/frame_times.h"
#include "media/frame_workers.h"
#include "median.h"
#include "rounds.h"
#include "support/media_fixtures.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int runs = 5;
constexpr int timeoutMs = 120000;
constexpr double length = 60;
constexpr int side = 240;

void writeVideo(const QString& path) {
    fixtures::writeWithFfmpeg(
        {{path,
          {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=" + QString::number(length), "-c:v",
           "libx264", "-preset", "veryfast", "-g", "60", "-keyint_min", "60", "-sc_threshold", "0",
           "-pix_fmt", "yuv420p"}}});
}

double ffmpegMs(const QStringList& arguments) {
    return elapsedMs([&] {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", QStringList{"-v", "error"} + arguments +
                                   QStringList{"-f", "rawvideo", "-y", "/dev/null"});
        if (!ffmpeg.waitForFinished(timeoutMs) || ffmpeg.exitCode() != 0)
            qFatal("ffmpeg failed");
    });
}

// Every keyframe decoded and scaled, nothing else.
double keyframePass(const QString& path) {
    return ffmpegMs(
        {"-skip_frame", "nokey", "-i", path, "-vf", "scale=240:-2", "-fps_mode", "passthrough"});
}

// Every frame decoded, count of them at an even rate kept and scaled.
double fullPass(const QString& path, int count) {
    const QString rate = QString("%1/%2").arg(count).arg(length);
    return ffmpegMs({"-i", path, "-vf", "fps=" + rate + ",scale=240:-2"});
}

struct Timings {
    double first = 0;
    double coarse = 0;
    double all = 0;
};

// Grabs the frames of the requests once, all at once as one job; the times until the first, the
// first dozen and all were delivered.
Timings grabOnce(FrameWorkers& workers, const QList<FrameWorkers::Request>& requests, int* made) {
    QObject context;
    QElapsedTimer timer;
    Timings timings;
    int delivered = 0;
    *made = 0;
    qsizetype done = 0;
    FrameJob job;
    timer.start();
    for (const FrameWorkers::Request& request : requests)
        workers.grab(
            request, &context,
            [&](int, const QImage& image) {
                ++delivered;
                *made += image.isNull() ? 0 : 1;
                const double now = double(timer.nsecsElapsed()) / 1e6;
                if (delivered == 1)
                    timings.first = now;
                if (delivered == FrameTimes::fewestStoryboardFrames)
                    timings.coarse = now;
            },
            [&] {
                timings.all = double(timer.nsecsElapsed()) / 1e6;
                ++done;
            },
            job);
    if (!waitFor([&] { return done == requests.size(); }, timeoutMs))
        qFatal("frames not made");
    return timings;
}

struct Compared {
    Rounds all;
    std::vector<double> first, coarse;
};

// The grab against its peer in alternating rounds.
template <class Peer>
Compared grab(FrameWorkers& workers, const QList<FrameWorkers::Request>& requests, int* made,
              Peer&& peer) {
    Compared compared;
    compared.all = Rounds::alternate(
        runs,
        [&] {
            const Timings once = grabOnce(workers, requests, made);
            compared.first.push_back(once.first);
            compared.coarse.push_back(once.coarse);
            return once.all;
        },
        peer);
    return compared;
}

// Sharp previews at random buckets, one at a time as a resting pointer asks for them.
double sharpLatency(FrameWorkers& workers, const QString& path, FrameSet* made) {
    std::vector<double> times;
    QRandomGenerator random(7);
    for (int i = 0; i < 20; ++i) {
        const int bucket = random.bounded(FrameTimes::previewBuckets + 1);
        const double at = FrameTimes::bucketTime(bucket, length);
        FrameWorkers::Request request{
            path, {at}, QSize(360, 360), FrameTimes::previewTolerance(length)};
        request.sharp = true;
        QObject context;
        bool done = false;
        times.push_back(elapsedMs([&] {
            workers.grab(request, &context, [&](int, const QImage& image) {
                made->insert(at, image);
                done = true;
            });
            waitFor([&] { return done; }, timeoutMs);
        }));
    }
    return median(times);
}

// A lookup as the hover makes it for every pointer move: the median of many, in milliseconds.
template <class F> double lookupMs(F&& lookup) {
    return medianMs(1001,
                    [&] {
                        for (double at = 0; at < length; at += length / 100)
                            lookup(at);
                    }) /
           100;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("1080p.mp4");
    writeVideo(path);
    FrameWorkers workers;
    std::printf("60 s 1080p H.264, keyframes every 2 s, %d workers, %d alternating rounds: "
                "medians (lowest–highest)\n",
                QThreadPool::globalInstance()->maxThreadCount(), runs);

    int stripMade = 0;
    const Compared strip =
        grab(workers, {{path, FrameTimes::strip(length), QSize(side, side), 1.0}}, &stripMade,
             [&] { return keyframePass(path); });
    std::printf("strip (%d frames) against ffmpeg's keyframe pass\n", stripMade);
    printRounds("strip", "ffmpeg", "ms", strip.all, "≤ 1.0");

    // As the video's frames ask for it: the first dozen from their keyframes, then the rest.
    int boardMade = 0;
    const QList<double> boardTimes = FrameTimes::storyboard(length);
    const qsizetype coarse = FrameTimes::fewestStoryboardFrames;
    const double tolerance = FrameTimes::storyboardTolerance(length);
    const Compared board =
        grab(workers,
             {{path, boardTimes.first(coarse), QSize(side, side), tolerance},
              {path, boardTimes.mid(coarse), QSize(side, side), tolerance}},
             &boardMade, [&] { return fullPass(path, FrameTimes::storyboardCount(length)); });
    std::printf("storyboard (%d frames) against ffmpeg's pass over every frame\n", boardMade);
    printRounds("storyboard", "ffmpeg", "ms", board.all, "≤ 1.0");
    std::printf("  coarse to fine: first frame %.0f ms, first %d frames %.0f ms\n",
                median(board.first), FrameTimes::fewestStoryboardFrames, median(board.coarse));

    FrameSet previews;
    const double sharp = sharpLatency(workers, path, &previews);
    FrameSet storyboard;
    for (double at : FrameTimes::storyboard(length))
        storyboard.insert(at, QImage(side, 135, QImage::Format_RGB32));
    FrameSet stripSet;
    for (double at : FrameTimes::strip(length))
        stripSet.insert(at, QImage(side, 135, QImage::Format_RGB32));
    const double cached = lookupMs([&](double at) { return previews.nearest(at); });
    const double rough =
        lookupMs([&](double at) { return FrameSet::rough(storyboard, stripSet, at); });
    std::printf(
        "hover preview: cached %.3f ms, rough %.3f ms (goal < 16), sharp %.0f ms (goal < 100)\n",
        cached, rough, sharp);
    return 0;
}
