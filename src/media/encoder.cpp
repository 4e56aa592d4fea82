#include "media/encoder.h"

#include "media/av_handles.h"
#include "media/av_library.h"
#include "media/decoded_as_written.h"
#include "media/keyframe_times.h"
#include "media/media_file.h"
#include "media/packet_times.h"
#include "media/picture_stream.h"
#include "media/sound_stream.h"
#include "media/write_error.h"
#include "platform/allocator.h"
#include "platform/file_ops.h"
#include "platform/temporaries.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

namespace encoder {

struct Started::State {
    QSize size;
    VideoOutput output;
    bool globalHeader = false;
    std::future<av::Codec> opening;
};

namespace {

// Frames this far past an input's stretch still go in, so that the graph's own trim decides.
constexpr double readPast = 0.1;
// Sound is decoded from this far before an input's stretch, and the graph's trim drops it: a
// decoder started where the stretch starts gives silence over its first frames (AAC overlaps
// each frame with the one before).
constexpr double soundPreroll = 0.1;
// Sound whose next frame starts this much after where the frame before it stops has a hole, which
// silence fills: a player plays samples one after another, so all that follows would come early.
// Less is a container's rounding of its times.
constexpr double soundHole = 0.005;

struct GraphFree {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct ResamplerFree {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using av::Codec;
using av::Frame;
using av::Packet;

// A picture's decoder's threads: enough to keep x264 fed. Each holds pictures of its own, and a 4K
// picture's memory, new to the process, costs more than one more thread gains.
constexpr int pictureThreads = 8;

// x264 opened for pictures of the size; none where it refuses.
Codec openedX264(QSize size, const VideoOutput& output, bool globalHeader) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    Codec made(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!made)
        return made;
    AVCodecContext* encoder = made.get();
    encoder->width = size.width();
    encoder->height = size.height();
    encoder->sample_aspect_ratio = {1, 1};
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {output.rateDivisor, output.framesPerSecond};
    encoder->framerate = {output.framesPerSecond, output.rateDivisor};
    if (globalHeader)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder->priv_data, "preset", "veryfast", 0);
    av_opt_set_int(encoder->priv_data, "crf", output.quality, 0);
    if (avcodec_open2(encoder, codec, nullptr) < 0)
        made.reset();
    return made;
}

Error failure(const QString& what) {
    return Error::media(QStringLiteral("The media couldn’t be encoded: %1.").arg(what));
}

// One input: its file, decoder and the buffer source it feeds.
struct Source {
    std::optional<MediaFile> file;
    int stream = -1;
    Codec decoder;
    AVFilterContext* buffer = nullptr;
    double end = 0;
    bool finished = false;
    // Where the last frame given to the graph stops showing, in the stream's time base.
    int64_t shownUntil = AV_NOPTS_VALUE;
    // Turns sound whose layout, format or rate changed partway back into what the buffer was
    // made for: the graph refuses a change.
    std::unique_ptr<SwrContext, ResamplerFree> conform;

