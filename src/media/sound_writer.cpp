/*
 * Writes stereo sound a slice at a time: fill makes the float samples, sixteenBit turns them into
 * the packet's bytes and the muxer writes them. write has writeFile do this at a temporary path in
 * the target's folder, then moves the result into place. Output closes the file as writeFile
 * returns, so it is closed before the move.
 */
#include "media/sound_writer.h"

#include "media/write_error.h"
#include "platform/file_ops.h"
#include "platform/temporaries.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace sound_writer {
namespace {

// Samples are made and go out in packets of this many frames.
constexpr int64_t packetFrames = 16384;

// Cleans up on each way out of writeFile. The file is closed first, while the context still holds
// its handle.
struct Output {
    AVFormatContext* format = nullptr;
    ~Output() {
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// Rounded to the nearest step; written so that the compiler makes it a vector loop.
void sixteenBit(std::span<const float> samples, int16_t* into) {
    for (size_t i = 0; i < samples.size(); ++i) {
        // The cast below cuts towards zero, so a half is added away from it: 0.5 scales to 16383.5
        // and becomes 16384, and -0.5 becomes -16384. Full scale gives 32767 or -32767.
        const float scaled = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        into[i] = int16_t(scaled + (scaled < 0 ? -0.5f : 0.5f));
    }
}

// Into path; its errors name the file it becomes.
Status writeFile(const QString& path, const QString& becomes, int64_t frames, int sampleRate,
                 const Fill& fill) {
    const QByteArray name = QFile::encodeName(path);
    Output output;
    if (avformat_alloc_output_context2(&output.format, nullptr, "caf", name.constData()) < 0)
        return Error::media(QStringLiteral("No container for “%1”.").arg(becomes));
    AVStream* stream = avformat_new_stream(output.format, nullptr);
    if (!stream)
        return Error::media(QStringLiteral("Out of memory."));
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_PCM_S16LE;
    parameters->sample_rate = sampleRate;
    av_channel_layout_default(&parameters->ch_layout, 2);
    parameters->bits_per_coded_sample = 16;
    parameters->block_align = 4;
    // One tick is one frame, so a packet's time is the number of its first frame.
    stream->time_base = {1, sampleRate};
    if (const int opened = avio_open(&output.format->pb, name.constData(), AVIO_FLAG_WRITE);
        opened < 0)
        return writeError(opened, becomes);
    if (const int header = avformat_write_header(output.format, nullptr); header < 0)
        return writeError(header, becomes);
    std::vector<float> stereo(2 * packetFrames);
    AVPacket* packet = av_packet_alloc();
    int result = packet ? 0 : AVERROR(ENOMEM);
    // 40,000 frames go out as packets at 0, 16384 and 32768, the last with 7232 frames. With no
    // frames the file gets just its header and trailer.
    for (int64_t first = 0; result >= 0 && first < frames; first += packetFrames) {
        const int64_t count = std::min(packetFrames, frames - first);
        result = av_new_packet(packet, int(count * 4));
        if (result < 0)
            break;
        const std::span<float> made(stereo.data(), size_t(2 * count));
        // The buffer still holds the slice before, so fill must write each value, silence
        // included.
        fill(first, made);
        sixteenBit(made, reinterpret_cast<int16_t*>(packet->data));
        packet->pts = packet->dts = first;
        packet->duration = count;
        packet->stream_index = stream->index;
        result = av_write_frame(output.format, packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (result >= 0)
        result = av_write_trailer(output.format);
    if (result < 0)
        return writeError(result, becomes);
    return success();
}

} // namespace

Status write(const QString& target, int64_t frames, int sampleRate, const Fill& fill,
             const QString& temporaryPrefix) {
    // No extension, so that a crash's leftover keeps the form the sweep recognises.
    const QString temporary = QFileInfo(target).path() + '/' + Temporaries::name(temporaryPrefix);
    const Status written = writeFile(temporary, target, frames, sampleRate, fill);
    const Status placed = written ? fileops::moveNoReplace(temporary, target) : written;
    QFile::remove(temporary);
    if (!written)
        return written;
    // A file at the target decides, whatever error the move gave; without one the move's error is
    // returned.
    if (!placed && !QFileInfo(target).isFile())
        return placed;
    return success();
}

} // namespace sound_writer
