/*
 * Serves ten-second stretches of files' sound from a cache shared between threads. A call to
 * stretch finds the samples in m_kept, waits through m_decoding for another thread's decode of the
 * same stretch, or decodes it itself with a StretchDecoder, outside the lock. That decoder seeks
 * to a little before the stretch and passes frames through a SoundResampler, whose output is
 * copied into a buffer of silence. The mutex guards both tables, the order of use, the byte total
 * and the count, so keep and forget must run with it held.
 */
#include "media/sound_stretches.h"

#include "media/av_handles.h"
#include "media/media_file.h"
#include "media/packet_times.h"
#include "media/sound_resampler.h"
#include "media/sound_stream.h"
#include "platform/allocator.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// How much sound before a stretch is decoded too, so that the decoder and the resampler have
// settled by its start.
constexpr double settling = 0.2;

Error failure(const QString& file) {
    return Error::media(QStringLiteral("The sound of “%1” couldn’t be read.").arg(file));
}

// Decodes one stretch of a file's sound: the resampled sound goes on from where the first frame's
// time puts it, and what falls within the stretch is kept.
class StretchDecoder {
public:
    // The buffer starts as 960,000 zeros, left and right for 480,000 frames, so whatever no sound
    // is copied over stays silence.
    StretchDecoder(const QString& path, int64_t index)
        : m_path(path), m_index(index),
          m_samples(std::make_shared<std::vector<float>>(2 * SoundStretches::stretchFrames)) {}

    Result<SoundStretches::Samples> run() {
        Result<MediaFile> file = MediaFile::open(m_path);
        if (!file)
            return file.error();
        AVFormatContext* format = file->format();
        const int index = av::soundStream(format);
        if (index < 0)
            return SoundStretches::Samples(m_samples);
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        m_stream = format->streams[index];
        if (!openDecoder())
            return failure(m_path);
        const double from = start() - settling;
        if (from > 0)
            av_seek_frame(format, index, av::ticks(from, m_stream->time_base),
                          AVSEEK_FLAG_BACKWARD);
        const av::Packet packet(av_packet_alloc());
        while (!isFull() && av_read_frame(format, packet.get()) >= 0) {
            // A packet the decoder refuses is passed over, as a damaged stretch of sound would be.
            if (packet->stream_index == index)
                avcodec_send_packet(m_decoder.get(), packet.get());
            av_packet_unref(packet.get());
            // Frames that are ready are taken before the next packet is sent, as a decoder with
            // output waiting may refuse more input.
            if (!drain())
                return failure(m_path);
        }
        avcodec_send_packet(m_decoder.get(), nullptr);
        // Once the stretch is full, drain takes no more frames and keep drops what the flush
        // brings. Where no frame was ever placed there is no conversion to flush, so keep never
        // runs with m_at unset.
        if (!drain() || !m_resampler.flush(m_take))
            return failure(m_path);
        return SoundStretches::Samples(m_samples);
    }

private:
    double start() const {
        return double(m_index * SoundStretches::stretchFrames) / SoundStretches::sampleRate;
    }

    // False until a first frame is placed. A first frame that already lies past the stretch's end
    // makes it full at once, and the stretch stays silent.
    bool isFull() const { return m_at && *m_at >= SoundStretches::stretchFrames; }

    bool openDecoder() {
        const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
        if (!codec)
            return false;
        m_decoder.reset(avcodec_alloc_context3(codec));
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), m_stream->codecpar) < 0)
            return false;
        // Lets the decoder correct a frame's time when it drops priming samples from its start.
        m_decoder->pkt_timebase = m_stream->time_base;
        m_decoder->thread_count = 1;
        return avcodec_open2(m_decoder.get(), codec, nullptr) >= 0;
    }

    bool drain() {
        const av::Frame frame(av_frame_alloc());
        while (!isFull() && avcodec_receive_frame(m_decoder.get(), frame.get()) == 0) {
            const bool taken = place(frame.get());
            av_frame_unref(frame.get());
            if (!taken)
                return false;
        }
        return true;
    }

    // The first frame sets where the sound goes on the stretch; the rest follows on from it.
    bool place(const AVFrame* frame) {
        if (!m_at) {
            const int64_t pts = frame->best_effort_timestamp;
            const double at = pts == AV_NOPTS_VALUE ? 0 : double(pts) * av_q2d(m_stream->time_base);
            // For index 3 the stretch starts at frame 1,440,000; a first frame at 29.8 s is frame
            // 1,430,400, so m_at becomes -9600 and the first 9600 samples per channel fall before
            // the stretch.
            m_at = std::llround(at * SoundStretches::sampleRate) -
                   m_index * SoundStretches::stretchFrames;
        }
        return m_resampler.convert(*frame, m_take);
    }

    // Keeps what of the resampled sound falls within the stretch.
    void keep(const float* samples, int64_t count) {
        // With m_at at -384 and 1024 frames given, frames 384 to 1023 go to the stretch's start
        // and m_at moves on to 640. When all of them lie outside, last is not above first and m_at
        // still advances.
        const int64_t first = std::max<int64_t>(0, -*m_at);
        const int64_t last = std::min<int64_t>(count, SoundStretches::stretchFrames - *m_at);
        if (last > first)
            std::copy(samples + 2 * first, samples + 2 * last,
                      m_samples->begin() + 2 * (*m_at + first));
        *m_at += count;
    }

    const QString m_path;
    const int64_t m_index;
    std::shared_ptr<std::vector<float>> m_samples;
    AVStream* m_stream = nullptr;
    av::Codec m_decoder;
    SoundResampler m_resampler{2, AV_SAMPLE_FMT_FLT, SoundStretches::sampleRate};
    const SoundResampler::Take m_take = [this](const uint8_t* samples, int count) {
        keep(reinterpret_cast<const float*>(samples), count);
    };
    // Where the resampler's next sample goes, in frames from the stretch's start.
    std::optional<int64_t> m_at;
};

