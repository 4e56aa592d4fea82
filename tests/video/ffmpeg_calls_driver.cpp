// The child that test_ffmpeg_loading starts where FFmpeg's libraries are broken: it reads a clip
// and a song and writes a clip, a still movie and a cut every way the program does, and prints
// one line for each, "<what>: ok" or "<what>: failed[: <the message the person would see>]".
// Arguments: the clip, the song and a folder to write into.
#include "media/audio_peaks.h"
#include "media/frame_grabber.h"
#include "media/keyframe_times.h"
#include "media/media_file.h"
#include "media/packet_digest.h"
#include "media/photo_info.h"
#include "media/sound_stretches.h"
#include "media/still_encoder.h"
#include "video/clip_exporter.h"

#include <QCoreApplication>
#include <QImage>

#include <cstdio>

namespace {

void say(const char* what, bool ok, const QString& message = {}) {
    if (ok)
        std::printf("%s: ok\n", what);
    else if (message.isEmpty())
        std::printf("%s: failed\n", what);
    else
        std::printf("%s: failed: %s\n", what, qPrintable(message));
}

template <typename T> void say(const char* what, const Result<T>& result) {
    say(what, result.ok(), result.ok() ? QString() : result.error().message());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const QString song = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);

    say("probe", MediaFile::open(clip));
    Result<FrameGrabber> grabber = FrameGrabber::open(clip);
    say("grabber", grabber);
    say("thumbnail", FrameGrabber::thumbnail(clip, 64).has_value());
    say("keyframes", !keyframeTimes(clip).empty());
    say("video info", PhotoInfo::readVideo(clip).duration.has_value());
    say("peaks", audio_peaks::read(song).has_value());
    SoundStretches stretches;
    say("sound", stretches.stretch(song, 0));
    QImage still(64, 48, QImage::Format_RGB32);
    still.fill(Qt::blue);
    PacketDigest digest;
    say("still movie", encoder::encodeStill(still, 1, folder + "/still.mov", digest));
    say("quick cut", ClipExporter::cut(clip, {0.2, 1.0}, folder + "/quick.mp4", false));
    say("precise cut", ClipExporter::cut(clip, {0.2, 1.0}, folder + "/precise.mp4", true));
    std::fflush(stdout);
    return 0;
}
