/*
 * Finds the highest absolute sample value across all channels of a decoded frame, scaled so that
 * integer formats reach at most 1. One loop serves planar and packed layouts by varying the number
 * of planes and the step between samples.
 */
#include "media/sample_peak.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace av {

std::optional<double> samplePeak(const AVFrame& frame) {
    return samplePeak(frame, 0, frame.nb_samples);
}

std::optional<double> samplePeak(const AVFrame& frame, int from, int to) {
    const auto format = AVSampleFormat(frame.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame.ch_layout.nb_channels;
    // Planar sound has a plane for each channel; packed sound interleaves them in one.
    const int planes = planar ? channels : 1;
    const int step = planar ? 1 : channels;
    double peak = 0;
    for (int plane = 0; plane < planes; ++plane) {
        const uint8_t* data = frame.extended_data[plane];
        // The range is clamped to the frame. For packed stereo, 10 to 20 covers the values 20 to
        // 39. An empty range gives 0 without looking at the format.
        for (int i = std::max(0, from) * step; i < std::min(to, frame.nb_samples) * step; ++i) {
            double level = 0;
            // Folds each planar format into its packed twin, so one case covers both.
            switch (av_get_packed_sample_fmt(format)) {
            case AV_SAMPLE_FMT_U8:
                // Unsigned bytes have their silence at 128.
                level = (data[i] - 128) / 128.0;
                break;
            case AV_SAMPLE_FMT_S16:
                level = reinterpret_cast<const int16_t*>(data)[i] / 32768.0;
                break;
            case AV_SAMPLE_FMT_S32:
                level = reinterpret_cast<const int32_t*>(data)[i] / 2147483648.0;
                break;
            case AV_SAMPLE_FMT_FLT:
                // Float samples are already at full scale 1 and may exceed it; they are not
                // clipped.
                level = reinterpret_cast<const float*>(data)[i];
                break;
            case AV_SAMPLE_FMT_DBL:
                level = reinterpret_cast<const double*>(data)[i];
                break;
            default:
                return std::nullopt;
            }
            // A NaN sample fails the comparison inside max and leaves the peak as it was.
            peak = std::max(peak, std::abs(level));
        }
    }
    return peak;
}

} // namespace av