    AVStream* avStream() const { return file->format()->streams[stream]; }
};

Result<Source> openSource(const Input& input) {
    Source source;
    Result<MediaFile> opened = MediaFile::open(input.file);
    if (!opened)
        return opened.error();
    source.file = std::move(*opened);
    AVFormatContext* format = source.file->format();
    source.stream =
        input.kind == Input::Kind::audio ? av::soundStream(format) : av::pictureStream(format);
    const AVCodec* codec =
        source.stream < 0
            ? nullptr
            : avcodec_find_decoder(format->streams[source.stream]->codecpar->codec_id);
    if (!codec)
        return failure(QStringLiteral("“%1” has no such stream").arg(input.file));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == source.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = source.avStream();
    source.decoder.reset(avcodec_alloc_context3(codec));
    if (!source.decoder ||
        avcodec_parameters_to_context(source.decoder.get(), stream->codecpar) < 0)
        return failure(QStringLiteral("no decoder"));
    source.decoder->pkt_timebase = stream->time_base;
    source.decoder->thread_count = input.kind == Input::Kind::video
                                       ? std::min(QThread::idealThreadCount(), pictureThreads)
                                       : 1;
    if (avcodec_open2(source.decoder.get(), codec, nullptr) < 0)
        return failure(QStringLiteral("“%1” can’t be decoded").arg(input.file));
    if (input.kind == Input::Kind::video) {
        if (input.from > 0)
            seekToKeyframeShownBy(format, source.stream, input.from);
    } else if (const double from = input.from - soundPreroll; from > 0) {
        av_seek_frame(format, source.stream, av::ticks(from, stream->time_base),
                      AVSEEK_FLAG_BACKWARD);
    }
    source.end = input.length > 0 ? input.from + input.length + readPast : 0;
    return source;
}

QByteArray bufferArguments(const Source& source) {
    const AVCodecContext* decoder = source.decoder.get();
    const AVRational base = source.avStream()->time_base;
    if (decoder->codec_type == AVMEDIA_TYPE_AUDIO) {
        char layout[128] = {};
        if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            snprintf(layout, sizeof layout, "%dc", decoder->ch_layout.nb_channels);
        else
            av_channel_layout_describe(&decoder->ch_layout, layout, sizeof layout);
        return QStringLiteral("time_base=%1/%2:sample_rate=%3:sample_fmt=%4:channel_layout=%5")
            .arg(base.num)
            .arg(base.den)
            .arg(decoder->sample_rate)
            .arg(av_get_sample_fmt_name(decoder->sample_fmt))
            .arg(layout)
            .toLatin1();
    }
    const AVRational aspect =
        decoder->sample_aspect_ratio.num > 0 ? decoder->sample_aspect_ratio : AVRational{1, 1};
    return QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
        .arg(decoder->width)
        .arg(decoder->height)
        .arg(int(decoder->pix_fmt))
        .arg(base.num)
        .arg(base.den)
        .arg(aspect.num)
        .arg(aspect.den)
        .toLatin1();
}

// A frame's pts plus how long it shows: its samples, or one frame at the stream's rate.
int64_t endOf(const Source& source, const AVFrame* frame) {
    AVStream* stream = source.avStream();
    if (source.decoder->codec_type == AVMEDIA_TYPE_AUDIO)
        return frame->pts +
               av_rescale_q(frame->nb_samples, {1, source.decoder->sample_rate}, stream->time_base);
    const AVRational rate = av_guess_frame_rate(source.file->format(), stream, nullptr);
    const int64_t shown =
        rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), stream->time_base) : 0;
    return frame->pts + shown;
}

// Whether the buffer takes the frame as it is: a picture, or sound as the buffer was made for.
// Channels without names take the buffer's.
bool fitsBuffer(const Source& source, const AVFrame& frame) {
    const AVFilterLink* link = source.buffer->outputs[0];
    if (link->type != AVMEDIA_TYPE_AUDIO)
        return true;
    const bool sameChannels =
        frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC
            ? frame.ch_layout.nb_channels == link->ch_layout.nb_channels
            : av_channel_layout_compare(&frame.ch_layout, &link->ch_layout) == 0;
    return sameChannels && frame.format == link->format && frame.sample_rate == link->sample_rate;
}

// The sound of the frame as the buffer was made for, at the frame's time. A conversion set up for
// an earlier change starts anew.
int conformed(Source& source, const AVFrame& frame, AVFrame* out) {
    const AVFilterLink* link = source.buffer->outputs[0];
    out->format = link->format;
    out->sample_rate = link->sample_rate;
    if (const int copied = av_channel_layout_copy(&out->ch_layout, &link->ch_layout); copied < 0)
        return copied;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!source.conform)
            source.conform.reset(swr_alloc());
        const int made = swr_convert_frame(source.conform.get(), out, &frame);
        if (made != AVERROR_INPUT_CHANGED) {
            out->pts = frame.pts;
            return made;
        }
        source.conform.reset();
    }
    return AVERROR_INPUT_CHANGED;
}

// Gives the frame to the source's buffer as the buffer was made for, which takes its references.
int addConverted(Source& source, AVFrame* frame) {
    if (fitsBuffer(source, *frame))
        return av_buffersrc_add_frame(source.buffer, frame);
    const Frame made(av_frame_alloc());
    const int converted = made ? conformed(source, *frame, made.get()) : AVERROR(ENOMEM);
    if (converted < 0)
        return converted;
    return made->nb_samples > 0 ? av_buffersrc_add_frame(source.buffer, made.get()) : 0;
}

