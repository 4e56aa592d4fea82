#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

// Photos and videos made for tests (and benchmarks) with the real encoders; each fails the
// process when it cannot make its file.
namespace fixtures {

// An image of one colour, with a red top-left and a green top-right quarter when `marked`.
QImage paintedImage(int width, int height, QColor color = Qt::gray, bool marked = false);

// Writes EXIF data into an existing JPEG or PNG: the orientation tag (none when 0) and, when
// given, the embedded JPEG thumbnail.
void writeExif(const QString& path, int orientation, const QByteArray& thumbnailJpeg = {});

// Writes EXIF tags, each a key such as "Exif.Photo.FNumber" and its value as Exiv2 reads text
// ("18/10" for a rational, "64 100" for a list).
void writeExifTags(const QString& path, const QList<std::pair<QString, QString>>& tags);

enum class HeifCodec { hevc, av1 };
// A HEIC (HEVC) or AVIF (AV1) file of the image with the HEIF orientation (1 to 8); when the
// thumbnail is not null, it is scaled into a square of thumbnailBox and stored as the thumbnail.
void writeHeif(const QString& path, const QImage& image, HeifCodec codec, int orientation = 1,
               const QImage& thumbnail = {}, int thumbnailBox = 0);

// A JPEG XL file of the image.
void writeJxl(const QString& path, const QImage& image);

// A DNG with a rawSize Bayer mosaic and, when the preview is not null, that image as its JPEG
// preview; orientation as the TIFF tag.
void writeDng(const QString& path, QSize rawSize, const QImage& preview = {}, int orientation = 1);

// A small file made by the ffmpeg program with these arguments before the output path.
struct FfmpegOutput {
    QString path;
    QStringList arguments;
};
// Runs the ffmpeg program for all of the files at once.
void writeWithFfmpeg(const QList<FfmpegOutput>& outputs);

// Twelve seconds (by default) at 30 frames a second, 320 × 180, from x264 at its defaults, with
// B-frames and keyframes at 0 and 8.33 s only, and a 440 Hz tone. Each frame shows its number in
// its top quarter (numberedFrame reads it); below, its grey rises by numberedLumaPerSecond a
// second from 16, in video levels.
// With pictureLate, the picture starts that long after the sound, as a camera's may.
void writeNumberedClip(const QString& path, double seconds = 12, double pictureLate = 0);
constexpr double numberedLumaPerSecond = 18;
// The numbered clip's picture alone, without sound, from the encoder these arguments choose (such
// as {"-c:v", "libx265"}).
void writeNumberedPicture(const QString& path, const QStringList& encoder, double seconds = 8);
// The frame number a picture of a numbered clip shows, scaled or not; -1 when it shows none.
int numberedFrame(const QImage& image);

// The twelve-second numbered clip cut from 3.1 s by a copy, as `ffmpeg -ss 3.1 -i clip -c copy`
// cuts: the cut starts on the keyframe at 0, and its edit list hides the frames before 3.1 s.
// Readers that apply it show frame 93 first, and the keyframe of frame 250 at 5.233 s.
void writeCopyTrimmed(const QString& path);
constexpr double copyTrimmedCut = 3.1;
constexpr int copyTrimmedFirstFrame = 93;

// Where the videos and sounds that several tests read are made once per test run.
QString sharedMediaFolder();
// The path of one of them; fails the process when it was not made.
QString sharedMedia(const QString& name);

// The JPEG bytes of the image at the given quality.
QByteArray jpegBytes(const QImage& image, int quality = 90);

} // namespace fixtures
