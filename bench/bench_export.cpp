// How fast clips and edited videos are written, beside the ffmpeg program doing the same on the
// same file: a quick (copied) cut of 60 s with its read-back, and its copy alone, a precise
// (encoded) cut of 10 s, and an edit of five pieces with a music clip, on a generated 1080p
// H.264/AAC file of about `sizeMiB` (first argument; 800 by default). Both sides write the same
// streams: the same packets for the quick cut; x264 at the same settings and stereo 192 kb/s AAC at
// 48 kHz for the others. Each write is timed in alternating rounds (ffmpeg first in every
// other one), `rounds` of them, or `shortRounds` of a write timed in milliseconds, and printed as
// medians with the lowest and highest, and the median of the rounds' ratios. Goal: each at most as
// long as ffmpeg's (ratio ≤ 1.0). Prints the highest peak resident memory of this process during a
// write and of an ffmpeg run, how long the safe opener takes with and without probing the streams,
// and how long the read-back of a written file takes, on the whole source as if it had just been
// written, beside ffmpeg copying the whole source. Each timed run starts with the earlier runs'
// writes on disk. Everything is written in a temporary folder that is removed at the end.
#include "media/media_file.h"
#include "media/packet_digest.h"
#include "platform/allocator.h"
#include "rounds.h"
#include "spawned_run.h"
#include "support/test_home.h"
#include "video/clip_exporter.h"
#include "video/export_jobs.h"
#include "video/stream_copy.h"
#include "video/written_media.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;
constexpr int videoMegabits = 40;
constexpr int rounds = 5;
// Writes of a second or less vary most with the machine's load, and cost little to repeat.
constexpr int shortRounds = 15;

using Run = SpawnedRun;

// Writes what earlier runs left in the page cache out to disk, so that no run is slowed by the
// kernel writing back the files of the one before.
void settle() {
    ::sync();
}

Run ffmpeg(const QStringList& arguments, const QString& output) {
    QFile::remove(output);
    settle();
    return spawned(QStringList{"ffmpeg", "-v", "error", "-y"} + arguments + QStringList{output});
}

// The peak of this process while f writes output: the kernel's high-water mark is reset first.
// As for ffmpeg, the output an earlier round wrote is removed before the clock starts: unlinking
// a large file takes the kernel a while.
template <class F> Run ours(const QString& output, F&& f) {
    QFile::remove(output);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    settle();
    QElapsedTimer timer;
    timer.start();
    const Status done = f();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!done)
        qFatal("%s", qPrintable(done.error().message()));
    QFile status(QStringLiteral("/proc/self/status"));
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return {seconds, peak};
}

// How a line gives its times: writes of a second or less in milliseconds.
enum class Unit { seconds, milliseconds };

// Both writes in alternating rounds, then their line.
template <class Ours, class Theirs>
void compare(const char* what, Ours&& mine, Theirs&& theirs, Unit unit = Unit::seconds) {
    const double scale = unit == Unit::seconds ? 1 : 1000;
    double ourPeak = 0, theirPeak = 0;
    const Rounds times = Rounds::alternate(
        unit == Unit::seconds ? rounds : shortRounds,
        [&] {
            const Run run = mine();
            ourPeak = std::max(ourPeak, run.peakMiB);
            return run.seconds * scale;
        },
        [&] {
            const Run run = theirs();
            theirPeak = std::max(theirPeak, run.peakMiB);
            return run.seconds * scale;
        });
    printRounds(what, "ffmpeg", unit == Unit::seconds ? "s" : "ms", times, "≤ 1.0");
    std::printf("  %-30s peak memory: ours %.0f MiB, ffmpeg %.0f MiB\n", "", ourPeak, theirPeak);
}

QString number(double value) {
    return QString::number(value, 'f', 3);
}

// What the exporter writes: the sound is always stereo.
const QStringList encodeSettings{"-c:v", "libx264", "-preset", "veryfast", "-crf",  "18",  "-c:a",
                                 "aac",  "-b:a",    "192k",    "-ar",      "48000", "-ac", "2"};

// The quick cut as the exporter writes it, with the read-back of what it wrote, and the copy
// alone, without the read-back or the checks around it.
void quickCut(const QString& video, const QString& folder) {
    const TimeRange range{61, 121};
    const QString target = folder + "/quick.mp4";
    const QStringList copy{"-ss", number(range.start),      "-i", video,
                           "-t",  number(range.duration()), "-c", "copy"};
    // Both read the file once first, so neither pays for the disk alone.
    ffmpeg(copy, folder + "/warm.mp4");
    compare(
        "quick cut of 60 s",
        [&] {
            return ours(target, [&] { return ClipExporter::cut(video, range, target, false); });
        },
        [&] { return ffmpeg(copy, folder + "/ffmpeg-quick.mp4"); }, Unit::milliseconds);
    compare(
        "its copy alone",
        [&] {
            return ours(target, [&] {
                PacketDigest written;
                const Result<QList<TimeRange>> taken =
                    streamcopy::write(video, {range}, streamcopy::Tracks::every, target, "mp4",
                                      streamcopy::Fit::keyframes, written);
                written.streams();
                return taken ? success() : Status(taken.error());
            });
        },
        [&] { return ffmpeg(copy, folder + "/ffmpeg-quick.mp4"); }, Unit::milliseconds);
}

