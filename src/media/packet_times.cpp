#include "media/packet_times.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/intreadwrite.h>
}

namespace av {

double seconds(int64_t ticks, AVRational base) {
    return double(ticks) * av_q2d(base);
}

int64_t ticks(double seconds, AVRational base) {
    return std::llround(seconds / av_q2d(base));
}

std::pair<double, double> trimmedSeconds(const AVPacket& packet, const AVStream& stream) {
    size_t size = 0;
    const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    const int rate = stream.codecpar->sample_rate;
    if (!skip || size < 8 || rate <= 0)
        return {0, 0};
    return {double(AV_RL32(skip)) / rate, double(AV_RL32(skip + 4)) / rate};
}

std::optional<double> frameLength(AVFormatContext* format, AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (codec->frame_size > 0 && codec->sample_rate > 0)
            return double(codec->frame_size) / codec->sample_rate;
        return std::nullopt;
    }
    const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        return 1 / av_q2d(rate);
    return std::nullopt;
}

} // namespace av
