#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <vector>

namespace av {

// While it lives, the file gives only the one stream's packets: where the demuxer can skip them,
// as MP4's does, the others' data is not even read. What each stream was set to discard comes
// back after.
class OnlyStream {
public:
    OnlyStream(AVFormatContext* format, int index) : m_format(format) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            m_discard.push_back(format->streams[i]->discard);
            if (int(i) != index)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    ~OnlyStream() {
        for (unsigned i = 0; i < m_format->nb_streams && i < m_discard.size(); ++i)
            m_format->streams[i]->discard = m_discard[i];
    }
    OnlyStream(const OnlyStream&) = delete;
    OnlyStream& operator=(const OnlyStream&) = delete;

private:
    AVFormatContext* m_format;
    std::vector<AVDiscard> m_discard;
};

} // namespace av
