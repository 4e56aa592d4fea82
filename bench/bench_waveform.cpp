// How fast the outline of a file's sound is read, beside the ffmpeg program decoding the same
// file to 8 kHz mono and throwing it away, in alternating rounds: a 10-minute stereo 44.1 kHz MP3
// and AAC (minutes as the first argument). Goal: each at most as long as ffmpeg's (ratio ≤ 1.0).
// The files are made in a temporary folder that is removed at the end.
//
// Then the track editor's paint (offscreen) with the AAC file on its audio lane: without a wave,
// while the wave is read in the background, and once it is known. Goal: the paint while reading
// no slower than without a wave, all under 16 ms.
#include "media/audio_peaks.h"
#include "median.h"
#include "open_editor.h"
#include "rounds.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int runs = 5;

double ffmpegMs(const QString& file) {
    return elapsedMs([&] {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-i", file, "-ac", "1", "-ar", "8000", "-f", "null", "-"});
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
            qFatal("ffmpeg failed on %s", qPrintable(file));
    });
}

void reportPaints(const char* name, const std::vector<double>& times) {
    std::printf("%-14s %6zu paints, median %.2f ms, p99 %.2f ms, worst %.2f ms\n", name,
                times.size(), median(times), percentile(times, 0.99), percentile(times, 1));
}

// Paints the editor over a clip of the file until done says so (at least `least` times).
template <class Done> std::vector<double> paints(TrackEditor& editor, int least, Done&& done) {
    std::vector<double> times;
    while (int(times.size()) < least || !done()) {
        times.push_back(elapsedMs([&] { editor.repaint(); }));
        QCoreApplication::processEvents();
    }
    return times;
}

// The clip on the lane of an edited video as long as the file, the editor 1400 wide.
void paintWhileReading(const QString& folder, const QString& music, double minutes) {
    OpenEditor opened(folder + QStringLiteral("/video.mp4"), minutes * 60);
    TrackEditor& editor = opened.editor;
    VideoController& video = opened.video;
    const auto onLane = [&](const QString& file) {
        EditState edit = video.edit();
        edit.audio = {AudioClip{file, TimeRange{0, minutes * 60}, 0}};
        video.apply(edit, false);
        QCoreApplication::processEvents();
    };
    std::printf("the editor's paint with a %.0f-minute clip on the lane\n", minutes);
    onLane(folder + QStringLiteral("/missing.m4a"));
    reportPaints("no wave", paints(editor, 200, [] { return true; }));
    onLane(music);
    const std::vector<double> reading =
        paints(editor, 1, [&] { return opened.waveforms.wave(music).has_value(); });
    reportPaints("while reading", reading);
    reportPaints("with the wave", paints(editor, 200, [] { return true; }));
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const QString source =
        QString("sine=f=440:r=44100:d=%1,pan=stereo|c0=c0|c1=c0").arg(minutes * 60);
    const QList<fixtures::FfmpegOutput> files{
        {dir.filePath("music.mp3"), {"-f", "lavfi", "-i", source, "-c:a", "libmp3lame"}},
        {dir.filePath("music.m4a"), {"-f", "lavfi", "-i", source, "-c:a", "aac"}}};
    fixtures::writeWithFfmpeg(files);
    std::printf("peaks of %d minutes of stereo 44.1 kHz sound, %d alternating rounds: medians "
                "(lowest–highest)\n",
                minutes, runs);
    for (const fixtures::FfmpegOutput& file : files) {
        qsizetype count = 0;
        const Rounds rounds = Rounds::alternate(
            runs,
            [&] {
                return elapsedMs([&] {
                    const std::optional<AudioPeaks> read = audio_peaks::read(file.path);
                    if (!read)
                        qFatal("no peaks of %s", qPrintable(file.path));
                    count = read->peaks.size();
                });
            },
            [&] { return ffmpegMs(file.path); });
        const QByteArray what =
            QString("%1 (%2 peaks)").arg(file.path.section('.', -1)).arg(count).toUtf8();
        printRounds(what.constData(), "ffmpeg", "ms", rounds, "≤ 1.0");
    }
    paintWhileReading(dir.path(), files.at(1).path, minutes);
    return 0;
}