// Size and time are read from disk at each call. Stretches of a replaced file stay under their old
// keys until the byte limit pushes them out or keepOnly is called without the file.
QString keyOf(const QString& file, int64_t index) {
    const QFileInfo info(file);
    return QStringLiteral("%1\n%2\n%3\n%4")
        .arg(file)
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(index);
}

} // namespace

SoundStretches::SoundStretches(int64_t byteLimit) : m_byteLimit(byteLimit) {}

Result<SoundStretches::Samples> SoundStretches::stretch(const QString& file, int64_t index) {
    const QString key = keyOf(file, index);
    std::promise<Result<Samples>> promise;
    {
        std::unique_lock lock(m_mutex);
        if (auto kept = m_kept.find(key); kept != m_kept.end()) {
            // Splicing moves the list node itself, so the iterator held in the entry stays valid.
            m_uses.splice(m_uses.begin(), m_uses, kept->use);
            return kept->samples;
        }
        if (auto decoding = m_decoding.find(key); decoding != m_decoding.end()) {
            std::shared_future<Result<Samples>> waited = *decoding;
            // Released before waiting, since the decoding thread needs the mutex to finish.
            lock.unlock();
            return waited.get();
        }
        // Entered under the same lock as the two lookups, so a second caller can't start the same
        // decode.
        m_decoding.insert(key, promise.get_future().share());
        ++m_decodes;
    }
    Result<Samples> decoded = StretchDecoder(file, index).run();
    std::lock_guard lock(m_mutex);
    // The stretch enters m_kept and leaves m_decoding under one lock, so no caller finds it in
    // neither. An error isn't kept: those waiting receive it, and a later call decodes again.
    if (decoded)
        keep(key, file, *decoded);
    m_decoding.remove(key);
    promise.set_value(decoded);
    return decoded;
}

void SoundStretches::keep(const QString& key, const QString& file, const Samples& samples) {
    m_uses.push_front(key);
    m_kept.insert(key, Kept{file, samples, m_uses.begin()});
    m_bytes += int64_t(samples->size() * sizeof(float));
    const bool over = m_bytes > m_byteLimit;
    // A stretch is 3,840,000 bytes, so the default limit of 335,544,320 holds 87 and the 88th
    // pushes out the least recently used. The newest stays even where it alone passes the limit.
    while (m_bytes > m_byteLimit && m_uses.size() > 1)
        forget(m_uses.back());
    if (over)
        trimHeapsSoon();
}

void SoundStretches::forget(const QString& key) {
    const Kept kept = m_kept.take(key);
    // The key may be a reference to this very list node, so it must not be read after the erase.
    m_uses.erase(kept.use);
    m_bytes -= int64_t(kept.samples->size() * sizeof(float));
}

void SoundStretches::keepOnly(const QSet<QString>& files) {
    std::lock_guard lock(m_mutex);
    // Gathered first, as forget takes entries out of the table being walked.
    QStringList gone;
    for (auto kept = m_kept.cbegin(); kept != m_kept.cend(); ++kept) {
        if (!files.contains(kept->file))
            gone.append(kept.key());
    }
    for (const QString& key : gone)
        forget(key);
    if (!gone.isEmpty())
        trimHeapsSoon();
}

int SoundStretches::decodes() const {
    std::lock_guard lock(m_mutex);
    return m_decodes;
}