// Silence from where the source's sound stopped to where the frame starts, when that leaves a
// hole: the graph and the encoder go by samples, and would close it up.
int fillHoleBefore(Source& source, const AVFrame& frame) {
    if (source.decoder->codec_type != AVMEDIA_TYPE_AUDIO || source.shownUntil == AV_NOPTS_VALUE ||
        frame.pts == AV_NOPTS_VALUE || frame.sample_rate <= 0)
        return 0;
    const AVRational base = source.avStream()->time_base;
    const int64_t samples =
        av_rescale_q(frame.pts - source.shownUntil, base, {1, frame.sample_rate});
    if (samples < std::llround(soundHole * frame.sample_rate))
        return 0;
    const Frame silence(av_frame_alloc());
    if (!silence || av_channel_layout_copy(&silence->ch_layout, &frame.ch_layout) < 0)
        return AVERROR(ENOMEM);
    silence->format = frame.format;
    silence->sample_rate = frame.sample_rate;
    silence->nb_samples = int(samples);
    silence->pts = source.shownUntil;
    if (const int made = av_frame_get_buffer(silence.get(), 0); made < 0)
        return made;
    av_samples_set_silence(silence->extended_data, 0, silence->nb_samples,
                           frame.ch_layout.nb_channels, AVSampleFormat(frame.format));
    return addConverted(source, silence.get());
}

// Gives the frame to the source's buffer, which takes its references; a hole in the sound before
// it is filled first.
int addFrame(Source& source, AVFrame* frame) {
    if (const int filled = fillHoleBefore(source, *frame); filled < 0)
        return filled;
    return addConverted(source, frame);
}

// One output: the sink the graph ends in, its encoder and its stream in the file.
struct Sink {
    AVFilterContext* buffer = nullptr;
    Codec encoder;
    AVStream* stream = nullptr;
    bool finished = false;
};

class Encoding {
public:
    Encoding(const Job& job, const std::function<bool()>& cancelled, Handed* handed,
             Started* started)
        : m_job(job), m_cancelled(cancelled), m_handed(handed), m_started(started) {}
    ~Encoding() {
        if (m_output && m_output->pb)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
    }

    Status run() {
        if (const QString missing = av::loadFailure(
                {av::Library::util, av::Library::codec, av::Library::format, av::Library::filter});
            !missing.isEmpty())
            return Error::media(missing);
        if (Status made = makeOutput(); !made)
            return made;
        // x264 takes a while to start, a 4K one most: beside the inputs where the size is known.
        std::future<Codec> early = startedFor();
        if (!early.valid() && m_job.video && !m_job.video->size.isEmpty())
            early = std::async(std::launch::async, [this] { return x264(m_job.video->size); });
        if (Status opened = openSources(); !opened)
            return opened;
        if (Status built = buildGraph(); !built)
            return built;
        if (Status opened = openOutput(std::move(early)); !opened)
            return opened;
        if (m_handed && m_job.video)
            m_pictureDecoded = std::make_unique<DecodedAsWritten>(*m_video.stream);
        if (Status pumped = pump(); !pumped)
            return pumped;
        // The last packets are still being decoded, and x264's threads take a while to end: the
        // file is read back meanwhile.
        if (m_pictureDecoded)
            m_handed->pictureEndDecodes =
                lastFrameDecodes(std::move(m_pictureDecoded), leftovers());
        else
            release();
        return success();
    }

private:
    // Opens the inputs side by side, as many at once as there are cores: an edit's pieces each
    // open their file and a decoder, which one after another hold up its first frame.
    Status openSources() {
        const qsizetype atOnce = std::max(QThread::idealThreadCount(), 1);
        const qsizetype count = m_job.inputs.size();
        for (qsizetype first = 0; first < count; first += atOnce) {
            std::vector<std::future<Result<Source>>> opening;
            for (qsizetype i = first; i < std::min(first + atOnce, count); ++i)
                opening.push_back(std::async(std::launch::async, openSource, m_job.inputs[i]));
            for (std::future<Result<Source>>& opened : opening) {
                Result<Source> source = opened.get();
                if (!source)
                    return source.error();
                m_sources.push_back(std::move(*source));
            }
        }
        return success();
    }

