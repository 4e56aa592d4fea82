#include "video/composition_probe.h"

#include "media/media_file.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace composition {

MediaFacts factsOf(const MediaFile& file) {
    MediaFacts facts;
    AVFormatContext* format = file.format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* codec = stream->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO)
            facts.hasAudio = true;
        if (codec->codec_type != AVMEDIA_TYPE_VIDEO || facts.hasVideo ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        facts.hasVideo = true;
        const AVRational aspect = codec->sample_aspect_ratio;
        const double widen = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1;
        facts.size = QSizeF(codec->width * widen, codec->height);
        facts.rotation = file.rotation(int(i));
    }
    return facts;
}

Result<CompositionPlan> probe(const QString& video, const EditState& edit) {
    QHash<QString, MediaFacts> facts;
    for (const QString& file : CompositionPlan::files(video, edit)) {
        Result<MediaFile> opened = MediaFile::open(file);
        if (!opened)
            return opened.error();
        facts.insert(file, factsOf(*opened));
    }
    return CompositionPlan::of(video, edit, facts);
}

} // namespace composition
