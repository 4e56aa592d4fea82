// Reads the inspector's metadata of 1,000 small JPEGs with camera EXIF and prints the time per
// file next to exiftool -fast over the same files. Goal: faster per file than exiftool.
#include "media/photo_info.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Also the divisor that turns each total into a time per file.
constexpr int fileCount = 1000;

// Encodes and tags one picture, then copies it, so all files have the same content. Any failure
// ends the program through qFatal.
QStringList makePhotos(const QString& folder) {
    const QByteArray jpeg = fixtures::jpegBytes(fixtures::paintedImage(640, 480));
    const QString first = folder + "/photo-0000.jpg";
    QFile file(first);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        qFatal("cannot write %s", qPrintable(first));
    // Closing flushes the buffered bytes, so the tag writer, which opens the file by its path,
    // finds a complete JPEG.
    file.close();
    // The tags go in before the copies are made, so every copy carries them. Rational values are
    // written as fractions: 28/10 is f/2.8.
    fixtures::writeExifTags(first, {{"Exif.Image.Make", "Canon"},
                                    {"Exif.Image.Model", "Canon EOS 5D"},
                                    {"Exif.Photo.FNumber", "28/10"},
                                    {"Exif.Photo.ExposureTime", "1/125"},
                                    {"Exif.Photo.ISOSpeedRatings", "400"},
                                    {"Exif.Photo.FocalLength", "50/1"},
                                    {"Exif.Photo.DateTimeOriginal", "2023:07:14 18:05:09"}});
    QStringList paths{first};
    for (int i = 1; i < fileCount; ++i) {
        // Padded to four digits: 7 gives photo-0007.jpg. Counting starts at 1 because number 0 is
        // the original.
        const QString path = folder + QString("/photo-%1.jpg").arg(i, 4, 10, QChar('0'));
        if (!QFile::copy(first, path))
            qFatal("cannot write %s", qPrintable(path));
        paths.append(path);
    }
    return paths;
}

// Returns the total for all paths, not the time per file.
double readAllMs(const QStringList& paths) {
    QElapsedTimer timer;
    timer.start();
    int withCamera = 0;
    for (const QString& path : paths)
        withCamera += PhotoInfo::read(path).camera.has_value();
    // A read that finds nothing could be quick, so a pass counts only if every file gave a camera.
    if (withCamera != paths.size())
        qFatal("only %d of %lld files gave a camera", withCamera,
               static_cast<long long>(paths.size()));
    return timer.nsecsElapsed() / 1e6;
}

// exiftool in one process over all files, as its fastest use.
double exiftoolMs(const QString& folder) {
    // The clock starts before the process does, so the start of exiftool is included and spread
    // over all the files.
    QProcess exiftool;
    QElapsedTimer timer;
    timer.start();
    exiftool.start("exiftool", {"-fast", "-q", "-json", folder});
    // -1 means no time limit. Waiting also takes in the JSON output, so exiftool does not stall on
    // a full pipe.
    exiftool.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList paths = makePhotos(dir.path());
    readAllMs(paths); // the page cache and the libraries warm up
    // Only this second pass is reported. exiftool runs after both, so it finds the files already
    // read too.
    const double ours = readAllMs(paths) / fileCount;
    std::printf("PhotoInfo::read: %.3f ms per file (%d JPEGs with EXIF)\n", ours, fileCount);
    // Checked first, because a program that failed to start would give a tiny, meaningless time.
    if (QStandardPaths::findExecutable("exiftool").isEmpty()) {
        std::printf("exiftool is not installed: no comparison\n");
        return 0;
    }
    const double theirs = exiftoolMs(dir.path()) / fileCount;
    std::printf("exiftool -fast:  %.3f ms per file\n", theirs);
    // Equal times count as not met. The result is only printed: the exit code is 0 either way.
    std::printf("goal (faster than exiftool): %s\n", ours < theirs ? "met" : "NOT met");
    return 0;
}