    Status buildGraph() {
        m_graph.reset(avfilter_graph_alloc());
        if (!m_graph)
            return failure(QStringLiteral("out of memory"));
        AVFilterInOut* outputs = nullptr;
        for (size_t i = 0; i < m_sources.size(); ++i) {
            Source& source = m_sources[i];
            const bool audio = source.decoder->codec_type == AVMEDIA_TYPE_AUDIO;
            const QByteArray name = "in" + QByteArray::number(qulonglong(i));
            if (avfilter_graph_create_filter(&source.buffer,
                                             avfilter_get_by_name(audio ? "abuffer" : "buffer"),
                                             name.constData(), bufferArguments(source).constData(),
                                             nullptr, m_graph.get()) < 0)
                return failure(QStringLiteral("a source doesn’t fit the graph"));
            outputs = link(outputs, name, source.buffer);
        }
        QString text = m_job.graph;
        AVFilterInOut* inputs = nullptr;
        if (m_job.audio) {
            const char* format = m_job.audio->codec == AudioOutput::Codec::aac ? "fltp" : "s16";
            text += QStringLiteral(";[aout]aformat=sample_fmts=%1:sample_rates=%2:"
                                   "channel_layouts=stereo[aend]")
                        .arg(format)
                        .arg(m_job.audio->sampleRate);
            if (avfilter_graph_create_filter(&m_audio.buffer, avfilter_get_by_name("abuffersink"),
                                             "aend", nullptr, nullptr, m_graph.get()) < 0)
                return failure(QStringLiteral("no sound output"));
            inputs = link(inputs, "aend", m_audio.buffer);
        }
        if (m_job.video) {
            text += QStringLiteral(";[vout]format=yuv420p[vend]");
            if (avfilter_graph_create_filter(&m_video.buffer, avfilter_get_by_name("buffersink"),
                                             "vend", nullptr, nullptr, m_graph.get()) < 0)
                return failure(QStringLiteral("no picture output"));
            inputs = link(inputs, "vend", m_video.buffer);
        }
        const int parsed = avfilter_graph_parse_ptr(m_graph.get(), text.toUtf8().constData(),
                                                    &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (parsed < 0 || avfilter_graph_config(m_graph.get(), nullptr) < 0)
            return failure(QStringLiteral("the filter graph is wrong"));
        return success();
    }

    static AVFilterInOut* link(AVFilterInOut* list, const QByteArray& name,
                               AVFilterContext* filter) {
        AVFilterInOut* made = avfilter_inout_alloc();
        made->name = av_strdup(name.constData());
        made->filter_ctx = filter;
        made->pad_idx = 0;
        made->next = list;
        return made;
    }

    // x264 as started for the job, where it was for this output; none otherwise.
    std::future<Codec> startedFor() {
        const std::unique_ptr<Started::State> state = m_started ? m_started->take() : nullptr;
        const bool globalHeader = m_output->oformat->flags & AVFMT_GLOBALHEADER;
        if (!state || !m_job.video || state->size != m_job.video->size ||
            state->globalHeader != globalHeader ||
            state->output.framesPerSecond != m_job.video->framesPerSecond ||
            state->output.rateDivisor != m_job.video->rateDivisor ||
            state->output.quality != m_job.video->quality)
            return {};
        return std::move(state->opening);
    }

    Status makeOutput() {
        const QByteArray target = QFile::encodeName(m_job.target);
        const char* muxer = m_job.container.isEmpty() ? nullptr : m_job.container.constData();
        if (avformat_alloc_output_context2(&m_output, nullptr, muxer, target.constData()) < 0)
            return failure(QStringLiteral("no container for “%1”").arg(m_job.target));
        return success();
    }

    Status openOutput(std::future<Codec> early) {
        if (m_job.video) {
            if (Status opened = openVideoEncoder(std::move(early)); !opened)
                return opened;
        }
        if (m_job.audio) {
            if (Status opened = openAudioEncoder(); !opened)
                return opened;
        }
        const QByteArray target = QFile::encodeName(m_job.target);
        if (const int opened = avio_open(&m_output->pb, target.constData(), AVIO_FLAG_WRITE);
            opened < 0)
            return writeError(opened, m_job.target);
        if (const int written = avformat_write_header(m_output, nullptr); written < 0)
            return writeError(written, m_job.target);
        return success();
    }

    Status openAudioEncoder() {
        const bool aac = m_job.audio->codec == AudioOutput::Codec::aac;
        const AVCodec* codec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_S16LE);
        if (!codec)
            return failure(QStringLiteral("no sound encoder"));
        m_audio.encoder.reset(avcodec_alloc_context3(codec));
        AVCodecContext* encoder = m_audio.encoder.get();
        encoder->sample_rate = m_job.audio->sampleRate;
        encoder->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&encoder->ch_layout, 2);
        encoder->time_base = {1, encoder->sample_rate};
        encoder->bit_rate = aac ? 192000 : 0;
        if (!opened(encoder, codec))
            return failure(QStringLiteral("the encoder refused its settings"));
        if (encoder->frame_size > 0 && !(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
            av_buffersink_set_frame_size(m_audio.buffer, unsigned(encoder->frame_size));
        return addStream(m_audio);
    }

    Codec x264(QSize size) const {
        return openedX264(size, *m_job.video, m_output->oformat->flags & AVFMT_GLOBALHEADER);
    }

    // The one opened beside the inputs where the graph makes pictures of its size.
    Status openVideoEncoder(std::future<Codec> early) {
        const QSize made(av_buffersink_get_w(m_video.buffer), av_buffersink_get_h(m_video.buffer));
        Codec encoder = early.valid() ? early.get() : Codec();
        if (!encoder || QSize(encoder->width, encoder->height) != made)
            encoder = x264(made);
        if (!encoder)
            return failure(avcodec_find_encoder_by_name("libx264")
                               ? QStringLiteral("the encoder refused its settings")
                               : QStringLiteral("no H.264 encoder"));
        m_video.encoder = std::move(encoder);
        if (Status added = addStream(m_video); !added)
            return added;
        return turn(m_video.stream, m_job.video->rotation);
    }

    static Status turn(AVStream* stream, int rotation) {
        if (rotation % 360 == 0)
            return success();
        auto* matrix = reinterpret_cast<int32_t*>(
            av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
        if (!matrix)
            return failure(QStringLiteral("out of memory"));
        av_display_rotation_set(matrix, rotation);
        return success();
    }

    bool opened(AVCodecContext* encoder, const AVCodec* codec) const {
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return avcodec_open2(encoder, codec, nullptr) >= 0;
    }

    Status addStream(Sink& sink) {
        sink.stream = avformat_new_stream(m_output, nullptr);
        if (!sink.stream ||
            avcodec_parameters_from_context(sink.stream->codecpar, sink.encoder.get()) < 0)
            return failure(QStringLiteral("no stream"));
        sink.stream->time_base = sink.encoder->time_base;
        return success();
    }

    // Takes what the graph has ready, then asks for the output that is furthest behind and, while
    // the graph wants more for it, feeds the input it asked most. Asking for each output in turn
    // instead would decode and encode all of the sound before the first picture, and leave x264
    // idle meanwhile.
    Status pump() {
        Frame frame(av_frame_alloc());
        for (bool ended = false;;) {
            if (m_cancelled && m_cancelled())
                return failure(QStringLiteral("cancelled"));
            for (Sink* sink : sinks()) {
                if (Status drained = drain(*sink, frame.get()); !drained)
                    return drained;
            }
            if (std::ranges::all_of(sinks(), [](Sink* sink) { return sink->finished; }))
                break;
            if (ended)
                return failure(QStringLiteral("the graph stalled"));
            const int asked = avfilter_graph_request_oldest(m_graph.get());
            ended = asked == AVERROR_EOF;
            if (asked >= 0 || ended)
                continue;
            if (asked != AVERROR(EAGAIN))
                return failure(QStringLiteral("the filter graph failed"));
            Source* next = nextSource();
            if (!next)
                return failure(QStringLiteral("the graph stalled"));
            if (Status fed = feed(*next, frame.get()); !fed)
                return fed;
        }
        if (const int ended = av_write_trailer(m_output); ended < 0)
            return writeError(ended, m_job.target);
        // The last of the file leaves its buffer only now, where a full disk still shows.
        if (const int closed = avio_closep(&m_output->pb); closed < 0)
            return writeError(closed, m_job.target);
        return success();
    }

    // What the encode holds once the file is written.
    struct Leftovers {
        std::vector<Source> sources;
        std::unique_ptr<AVFilterGraph, GraphFree> graph;
        Codec video;
        Codec audio;
    };

    Leftovers leftovers() {
        return {std::move(m_sources), std::move(m_graph), std::move(m_video.encoder),
                std::move(m_audio.encoder)};
    }

    void release() { [[maybe_unused]] const Leftovers gone = leftovers(); }

    // The decode's answer once it ends, and the rest let go of beside it.
    static std::shared_future<bool> lastFrameDecodes(std::unique_ptr<DecodedAsWritten> decoded,
                                                     Leftovers rest) {
        return std::async(std::launch::async,
                          [decoded = std::move(decoded), rest = std::move(rest)]() mutable {
                              auto letGo =
                                  std::async(std::launch::async,
                                             [rest = std::move(rest)]() mutable { rest = {}; });
                              const bool decodes = decoded->lastFrameDecodes();
                              decoded.reset();
                              letGo.get();
                              trimHeapsDespiteHolds();
                              return decodes;
                          })
            .share();
    }

    std::vector<Sink*> sinks() {
        std::vector<Sink*> all;
        if (m_job.video)
            all.push_back(&m_video);
        if (m_job.audio)
            all.push_back(&m_audio);
        return all;
    }

    Source* nextSource() {
        Source* best = nullptr;
        unsigned most = 0;
        for (Source& source : m_sources) {
            if (source.finished)
                continue;
            const unsigned asked = av_buffersrc_get_nb_failed_requests(source.buffer);
            if (!best || asked > most) {
                best = &source;
                most = asked;
            }
        }
        return best;
    }

    // Encodes the frames the sink has ready, without asking the graph for more.
    Status drain(Sink& sink, AVFrame* frame) {
        while (!sink.finished) {
            const int got =
                av_buffersink_get_frame_flags(sink.buffer, frame, AV_BUFFERSINK_FLAG_NO_REQUEST);
            if (got == AVERROR(EAGAIN))
                return success();
            if (got == AVERROR_EOF) {
                sink.finished = true;
                return write(sink, nullptr);
            }
            if (got < 0)
                return failure(QStringLiteral("the filter graph failed"));
            if (frame->pts != AV_NOPTS_VALUE)
                frame->pts = av_rescale_q(frame->pts, av_buffersink_get_time_base(sink.buffer),
                                          sink.encoder->time_base);
            if (sink.encoder->codec_type == AVMEDIA_TYPE_VIDEO)
                frame->pict_type = AV_PICTURE_TYPE_NONE;
            const Status written = write(sink, frame);
            av_frame_unref(frame);
            if (!written)
                return written;
        }
        return success();
    }

    Status write(Sink& sink, const AVFrame* frame) {
        if (avcodec_send_frame(sink.encoder.get(), frame) < 0)
            return failure(QStringLiteral("the encoder failed"));
        Packet packet(av_packet_alloc());
        for (;;) {
            const int got = avcodec_receive_packet(sink.encoder.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return success();
            if (got < 0)
                return failure(QStringLiteral("the encoder failed"));
            // A picture without a length gives the file's last one none, and the container's
            // edit list, ending where it starts, hides it from the players that honour it.
            const AVCodecContext* encoder = sink.encoder.get();
            if (packet->duration <= 0 && encoder->codec_type == AVMEDIA_TYPE_VIDEO &&
                encoder->framerate.num > 0)
                packet->duration =
                    av_rescale_q(1, av_inv_q(encoder->framerate), encoder->time_base);
            av_packet_rescale_ts(packet.get(), sink.encoder->time_base, sink.stream->time_base);
            packet->stream_index = sink.stream->index;
            if (m_handed)
                m_handed->packets.add(*m_output, *sink.stream, *packet);
            if (m_pictureDecoded && &sink == &m_video)
                m_pictureDecoded->add(*packet);
            if (const int written = av_interleaved_write_frame(m_output, packet.get()); written < 0)
                return writeError(written, m_job.target);
        }
    }

    // Decodes one packet of the source into its buffer; at the end of its stretch or of the file
    // the buffer is closed.
    Status feed(Source& source, AVFrame* frame) {
        Packet packet(av_packet_alloc());
        AVFormatContext* format = source.file->format();
        int read;
        while ((read = av_read_frame(format, packet.get())) >= 0 &&
               packet->stream_index != source.stream)
            av_packet_unref(packet.get());
        const bool ended = read < 0;
        avcodec_send_packet(source.decoder.get(), ended ? nullptr : packet.get());
        bool past = false;
        while (avcodec_receive_frame(source.decoder.get(), frame) >= 0) {
            frame->pts = frame->best_effort_timestamp;
            const double at = frame->pts == AV_NOPTS_VALUE
                                  ? 0
                                  : double(frame->pts) * av_q2d(source.avStream()->time_base);
            past = source.end > 0 && at > source.end;
            const int64_t until =
                frame->pts == AV_NOPTS_VALUE ? source.shownUntil : endOf(source, frame);
            const int added = past ? 0 : addFrame(source, frame);
            if (!past)
                source.shownUntil = until;
            av_frame_unref(frame);
            if (added < 0)
                return failure(QStringLiteral("the filter graph refused a frame"));
        }
        if (!ended && !past)
            return success();
        source.finished = true;
        // The stream ends where its last frame stops showing, not where it starts: a rate change
        // in the graph would otherwise drop that frame.
        const int closed =
            source.shownUntil == AV_NOPTS_VALUE
                ? av_buffersrc_add_frame(source.buffer, nullptr)
                : av_buffersrc_close(source.buffer, source.shownUntil, AV_BUFFERSRC_FLAG_PUSH);
        return closed < 0 ? Status(failure(QStringLiteral("the filter graph failed"))) : success();
    }

    const Job& m_job;
    const std::function<bool()>& m_cancelled;
    Handed* const m_handed;
    Started* const m_started;
    std::vector<Source> m_sources;
    std::unique_ptr<AVFilterGraph, GraphFree> m_graph;
    AVFormatContext* m_output = nullptr;
    Sink m_audio;
    Sink m_video;
    std::unique_ptr<DecodedAsWritten> m_pictureDecoded;
};

Status encodeHanding(const Job& job, const std::function<bool()>& cancelled, Handed* handed,
                     Started* started = nullptr) {
    const Status done = Encoding(job, cancelled, handed, started).run();
    // The picture's decoders and x264 have just freed far more than the player's decoder takes
    // again: for a 4K edit, more than the rest of the application holds.
    if (job.video)
        trimHeapsDespiteHolds();
    return done;
}

} // namespace

Status encode(const Job& job, const std::function<bool()>& cancelled) {
    return encodeHanding(job, cancelled, nullptr);
}

Status encode(const Job& job, Handed& handed, Started* started) {
    return encodeHanding(job, {}, &handed, started);
}

Started::Started(QSize size, const VideoOutput& output, const QByteArray& container)
    : d(std::make_unique<State>()) {
    d->size = size;
    d->output = output;
    const AVOutputFormat* format = av_guess_format(container.constData(), nullptr, nullptr);
    d->globalHeader = format && (format->flags & AVFMT_GLOBALHEADER);
    d->opening = std::async(std::launch::async, [size, output, globalHeader = d->globalHeader] {
        return openedX264(size, output, globalHeader);
    });
}

Started::~Started() = default;

std::unique_ptr<Started::State> Started::take() {
    return std::move(d);
}

Status encodeInPlace(Job job, const QString& temporaryPrefix,
                     const std::function<bool()>& cancelled) {
    const QString target = job.target;
    // No extension, so that a crash's leftover keeps the form the sweep recognises.
    job.target = QFileInfo(target).path() + '/' + Temporaries::name(temporaryPrefix);
    Status written = encode(job, cancelled);
    if (written) {
        written = fileops::moveNoReplace(job.target, target);
        if (!written && QFileInfo(target).isFile())
            written = success();
    }
    if (!written)
        written = Temporaries::told(written.error(), job.target, target);
    QFile::remove(job.target);
    return written;
}

} // namespace encoder
