/*
 * Fills in a video's facts from its container and stream headers, without decoding a picture here.
 * Duration and creation date belong to the whole file and are read first; size, frame rate and
 * codec come from the one track that av::pictureStream() picks. The helpers return an empty
 * optional for values FFmpeg leaves unset, and the shared text functions do the wording.
 */
#include "media/media_file.h"
#include "media/photo_info.h"
#include "media/picture_stream.h"

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace {

std::optional<double> durationOf(const AVFormatContext* format) {
    // An unknown duration is a marker value, not zero, and has to be caught before the division.
    if (format->duration == AV_NOPTS_VALUE || format->duration < 0)
        return std::nullopt;
    // FFmpeg counts the duration in microseconds: 12,500,000 gives 12.5 seconds.
    const double seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    return std::isfinite(seconds) ? std::optional(seconds) : std::nullopt;
}

std::optional<QDateTime> creationDate(const AVFormatContext* format) {
    const AVDictionaryEntry* entry = av_dict_get(format->metadata, "creation_time", nullptr, 0);
    if (!entry)
        return std::nullopt;
    // The tag is ISO 8601 text, often in UTC; the conversion shows it in the viewer's own time
    // zone.
    const QDateTime date =
        QDateTime::fromString(QString::fromUtf8(entry->value), Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date.toLocalTime()) : std::nullopt;
}

// The stored size turned by the track's display matrix, each side taken as its absolute value.
std::optional<QString> uprightSize(const AVStream* stream) {
    // Doubles, because the matrix may scale by fractions.
    double width = stream->codecpar->width;
    double height = stream->codecpar->height;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    size_t matrixSize = 0;
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize));
    // Nine values are needed for the 3 × 3 matrix; shorter side data is ignored and the stored
    // size stands.
    if (matrix && matrixSize >= 9 * sizeof(int32_t)) {
        // The first two columns hold a 16.16 fixed-point rotation and scale.
        const auto at = [matrix](int i) { return matrix[i] / 65536.0; };
        // For a quarter turn the entries 0, 1, 3 and 4 are 0, 1, -1 and 0: 1920 × 1080 gives -1080
        // and 1920, shown as 1080 × 1920. The matrix's shift is left out, since it moves the
        // picture without resizing it.
        const double turnedWidth = width * at(0) + height * at(3);
        const double turnedHeight = width * at(1) + height * at(4);
        width = std::trunc(std::fabs(turnedWidth));
        height = std::trunc(std::fabs(turnedHeight));
    }
    return PhotoInfoText::pixelSize(width, height, false);
}

std::optional<QString> frameRateOf(const AVStream* stream) {
    AVRational rate = stream->avg_frame_rate;
    // The average is 0/0 or 0/1 where FFmpeg doesn't know it; its base rate then stands in.
    // Testing both parts also keeps a zero denominator out of av_q2d().
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return std::nullopt;
    return PhotoInfoText::frameRate(static_cast<float>(av_q2d(rate)));
}

std::optional<QString> codecOf(const AVStream* stream) {
    const uint32_t tag = stream->codecpar->codec_tag;
    // Zero means the container gave no code.
    if (tag == 0)
        return std::nullopt;
    // FFmpeg keeps the code's first character in the lowest byte.
    const uint32_t code =
        ((tag & 0xff) << 24) | ((tag & 0xff00) << 8) | ((tag >> 8) & 0xff00) | (tag >> 24);
    // The bytes are reversed by now: avc1, kept as 0x31637661, has become 0x61766331, the order in
    // which codec() lists its cases.
    return PhotoInfoText::codec(code);
}

} // namespace

PhotoInfo PhotoInfo::readVideo(const QString& path) {
    PhotoInfo info = fileInfo(path);
    if (!info.modified)
        return info;
    const Result<MediaFile> media = MediaFile::open(path);
    // A file FFmpeg can't open still shows its kind, size and modification date.
    if (!media)
        return info;
    // The context belongs to media, so it and the track below are valid only until this function
    // returns; the fields hold values of their own.
    AVFormatContext* format = media->format();
    info.duration = durationOf(format);
    info.captured = creationDate(format);
    const int picture = av::pictureStream(format);
    // Without a moving picture, as in a sound file with a cover, duration and date remain.
    if (picture < 0)
        return info;
    const AVStream* track = format->streams[picture];
    info.pixelSize = uprightSize(track);
    info.frameRate = frameRateOf(track);
    info.codec = codecOf(track);
    return info;
}
