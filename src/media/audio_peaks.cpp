/*
 * Decodes a file's sound and reduces it to a list of peaks scaled against the loudest. Packets go
 * to the decoder, its frames to the resampler, and the resampled 16-bit samples to the buckets. At
 * the end the decoder is emptied first and the resampler after it, so that sound held back in
 * either still counts. Cancelling gives no result, not a partial one.
 */
#include "media/audio_peaks.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/sound_resampler.h"
#include "media/sound_stream.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace audio_peaks {

namespace {

using av::Codec;

// The file's length in seconds, when it is known and positive.
std::optional<double> durationOf(const AVFormatContext* format) {
    if (format->duration == AV_NOPTS_VALUE)
        return std::nullopt;
    // The container counts in units of 1/AV_TIME_BASE second: 12,500,000 becomes 12.5.
    const double seconds = double(format->duration) / AV_TIME_BASE;
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::nullopt;
    return seconds;
}

Codec openDecoder(const AVStream* stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return nullptr;
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}

} // namespace

// The running peak and count carry over between calls, so a bucket can fill across several blocks
// of samples. A last bucket that never fills adds no peak.
void Buckets::add(const int16_t* samples, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        // −32768 has no positive twin in 16 bits.
        const int magnitude = std::min(std::abs(int(samples[i])), 32767);
        m_peak = std::max(m_peak, magnitude);
        if (++m_count == bucketSamples) {
            m_peaks.append(float(m_peak) / 32767.0f);
            m_peak = 0;
            m_count = 0;
        }
    }
}

std::optional<QList<float>> Buckets::normalised() const {
    if (m_peaks.isEmpty())
        return std::nullopt;
    // The floor keeps very quiet sound from being stretched to full height. When the loudest peak
    // is 0.5 and above the floor, a peak of 0.25 becomes 0.5.
    const float loudest = std::max(*std::max_element(m_peaks.begin(), m_peaks.end()), quietest);
    QList<float> peaks = m_peaks;
    for (float& peak : peaks)
        peak = std::min(peak / loudest, 1.0f);
    return peaks;
}

std::optional<AudioPeaks> read(const QString& path, const std::function<bool()>& cancelled) {
    const Result<MediaFile> file = MediaFile::open(path);
    if (!file)
        return std::nullopt;
    AVFormatContext* format = file->format();
    const int index = av::soundStream(format);
    const std::optional<double> duration = durationOf(format);
    if (index < 0 || !duration)
        return std::nullopt;
    // A video's pictures are never read off the disk's demuxed packets into a decoder.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const Codec codec = openDecoder(format->streams[index]);
    if (!codec)
        return std::nullopt;
    Buckets buckets(qsizetype(*duration * perSecond) + 1);
    SoundResampler resampler(1, AV_SAMPLE_FMT_S16, sampleRate);
    const SoundResampler::Take take = [&](const uint8_t* samples, int count) {
        buckets.add(reinterpret_cast<const int16_t*>(samples), count);
    };
    const av::Packet packet(av_packet_alloc());
    const av::Frame frame(av_frame_alloc());
    // One packet can yield several frames, so this receives until the decoder has no more to give.
    // False means that the resampler failed, not that the frames ran out.
    const auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            const bool taken = resampler.convert(*frame, take);
            av_frame_unref(frame.get());
            if (!taken)
                return false;
        }
        return true;
    };
    // A read error ends the loop just as the end of the file does, and the peaks gathered so far
    // are used.
    while (av_read_frame(format, packet.get()) >= 0) {
        if (cancelled && cancelled())
            return std::nullopt;
        // Noted before the unref below, which resets the packet's fields.
        const bool ours = packet->stream_index == index;
        // A packet the decoder refuses is passed over, as a damaged stretch of sound would be.
        if (ours)
            avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
        if (ours && !drain())
            break;
    }
    // A null packet tells the decoder that no more input comes, so it releases the frames it still
    // holds.
    avcodec_send_packet(codec.get(), nullptr);
    if (drain())
        resampler.flush(take);
    std::optional<QList<float>> peaks = buckets.normalised();
    if (!peaks)
        return std::nullopt;
    return AudioPeaks{std::move(*peaks), *duration};
}

} // namespace audio_peaks
