// Makes the videos and sounds that several tests read, once per test run, with the ffmpeg
// program: CTest runs it before the tests that need them.
#include "support/fixtures.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Red until 0.5 s, green until 0.9 s, blue after: the colour tells which frame was taken.
QStringList timeline(double seconds) {
    const QString part = "color=%1:s=640x360:r=30:d=%2[%3];";
    const QString graph = part.arg("red").arg(0.5).arg("a") + part.arg("lime").arg(0.4).arg("b") +
                          part.arg("blue").arg(std::max(seconds - 0.9, 0.1)).arg("c") +
                          "[a][b][c]concat=n=3:v=1:a=0,format=yuv420p";
    return {"-filter_complex", graph, "-t", QString::number(seconds), "-c:v", "libx264"};
}

// A red left half and a blue right half.
const QStringList halves{
    "-filter_complex",
    "color=red:s=160x120:r=30:d=1[l];color=blue:s=160x120:r=30:d=1[r];[l][r]hstack,format=yuv420p",
    "-c:v", "libx264"};

const QStringList testPattern{"-f",       "lavfi",   "-i",   "testsrc=s=160x120:r=30:d=1",
                              "-pix_fmt", "yuv420p", "-c:v", "libx264"};
const QStringList tone{"-f", "lavfi", "-i", "sine=d=1"};

fixtures::FfmpegOutput output(const QString& name, const QStringList& arguments) {
    return {fixtures::sharedMediaFolder() + '/' + name, arguments};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Nothing of an earlier run stays: a test must never read a file this run did not make.
    QDir(fixtures::sharedMediaFolder()).removeRecursively();
    QList<fixtures::FfmpegOutput> made;
    for (double seconds : {4.0, 2.0, 0.6})
        made.append(output(QString("timeline-%1.mp4").arg(seconds), timeline(seconds)));
    made.append({output("halves.mov", halves), output("clip.mp4", testPattern),
                 output("clip.mov", testPattern),
                 output("segment.ts", testPattern + QStringList{"-f", "mpegts"}),
                 output("song.m4a", tone + QStringList{"-c:a", "aac"}),
                 output("song.mp3", tone + QStringList{"-c:a", "libmp3lame"}),
                 output("song.wav", tone),
                 output("small.mp4", {"-f", "lavfi", "-i", "color=red:s=64x48:d=1", "-c:v",
                                      "libx264", "-pix_fmt", "yuv420p"})});
    fixtures::writeWithFfmpeg(made);
    // The rotation tag is written when the stream is copied, as cameras store it.
    QList<fixtures::FfmpegOutput> turned;
    for (int rotation : {0, 90, 180, 270})
        turned.append(output(QString("turned-%1.mov").arg(rotation),
                             {"-i", fixtures::sharedMedia("halves.mov"), "-c", "copy",
                              "-metadata:s:v:0", "rotate=" + QString::number(rotation)}));
    fixtures::writeWithFfmpeg(turned);
    return 0;
}