// The safe opener alone, as the copy and the encode use it: the median of a few opens.
void opens(const QString& video) {
    for (const auto& [probe, name] :
         {std::pair{MediaFile::Probe::header, "header only"},
          std::pair{MediaFile::Probe::streams, "probing the streams"}}) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!MediaFile::open(video, probe))
                qFatal("Can't open %s", qPrintable(video));
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::ranges::sort(times);
        std::printf("  open, %-28s %7.1f ms\n", name, times[times.size() / 2]);
    }
}

// The check every written file passes before it takes its name, on the whole video as if it had
// just been written: every packet read once, and the first and last frames decoded. Beside
// ffmpeg copying the whole video, which reads each packet once and writes it.
void readBack(const QString& video, double seconds, const QString& folder) {
    const heldmedia::Reach whole{seconds, 0.1};
    compare(
        "read-back of the whole file",
        [&] {
            return ours(folder + "/none.mp4", [&] {
                return writtenmedia::verify(video, {whole, whole, std::nullopt}, "video.mp4");
            });
        },
        [&] {
            return ffmpeg({"-i", video, "-c", "copy"}, folder + "/ffmpeg-whole.mp4");
        },
        Unit::milliseconds);
}

void preciseCut(const QString& video, const QString& folder) {
    const TimeRange range{61, 71};
    compare(
        "precise cut of 10 s",
        [&] {
            const QString target = folder + "/precise.mp4";
            return ours(target, [&] { return ClipExporter::cut(video, range, target, true); });
        },
        [&] {
            return ffmpeg(QStringList{"-ss", number(range.start), "-i", video, "-t",
                                      number(range.duration())} +
                              encodeSettings,
                          folder + "/ffmpeg-precise.mp4");
        });
}

// Five pieces of 6 s out of order and a 20 s music clip with fades, at 0.7.
void edit(const QString& video, const QString& music, const QString& folder) {
    const QList<TimeRange> pieces{{100, 106}, {10, 16}, {150, 156}, {40, 46}, {70, 76}};
    EditState state;
    for (const TimeRange& piece : pieces)
        state.segments.append(Segment{std::nullopt, piece});
    state.audio.append(AudioClip{music, {0, 20}, 5, 0.7f, 2, 3});
    QStringList arguments;
    QString graph;
    for (int i = 0; i < pieces.size(); ++i) {
        arguments +=
            {"-ss", number(pieces[i].start), "-t", number(pieces[i].duration()), "-i", video};
        graph += QString("[%1:v]fps=%2,trim=duration=%3,setpts=PTS-STARTPTS[v%1];"
                         "[%1:a]atrim=duration=%3,asetpts=PTS-STARTPTS[a%1];")
                     .arg(i)
                     .arg(exportjobs::renderRate)
                     .arg(number(pieces[i].duration()));
    }
    arguments += {"-i", music};
    for (int i = 0; i < pieces.size(); ++i)
        graph += QString("[v%1][a%1]").arg(i);
    graph += QString("concat=n=%1:v=1:a=1[v][own];"
                     "[%1:a]atrim=duration=20,volume=0.7,afade=t=in:d=2,"
                     "afade=t=out:st=17:d=3,adelay=delays=5000:all=1[m];"
                     "[own][m]amix=inputs=2:normalize=0:duration=first[a]")
                 .arg(pieces.size());
    arguments +=
        QStringList{"-filter_complex", graph, "-map", "[v]", "-map", "[a]"} + encodeSettings;
    compare(
        "edit of 5 pieces and music",
        [&] {
            const QString target = folder + "/edit.mp4";
            return ours(target, [&] { return ClipExporter::render(video, state, target); });
        },
        [&] { return ffmpeg(arguments, folder + "/ffmpeg-edit.mp4"); });
}

} // namespace

int main(int argc, char** argv) {
    // As the application does: the exporter's decoders and encoders take their buffers from
    // heaps set up so.
    setHeapThresholds();
    testing::TestHome home;
    QCoreApplication app(argc, argv);
    const int sizeMiB = argc > 1 ? std::max(64, atoi(argv[1])) : 800;
    // A constant rate filled with padding, so that the size is what was asked.
    const int seconds = int(sizeMiB * mebibyte * 8 / (videoMegabits * 1e6 + 192e3));
    QTemporaryDir dir;
    const QString video = dir.filePath("video.mp4"), music = dir.filePath("music.m4a");
    const QString rate = QString::number(videoMegabits) + "M";
    std::printf("Making a %d MiB 1080p H.264/AAC video of %d s…\n", sizeMiB, seconds);
    ffmpeg({"-f",           "lavfi",
            "-i",           QString("testsrc2=s=1920x1080:r=30:d=%1").arg(seconds),
            "-f",           "lavfi",
            "-i",           QString("sine=f=300:d=%1").arg(seconds),
            "-c:v",         "libx264",
            "-preset",      "ultrafast",
            "-g",           "60",
            "-b:v",         rate,
            "-minrate",     rate,
            "-maxrate",     rate,
            "-bufsize",     "8M",
            "-x264-params", "nal-hrd=cbr",
            "-pix_fmt",     "yuv420p",
            "-c:a",         "aac"},
           video);
    ffmpeg({"-f", "lavfi", "-i", "sine=f=500:d=30", "-c:a", "aac"}, music);
    std::printf("Writing clips and edits (file of %.0f MiB)\n",
                double(QFile(video).size()) / mebibyte);
    opens(video);
    readBack(video, seconds, dir.path());
    quickCut(video, dir.path());
    preciseCut(video, dir.path());
    edit(video, music, dir.path());
    return 0;
}
