#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

// Media the end-to-end tests make with the ffmpeg program, and what they read back from it and
// from the screen.
namespace e2e {

// Runs ffmpeg quietly with the arguments, overwriting the output; whether it made it in a minute.
[[nodiscard]] bool ffmpeg(const QStringList& arguments);

// A generated clip, 320 × 180 at 30 frames a second, H.264 with AAC unless other encoders are
// named.
struct Clip {
    double seconds = 6;
    // The picture's luma rises from 16 by this much a second, so a frame's grey tells its time;
    // 0 gives a moving test pattern instead.
    double lumaPerSecond = 0;
    // A sine tone of the pitch as the clip's sound, at the volume (1 is full scale); none at 0 Hz.
    int toneHz = 0;
    double toneVolume = 1;
    // How long the tone runs, when it outlasts the picture or stops before it: as long as the
    // picture at 0.
    double toneSeconds = 0;
    // FFmpeg's names of the encoders of the picture and of the sound.
    QString videoEncoder = QStringLiteral("libx264");
    QString soundEncoder = QStringLiteral("aac");
    // A key frame every so many frames: each second unless told; the encoder's own choice at 0.
    int keyframeInterval = 30;
    // Further output arguments of ffmpeg, such as a filter of the picture or forced key frames.
    QStringList outputArguments = {};
};
// Makes the clip at the path, with the folders it needs.
[[nodiscard]] bool makeClip(const QString& path, const Clip& clip);

// The length of a media file in seconds, as ffprobe reads it; 0 when it can't be read.
double lengthOf(const QString& path);

// The edited video of that name written into a folder of the folder, where the application puts
// what Ctrl+Shift+E writes; empty while there is none.
QString editedVideoIn(const QString& folder,
                      const QString& name = QStringLiteral("a (edited).mp4"));

// A frame's grey shown at full range, as the screen and mpv's images show it, as the second of a
// clip made with the luma rise.
double secondOfGrey(double grey, double lumaPerSecond);
// The mean grey of a square of the screen around the centre, 0 to 255.
double greyAt(QPoint centre, int side = 16);
// The second of a clip made with the luma rise that the screen shows at the point.
double secondShown(QPoint centre, double lumaPerSecond);

} // namespace e2e
