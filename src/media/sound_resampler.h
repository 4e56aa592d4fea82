#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

struct AVFrame;
struct SwrContext;

// Decoded sound to one interleaved format, frame by frame. Each frame is taken in its own layout,
// sample format and rate: a file may change them partway (two MP3s joined end to end), so a frame
// that differs from the one before starts a new conversion, once the old one has given up what it
// held back.
class SoundResampler {
public:
    // Called with the converted samples: `frames` of all channels, interleaved.
    using Take = std::function<void(const uint8_t* samples, int frames)>;

    // To that many channels in their usual layout, in a packed sample format, at the rate.
    SoundResampler(int channels, AVSampleFormat format, int rate);
    SoundResampler(const SoundResampler&) = delete;
    SoundResampler& operator=(const SoundResampler&) = delete;
    ~SoundResampler();

    // Converts the frame into `take`; false when FFmpeg can't, after which nothing more is given.
    bool convert(const AVFrame& frame, const Take& take);
    // Gives what the conversion still holds back, at the end of the sound.
    bool flush(const Take& take);

private:
    struct ResamplerFree {
        void operator()(SwrContext* resampler) const;
    };

    bool follow(const AVFrame& frame, const Take& take);
    bool run(const uint8_t** input, int count, const Take& take);

    AVChannelLayout m_outLayout{};
    const AVSampleFormat m_outFormat;
    const int m_outRate;
    int m_frameBytes = 0;
    std::unique_ptr<SwrContext, ResamplerFree> m_resampler;
    // What the running conversion takes in.
    AVChannelLayout m_inLayout{};
    int m_inFormat = -1;
    int m_inRate = 0;
    bool m_failed = false;
    std::vector<uint8_t> m_out;
};
