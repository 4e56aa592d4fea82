/*
 * Turns decoded frames into interleaved samples of one output format through a libswresample
 * context. For each frame convert has follow keep or replace the context, then run pushes the
 * frame through it and hands the result to the callback; flush calls run without input to bring
 * out the tail. A failure sets m_failed, after which later calls return false without converting.
 */
#include "media/sound_resampler.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

void SoundResampler::ResamplerFree::operator()(SwrContext* resampler) const {
    swr_free(&resampler);
}

SoundResampler::SoundResampler(int channels, AVSampleFormat format, int rate)
    : m_outFormat(format), m_outRate(rate) {
    av_channel_layout_default(&m_outLayout, channels);
    m_frameBytes = channels * av_get_bytes_per_sample(format);
    // An unknown sample format has a size of 0, so such an object fails from its first call.
    m_failed = m_frameBytes <= 0;
}

SoundResampler::~SoundResampler() {
    av_channel_layout_uninit(&m_outLayout);
    av_channel_layout_uninit(&m_inLayout);
}

bool SoundResampler::convert(const AVFrame& frame, const Take& take) {
    m_failed = m_failed || !follow(frame, take) ||
               !run(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples, take);
    return !m_failed;
}

bool SoundResampler::flush(const Take& take) {
    m_failed = m_failed || (m_resampler && !run(nullptr, 0, take));
    return !m_failed;
}

// Keeps the running conversion when it takes the frame as it is; else ends it and starts one that
// does.
bool SoundResampler::follow(const AVFrame& frame, const Take& take) {
    if (m_resampler && frame.format == m_inFormat && frame.sample_rate == m_inRate &&
        av_channel_layout_compare(&frame.ch_layout, &m_inLayout) == 0)
        return true;
    if (m_resampler && !run(nullptr, 0, take))
        return false;
    m_resampler.reset();
    av_channel_layout_uninit(&m_inLayout);
    // Kept as the frame has it, names or none: the next frame is compared with this, not with the
    // usual layout made below.
    if (av_channel_layout_copy(&m_inLayout, &frame.ch_layout) < 0)
        return false;
    m_inFormat = frame.format;
    m_inRate = frame.sample_rate;
    // Channels without names are taken as the usual layout of that many.
    AVChannelLayout in;
    if (av_channel_layout_copy(&in, &frame.ch_layout) < 0)
        return false;
    if (in.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, in.nb_channels);
    SwrContext* made = nullptr;
    const int set =
        swr_alloc_set_opts2(&made, &m_outLayout, m_outFormat, m_outRate, &in,
                            AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    m_resampler.reset(made);
    return set >= 0 && swr_init(made) >= 0;
}

bool SoundResampler::run(const uint8_t** input, int count, const Take& take) {
    const int room = swr_get_out_samples(m_resampler.get(), count);
    if (room < 0)
        return false;
    // The room is an upper bound that includes what the context holds back: 1200 frames of stereo
    // float at 8 bytes each take 9600 bytes. At least one frame is allocated, so the target
    // pointer is never null.
    m_out.resize(size_t(std::max(room, 1)) * size_t(m_frameBytes));
    uint8_t* target = m_out.data();
    const int made = swr_convert(m_resampler.get(), &target, room, input, count);
    if (made < 0)
        return false;
    if (made > 0)
        take(m_out.data(), made);
    return true;
}
