#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// What the inspector shows of one photo or video, already written as display text except the
// dates and the duration. An empty field has nothing to show.
struct PhotoInfo {
    std::optional<QString> kind;
    std::optional<QString> pixelSize;
    std::optional<QString> fileSize;
    std::optional<QDateTime> captured;
    std::optional<QDateTime> modified;
    std::optional<QString> camera;
    std::optional<QString> lens;
    std::optional<QString> aperture;
    std::optional<QString> shutter;
    std::optional<QString> iso;
    std::optional<QString> focalLength;
    std::optional<QString> colorProfile;
    std::optional<double> duration;
    std::optional<QString> frameRate;
    std::optional<QString> codec;

    bool operator==(const PhotoInfo&) const = default;

    bool hasCameraDetails() const {
        return camera || lens || aperture || shutter || iso || focalLength;
    }

    // Reads the file again on every call; never fails, leaving out what cannot be read. Blocks
    // on the disk: call it off the main thread.
    static PhotoInfo read(const QString& path);

    static PhotoInfo readPhoto(const QString& path);
    static PhotoInfo readVideo(const QString& path);
    // Kind, size and modification date; everything empty when the file cannot be asked.
    static PhotoInfo fileInfo(const QString& path);
};

// The display texts, written without a locale.
namespace PhotoInfoText {

// "W × H", with " · 12.2 MP" appended when megapixels is set and the picture has one or more.
std::optional<QString> pixelSize(double width, double height, bool megapixels);
std::optional<QString> aperture(double fNumber);
std::optional<QString> shutter(double seconds);
std::optional<QString> focalLength(double millimetres);
std::optional<QString> frameRate(float framesPerSecond);
// The model, with the make in front unless the model already names it.
std::optional<QString> camera(const std::optional<QString>& make,
                              const std::optional<QString>& model);
// The codec's name for a track's four-character code, given most significant byte first.
std::optional<QString> codec(uint32_t fourCharCode);

} // namespace PhotoInfoText
