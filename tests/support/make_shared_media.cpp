// Makes the videos and sounds that several tests read, once per test run, with the ffmpeg
// program: CTest runs it before the tests that need them.
#include "support/fixtures.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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

// Two seconds whose brightness tells the frame: luma 16 + 3 × the frame number, 30 frames a second,
// a keyframe each half second; with a tone unless silent.
QStringList countingFrames(const QStringList& codec, bool sound = true) {
    QStringList arguments{"-f", "lavfi", "-i",
                          "color=black:s=160x96:r=30:d=2,geq=lum='16+3*N':cb=128:cr=128"};
    if (sound)
        arguments += {"-f", "lavfi", "-i", "sine=d=2"};
    return arguments + codec + QStringList{"-g", "15", "-pix_fmt", "yuv420p", "-t", "2"};
}

// 59.5 s whose brightness tells the time: luma 16 + 3 × the second, a keyframe every 2 s;
// lossless, so that no frame keeps an older brightness.
const QStringList ramp{
    "-f",       "lavfi",
    "-i",       "color=black:s=160x96:r=30:d=59.5,geq=lum='16+3*T':cb=128:cr=128",
    "-c:v",     "libx264",
    "-qp",      "0",
    "-g",       "60",
    "-pix_fmt", "yuv420p"};

void writeText(const QString& name, const QByteArray& text) {
    QFile file(fixtures::sharedMediaFolder() + '/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("Can't write %s", qPrintable(file.fileName()));
}

fixtures::FfmpegOutput output(const QString& name, const QStringList& arguments) {
    return {fixtures::sharedMediaFolder() + '/' + name, arguments};
}

// 2 s of a tone as MP3, in that many channels at that rate, without the header that counts its
// frames: joined after another part, it would give the whole file the length of the first.
fixtures::FfmpegOutput mp3Part(const QString& name, int channels, int rate) {
    return output(name, {"-f", "lavfi", "-i", QString("sine=f=440:r=%1:d=2").arg(rate), "-ac",
                         QString::number(channels), "-c:a", "libmp3lame", "-b:a", "64k",
                         "-write_xing", "0"});
}

// The parts one after another, as `cat` joins them; the parts go.
void join(const QString& name, const QStringList& parts) {
    QByteArray joined;
    for (const QString& part : parts) {
        QFile file(fixtures::sharedMedia(part));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("Can't read %s", qPrintable(file.fileName()));
        joined += file.readAll();
        file.close();
        file.remove();
    }
    writeText(name, joined);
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
                 output("song.wav", tone), output("ramp.mp4", ramp),
                 output("small.mp4", {"-f", "lavfi", "-i", "color=red:s=64x48:d=1", "-c:v",
                                      "libx264", "-pix_fmt", "yuv420p"})});
    made.append(
        {output("counting.mp4", countingFrames({"-c:v", "libx264", "-c:a", "aac"})),
         output("counting-hevc.mp4",
                countingFrames({"-c:v", "libx265", "-tag:v", "hvc1", "-c:a", "aac"})),
         output("counting-vp9.webm", countingFrames({"-c:v", "libvpx-vp9", "-c:a", "libopus"})),
         output("counting-silent.mp4", countingFrames({"-c:v", "libx264"}, false))});
    fixtures::writeWithFfmpeg(made);
    // Sound whose layout, or layout and rate, changes partway.
    fixtures::writeWithFfmpeg({mp3Part("stereo.mp3", 2, 44100), mp3Part("mono.mp3", 1, 44100),
                               mp3Part("stereo-too.mp3", 2, 44100),
                               mp3Part("mono-22k.mp3", 1, 22050)});
    join("stereo-then-mono.mp3", {"stereo.mp3", "mono.mp3"});
    join("stereo-then-mono-22k.mp3", {"stereo-too.mp3", "mono-22k.mp3"});
    // The rotation tag is written when the stream is copied, as cameras store it.
    QList<fixtures::FfmpegOutput> turned;
    for (int rotation : {0, 90, 180, 270})
        turned.append(output(QString("turned-%1.mov").arg(rotation),
                             {"-i", fixtures::sharedMedia("halves.mov"), "-c", "copy",
                              "-metadata:s:v:0", "rotate=" + QString::number(rotation)}));
    turned.append(output("counting-portrait.mp4", {"-i", fixtures::sharedMedia("counting.mp4"),
                                                   "-c", "copy", "-metadata:s:v:0", "rotate=90"}));
    fixtures::writeWithFfmpeg(turned);
    // Files named like videos that are none: the start of a video without its index, text, and
    // an edit list and a playlist that name a real video.
    QFile whole(fixtures::sharedMedia("counting.mp4"));
    if (!whole.open(QIODevice::ReadOnly))
        qFatal("Can't read %s", qPrintable(whole.fileName()));
    writeText("damaged.mp4", whole.read(4096));
    writeText("text.mp4", "Not a video at all.\n");
    const QByteArray real = QFile::encodeName(whole.fileName());
    writeText("edit-list.mp4", "# mpv EDL v0\n" + real + ",0,1\n");
    writeText("playlist.mp4", "#EXTM3U\n" + real + "\n");
    return 0;
}
