/*
 * Makes test clips with ffmpeg and measures media files and the screen. makeClip joins the
 * picture's and the sound's arguments into one ffmpeg command. A clip with a luma rise carries its
 * time in its brightness: pictureSource writes the time as grey, greyAt measures the grey shown,
 * and secondOfGrey turns it back into seconds, so both ends must agree on the formula.
 */
#include "e2e_media.h"

#include "running_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace e2e {

bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    // False also when ffmpeg could not start or ran past the minute; the QProcess then kills it as
    // it goes out of scope.
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

namespace {

QString pictureSource(const Clip& clip) {
    const QString size = QStringLiteral("s=320x180:r=30:d=%1").arg(clip.seconds);
    if (clip.lumaPerSecond == 0)
        return QStringLiteral("testsrc2=") + size;
    // T is the frame's time in seconds: at 20 a second, the luma at 3 s is 16 + 60 = 76. Chroma of
    // 128 is neutral, so the picture is pure grey.
    return QStringLiteral("color=black:%1,geq=lum='16+%2*T':cb=128:cr=128")
        .arg(size)
        .arg(clip.lumaPerSecond);
}

QStringList soundArguments(const Clip& clip) {
    if (clip.toneHz == 0)
        return {};
    const double seconds = clip.toneSeconds > 0 ? clip.toneSeconds : clip.seconds;
    QString tone = QStringLiteral("sine=frequency=%1:duration=%2").arg(clip.toneHz).arg(seconds);
    if (clip.toneVolume != 1)
        tone += QStringLiteral(",volume=%1").arg(clip.toneVolume);
    QStringList arguments{"-f", "lavfi", "-i", tone, "-c:a", clip.soundEncoder};
    // A tone length given on purpose must survive, so the output is cut to the shorter stream only
    // when none was set.
    if (clip.toneSeconds == 0)
        arguments.append("-shortest");
    return arguments;
}

} // namespace

bool makeClip(const QString& path, const Clip& clip) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // ffmpeg applies options to the file that follows them, so both inputs come first, then the
    // encoders, and the path last.
    QStringList arguments = QStringList{"-f", "lavfi", "-i", pictureSource(clip)} +
                            soundArguments(clip) +
                            QStringList{"-c:v", clip.videoEncoder, "-pix_fmt", "yuv420p"};
    if (clip.keyframeInterval > 0)
        arguments += {"-g", QString::number(clip.keyframeInterval)};
    return ffmpeg(arguments + clip.outputArguments + QStringList{path});
}

double lengthOf(const QString& path) {
    return run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                           "default=noprint_wrappers=1:nokey=1", path})
        .toDouble();
}

QString editedVideoIn(const QString& folder, const QString& name) {
    // Looks one level down only; with several matches the first folder by name wins.
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = folder + '/' + sub + '/' + name;
        if (QFile::exists(path))
            return path;
    }
    return {};
}

double greyAt(QPoint centre, int side) {
    // The offset is the square's top left corner: side 16 around (100, 50) gives 16x16+92+42.
    const QString crop = QStringLiteral("%1x%1+%2+%3")
                             .arg(side)
                             .arg(centre.x() - side / 2)
                             .arg(centre.y() - side / 2);
    // The shell is there for the pipe. The mean runs from 0 to 1, and output that is not a number
    // reads as 0, the same as black.
    const QString mean = run("sh", {"-c", QStringLiteral("import -window root -crop %1 png:- | "
                                                         "convert - -format '%[fx:mean]' info:")
                                              .arg(crop)});
    return mean.toDouble() * 255;
}

// The rise must not be 0. At 20 a second, 3 s is luma 76, shown as 60 * 255 / 219 = 69.9, which
// comes back here as 60 / 20 = 3.
double secondOfGrey(double grey, double lumaPerSecond) {
    // Shown, the clip's limited-range luma is stretched to full range.
    return grey * 219 / 255 / lumaPerSecond;
}

double secondShown(QPoint centre, double lumaPerSecond) {
    return secondOfGrey(greyAt(centre), lumaPerSecond);
}

} // namespace e2e
