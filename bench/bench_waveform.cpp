// How fast the outline of a file's sound is read, beside the ffmpeg program decoding the same
// file to 8 kHz mono and throwing it away: a 10-minute stereo 44.1 kHz MP3 and AAC (minutes as
// the first argument). Goal: each at most as long as ffmpeg's (ratio ≤ 1.0). The files are made
// in a temporary folder that is removed at the end.
#include "media/audio_peaks.h"
#include "median.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int runs = 3;

double ffmpegMs(const QString& file) {
    return medianMs(runs, [&] {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-i", file, "-ac", "1", "-ar", "8000", "-f", "null", "-"});
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
            qFatal("ffmpeg failed on %s", qPrintable(file));
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const QString source =
        QString("sine=f=440:r=44100:d=%1,pan=stereo|c0=c0|c1=c0").arg(minutes * 60);
    const QList<fixtures::FfmpegOutput> files{
        {dir.filePath("music.mp3"), {"-f", "lavfi", "-i", source, "-c:a", "libmp3lame"}},
        {dir.filePath("music.m4a"), {"-f", "lavfi", "-i", source, "-c:a", "aac"}}};
    fixtures::writeWithFfmpeg(files);
    std::printf("peaks of %d minutes of stereo 44.1 kHz sound, median of %d runs\n", minutes, runs);
    std::printf("%-6s %12s %12s %8s\n", "file", "peaks ms", "ffmpeg ms", "ratio");
    for (const fixtures::FfmpegOutput& file : files) {
        qsizetype count = 0;
        const double ours = medianMs(runs, [&] {
            const std::optional<AudioPeaks> read = audio_peaks::read(file.path);
            if (!read)
                qFatal("no peaks of %s", qPrintable(file.path));
            count = read->peaks.size();
        });
        const double theirs = ffmpegMs(file.path);
        std::printf("%-6s %12.0f %12.0f %8.2f  (%lld peaks)\n",
                    qPrintable(file.path.section('.', -1)), ours, theirs, ours / theirs,
                    static_cast<long long>(count));
    }
    return 0;
}
