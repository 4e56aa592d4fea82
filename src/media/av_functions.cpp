// The FFmpeg functions the program calls, standing in for the libraries' own: each forwards to its
// library's function, loaded by the first call (av_library.h), and fails as FFmpeg fails when that
// is missing. A function newly called elsewhere needs its stand-in here, or the link fails.

#include "media/av_library.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libavutil/timecode.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

extern "C" {

// libavformat
AVCodecID av_codec_get_id(const AVCodecTag* const* tags, unsigned int tag) {
    return av::call<av_codec_get_id>(av::Library::format, __func__, tags, tag);
}

// A stream index is zero or more, so AVERROR(ENOSYS), -38 on Linux, can't pass for one. The
// fallback leaves decoder_ret as the caller set it, so it is read after the index has been
// checked.
int av_find_best_stream(AVFormatContext* ic, AVMediaType type, int wanted_stream_nb,
                        int related_stream, const AVCodec** decoder_ret, int flags) {
    return av::call<av_find_best_stream>(av::Library::format, __func__, ic, type, wanted_stream_nb,
                                         related_stream, decoder_ret, flags);
}

const AVOutputFormat* av_guess_format(const char* short_name, const char* filename,
                                      const char* mime_type) {
    return av::call<av_guess_format>(av::Library::format, __func__, short_name, filename,
                                     mime_type);
}

// The fallback for a rational is 0/1, which is also FFmpeg's answer for an unknown rate. A frame's
// length is the rate turned over, so the numerator has to be checked before dividing by it.
AVRational av_guess_frame_rate(AVFormatContext* ctx, AVStream* stream, AVFrame* frame) {
    return av::call<av_guess_frame_rate>(av::Library::format, __func__, ctx, stream, frame);
}

// The library takes over the packet's reference and leaves the packet blank, even when writing
// fails. The fallback doesn't touch the packet, so its data stays with the caller until it is
// unreferenced.
int av_interleaved_write_frame(AVFormatContext* s, AVPacket* pkt) {
    return av::call<av_interleaved_write_frame>(av::Library::format, __func__, s, pkt);
}

// A loop that reads while the answer is zero or more ends both at the end of the file,
// AVERROR_EOF, and on a missing library, AVERROR(ENOSYS); the code alone tells them apart. A
// packet that was read holds a reference the caller must drop.
int av_read_frame(AVFormatContext* s, AVPacket* pkt) {
    return av::call<av_read_frame>(av::Library::format, __func__, s, pkt);
}

int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags) {
    return av::call<av_seek_frame>(av::Library::format, __func__, s, stream_index, timestamp,
                                   flags);
}

// The fallback's null comes without a write to size, so the pointer must be checked before the
// size is used. Data that is found belongs to the stream and isn't freed by the caller.
uint8_t* av_stream_get_side_data(const AVStream* stream, AVPacketSideDataType type, size_t* size) {
    return av::call<av_stream_get_side_data>(av::Library::format, __func__, stream, type, size);
}

uint8_t* av_stream_new_side_data(AVStream* stream, AVPacketSideDataType type, size_t size) {
    return av::call<av_stream_new_side_data>(av::Library::format, __func__, stream, type, size);
}

// Unlike av_interleaved_write_frame, this leaves the packet's reference with the caller, who still
// has to drop it after a successful write.
int av_write_frame(AVFormatContext* s, AVPacket* pkt) {
    return av::call<av_write_frame>(av::Library::format, __func__, s, pkt);
}

int av_write_trailer(AVFormatContext* s) {
    return av::call<av_write_trailer>(av::Library::format, __func__, s);
}

AVFormatContext* avformat_alloc_context() {
    return av::call<avformat_alloc_context>(av::Library::format, __func__);
}

// The fallback answers without writing ctx, so a caller that cleans up through it after a failure
// needs to have set it to null first.
int avformat_alloc_output_context2(AVFormatContext** ctx, const AVOutputFormat* oformat,
                                   const char* format_name, const char* filename) {
    return av::call<avformat_alloc_output_context2>(av::Library::format, __func__, ctx, oformat,
                                                    format_name, filename);
}

void avformat_close_input(AVFormatContext** s) {
    av::call<avformat_close_input>(av::Library::format, __func__, s);
}

int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options) {
    return av::call<avformat_find_stream_info>(av::Library::format, __func__, ic, options);
}

// The context is passed by value, so the caller's pointer dangles afterwards; avformat_close_input
// takes its address and sets it to null.
void avformat_free_context(AVFormatContext* s) {
    av::call<avformat_free_context>(av::Library::format, __func__, s);
}

// This goes through av::real because av::call would give an int result of -38, and a caller
// stepping back one to reach the last entry would then ask for entry -39. With 0, a loop over the
// entries doesn't run at all.
int avformat_index_get_entries_count(const AVStream* st) {
    // A count, not an error code: none.
    const auto real = av::real<avformat_index_get_entries_count>(av::Library::format, __func__);
    return real ? real(st) : 0;
}

// Null is FFmpeg's answer for an index out of range too, so a caller that checks for it needs no
// separate case for a missing library.
const AVIndexEntry* avformat_index_get_entry(AVStream* st, int idx) {
    return av::call<avformat_index_get_entry>(av::Library::format, __func__, st, idx);
}

AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c) {
    return av::call<avformat_new_stream>(av::Library::format, __func__, s, c);
}

int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt,
                        AVDictionary** options) {
    return av::call<avformat_open_input>(av::Library::format, __func__, ps, url, fmt, options);
}

// FFmpeg answers 1 for a codec the format can hold, 0 for one it can't and a negative number when
// it doesn't know. The fallback falls in the last group, which a bare truth test would take for a
// yes; comparing with 1 doesn't.
int avformat_query_codec(const AVOutputFormat* ofmt, AVCodecID codec_id, int std_compliance) {
    return av::call<avformat_query_codec>(av::Library::format, __func__, ofmt, codec_id,
                                          std_compliance);
}

int avformat_write_header(AVFormatContext* s, AVDictionary** options) {
    return av::call<avformat_write_header>(av::Library::format, __func__, s, options);
}

// The library keeps the callbacks and opaque and uses them during later reads, writes and seeks,
// so what opaque points to must outlive the context. The buffer has to come from av_malloc, as the
// library may free and replace it; when null is answered it is still the caller's to free.
AVIOContext* avio_alloc_context(unsigned char* buffer, int buffer_size, int write_flag,
                                void* opaque,
                                int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
                                int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
                                int64_t (*seek)(void* opaque, int64_t offset, int whence)) {
    return av::call<avio_alloc_context>(av::Library::format, __func__, buffer, buffer_size,
                                        write_flag, opaque, read_packet, write_packet, seek);
}

// This is for contexts opened by avio_open or avio_open2. One made by avio_alloc_context goes to
// avio_context_free instead.
int avio_closep(AVIOContext** s) {
    return av::call<avio_closep>(av::Library::format, __func__, s);
}

// The context is freed but not its buffer, which has to be freed first through the context's own
// buffer field, since the library may have replaced the one handed in.
void avio_context_free(AVIOContext** s) {
    av::call<avio_context_free>(av::Library::format, __func__, s);
}

int avio_open(AVIOContext** s, const char* url, int flags) {
    return av::call<avio_open>(av::Library::format, __func__, s, url, flags);
}

int avio_open2(AVIOContext** s, const char* url, int flags, const AVIOInterruptCB* int_cb,
               AVDictionary** options) {
    return av::call<avio_open2>(av::Library::format, __func__, s, url, flags, int_cb, options);
}

// libavcodec
int av_get_audio_frame_duration2(AVCodecParameters* par, int frame_bytes) {
    return av::call<av_get_audio_frame_duration2>(av::Library::codec, __func__, par, frame_bytes);
}

int av_grow_packet(AVPacket* pkt, int grow_by) {
    return av::call<av_grow_packet>(av::Library::codec, __func__, pkt, grow_by);
}

int av_new_packet(AVPacket* pkt, int size) {
    return av::call<av_new_packet>(av::Library::codec, __func__, pkt, size);
}

AVPacket* av_packet_alloc() {
    return av::call<av_packet_alloc>(av::Library::codec, __func__);
}

// DecodedAsWritten::add takes a null clone as the reason to stop its thread, whether memory ran
// out or the library is missing. The clone of a reference-counted packet shares its data, so
// holding many of them holds that much memory.
AVPacket* av_packet_clone(const AVPacket* src) {
    return av::call<av_packet_clone>(av::Library::codec, __func__, src);
}

uint8_t* av_packet_get_side_data(const AVPacket* pkt, enum AVPacketSideDataType type,
                                 size_t* size) {
    return av::call<av_packet_get_side_data>(av::Library::codec, __func__, pkt, type, size);
}

// The pointer is set to null through its address. PacketFree passes the address of its own
// parameter, so what is cleared there is that copy, and the unique_ptr looks after its own.
void av_packet_free(AVPacket** pkt) {
    av::call<av_packet_free>(av::Library::codec, __func__, pkt);
}

int av_packet_make_refcounted(AVPacket* pkt) {
    return av::call<av_packet_make_refcounted>(av::Library::codec, __func__, pkt);
}

// The destination is overwritten without being unreferenced, so it must be blank beforehand or its
// data leaks. The source is blank afterwards.
void av_packet_move_ref(AVPacket* dst, AVPacket* src) {
    av::call<av_packet_move_ref>(av::Library::codec, __func__, dst, src);
}

// With no result to report a failure, the fallback leaves the times in their old base. Otherwise
// 45000 in 1/90000, half a second, becomes 500 in 1/1000.
void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst) {
    av::call<av_packet_rescale_ts>(av::Library::codec, __func__, pkt, tb_src, tb_dst);
}

void av_packet_unref(AVPacket* pkt) {
    av::call<av_packet_unref>(av::Library::codec, __func__, pkt);
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
    return av::call<avcodec_alloc_context3>(av::Library::codec, __func__, codec);
}

// Null also means that this build of FFmpeg has no decoder for the id. openedFor then skips the
// allocation and gives an empty handle.
const AVCodec* avcodec_find_decoder(AVCodecID id) {
    return av::call<avcodec_find_decoder>(av::Library::codec, __func__, id);
}

const AVCodec* avcodec_find_encoder(AVCodecID id) {
    return av::call<avcodec_find_encoder>(av::Library::codec, __func__, id);
}

const AVCodec* avcodec_find_encoder_by_name(const char* name) {
    return av::call<avcodec_find_encoder_by_name>(av::Library::codec, __func__, name);
}

// A decoder drained to AVERROR_EOF takes packets again only after this call.
void avcodec_flush_buffers(AVCodecContext* avctx) {
    av::call<avcodec_flush_buffers>(av::Library::codec, __func__, avctx);
}

void avcodec_free_context(AVCodecContext** avctx) {
    av::call<avcodec_free_context>(av::Library::codec, __func__, avctx);
}

// Threads are set up here, which is why openedFor chooses thread_count beforehand; changing it
// afterwards has no effect on an open decoder.
int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options) {
    return av::call<avcodec_open2>(av::Library::codec, __func__, avctx, codec, options);
}

int avcodec_parameters_copy(AVCodecParameters* dst, const AVCodecParameters* src) {
    return av::call<avcodec_parameters_copy>(av::Library::codec, __func__, dst, src);
}

int avcodec_parameters_from_context(AVCodecParameters* par, const AVCodecContext* codec) {
    return av::call<avcodec_parameters_from_context>(av::Library::codec, __func__, par, codec);
}

// The stream's time base isn't among the parameters copied, so openedFor sets pkt_timebase itself
// after this call.
int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par) {
    return av::call<avcodec_parameters_to_context>(av::Library::codec, __func__, codec, par);
}

// AVERROR(EAGAIN) asks for more input and AVERROR_EOF ends the stream. The fallback is neither, so
// a loop that accepts just those two as normal ends counts a missing library as a failure.
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame) {
    return av::call<avcodec_receive_frame>(av::Library::codec, __func__, avctx, frame);
}

int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt) {
    return av::call<avcodec_receive_packet>(av::Library::codec, __func__, avctx, avpkt);
}

int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame) {
    return av::call<avcodec_send_frame>(av::Library::codec, __func__, avctx, frame);
}

// AVERROR(EAGAIN) means the packet wasn't taken: frames have to be received first and the same
// packet sent again. A null packet starts the draining.
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt) {
    return av::call<avcodec_send_packet>(av::Library::codec, __func__, avctx, avpkt);
}

// libavfilter
int av_buffersink_get_frame(AVFilterContext* ctx, AVFrame* frame) {
    return av::call<av_buffersink_get_frame>(av::Library::filter, __func__, ctx, frame);
}

int av_buffersink_get_frame_flags(AVFilterContext* ctx, AVFrame* frame, int flags) {
    return av::call<av_buffersink_get_frame_flags>(av::Library::filter, __func__, ctx, frame,
                                                   flags);
}

// Here and for the width av::call is avoided because two sizes of -38 would multiply to an area of
// 1444, which looks like a real one; zeros give an area of 0.
int av_buffersink_get_h(const AVFilterContext* ctx) {
    // A size, not an error code: none.
    const auto real = av::real<av_buffersink_get_h>(av::Library::filter, __func__);
    return real ? real(ctx) : 0;
}

// A fallback of 0/1 would turn times rescaled from it into 0, so a check of the numerator is what
// shows that there is no time base.
AVRational av_buffersink_get_time_base(const AVFilterContext* ctx) {
    return av::call<av_buffersink_get_time_base>(av::Library::filter, __func__, ctx);
}

int av_buffersink_get_w(const AVFilterContext* ctx) {
    // A size, not an error code: none.
    const auto real = av::real<av_buffersink_get_w>(av::Library::filter, __func__);
    return real ? real(ctx) : 0;
}

void av_buffersink_set_frame_size(AVFilterContext* ctx, unsigned frame_size) {
    av::call<av_buffersink_set_frame_size>(av::Library::filter, __func__, ctx, frame_size);
}

// On success the frame's reference moves into the filter and the frame is left blank; on failure,
// the fallback included, the caller still owns it. A null frame marks the end of the input.
int av_buffersrc_add_frame(AVFilterContext* ctx, AVFrame* frame) {
    return av::call<av_buffersrc_add_frame>(av::Library::filter, __func__, ctx, frame);
}

int av_buffersrc_close(AVFilterContext* ctx, int64_t pts, unsigned flags) {
    return av::call<av_buffersrc_close>(av::Library::filter, __func__, ctx, pts, flags);
}

// av::failed tests for unsigned types before it reaches the error code, so this gives 0. An error
// code of -38 would have wrapped to 4294967258 requests.
unsigned av_buffersrc_get_nb_failed_requests(AVFilterContext* buffer_src) {
    return av::call<av_buffersrc_get_nb_failed_requests>(av::Library::filter, __func__, buffer_src);
}

const AVFilter* avfilter_get_by_name(const char* name) {
    return av::call<avfilter_get_by_name>(av::Library::filter, __func__, name);
}

AVFilterGraph* avfilter_graph_alloc() {
    return av::call<avfilter_graph_alloc>(av::Library::filter, __func__);
}

int avfilter_graph_request_oldest(AVFilterGraph* graph) {
    return av::call<avfilter_graph_request_oldest>(av::Library::filter, __func__, graph);
}

int avfilter_graph_config(AVFilterGraph* graphctx, void* log_ctx) {
    return av::call<avfilter_graph_config>(av::Library::filter, __func__, graphctx, log_ctx);
}

// The new filter context belongs to the graph and goes with avfilter_graph_free, so filt_ctx must
// not be used after that or freed on its own.
int avfilter_graph_create_filter(AVFilterContext** filt_ctx, const AVFilter* filt, const char* name,
                                 const char* args, void* opaque, AVFilterGraph* graph_ctx) {
    return av::call<avfilter_graph_create_filter>(av::Library::filter, __func__, filt_ctx, filt,
                                                  name, args, opaque, graph_ctx);
}

void avfilter_graph_free(AVFilterGraph** graph) {
    av::call<avfilter_graph_free>(av::Library::filter, __func__, graph);
}

// Both lists are rewritten to hold what is still unconnected, and the caller frees them with
// avfilter_inout_free whether or not parsing succeeded.
int avfilter_graph_parse_ptr(AVFilterGraph* graph, const char* filters, AVFilterInOut** inputs,
                             AVFilterInOut** outputs, void* log_ctx) {
    return av::call<avfilter_graph_parse_ptr>(av::Library::filter, __func__, graph, filters, inputs,
                                              outputs, log_ctx);
}

AVFilterInOut* avfilter_inout_alloc() {
    return av::call<avfilter_inout_alloc>(av::Library::filter, __func__);
}

void avfilter_inout_free(AVFilterInOut** inout) {
    av::call<avfilter_inout_free>(av::Library::filter, __func__, inout);
}

// libavutil
int av_channel_layout_compare(const AVChannelLayout* chl, const AVChannelLayout* chl1) {
    // Zero means equal, so the negative fallback can't pass for a match; a truth test reads it as
    // different.
    return av::call<av_channel_layout_compare>(av::Library::util, __func__, chl, chl1);
}

// The destination's old content is released first, so it must be a valid or zeroed layout, not
// uninitialised memory.
int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src) {
    return av::call<av_channel_layout_copy>(av::Library::util, __func__, dst, src);
}

void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels) {
    av::call<av_channel_layout_default>(av::Library::util, __func__, ch_layout, nb_channels);
}

// The answer is the length the whole text needs, its end mark included, so one above buf_size
// means the text in buf was cut short. The fallback is negative and leaves buf unwritten.
int av_channel_layout_describe(const AVChannelLayout* channel_layout, char* buf, size_t buf_size) {
    return av::call<av_channel_layout_describe>(av::Library::util, __func__, channel_layout, buf,
                                                buf_size);
}

void av_channel_layout_uninit(AVChannelLayout* channel_layout) {
    av::call<av_channel_layout_uninit>(av::Library::util, __func__, channel_layout);
}

void av_dict_free(AVDictionary** m) {
    av::call<av_dict_free>(av::Library::util, __func__, m);
}

// Passing the last entry back as prev goes on from it, and null ends the search. An entry belongs
// to the dictionary and may not outlive a change to it.
AVDictionaryEntry* av_dict_get(const AVDictionary* m, const char* key,
                               const AVDictionaryEntry* prev, int flags) {
    return av::call<av_dict_get>(av::Library::util, __func__, m, key, prev, flags);
}

int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags) {
    return av::call<av_dict_set>(av::Library::util, __func__, pm, key, value, flags);
}

int av_timecode_init_from_string(AVTimecode* tc, AVRational rate, const char* str, void* log_ctx) {
    return av::call<av_timecode_init_from_string>(av::Library::util, __func__, tc, rate, str,
                                                  log_ctx);
}

// The library returns buf itself, so using the result and not buf shows, by null, that nothing was
// written.
char* av_timecode_make_string(const AVTimecode* tc, char* buf, int framenum) {
    return av::call<av_timecode_make_string>(av::Library::util, __func__, tc, buf, framenum);
}

// NAN is also the library's answer for a matrix with no usable rotation. It compares unequal even
// to itself, so it takes std::isnan to find it, before any rounding to whole degrees.
double av_display_rotation_get(const int32_t matrix[9]) {
    return av::call<av_display_rotation_get>(av::Library::util, __func__, matrix);
}

// The two functions count in opposite directions: a matrix set with 90 is read back by
// av_display_rotation_get as -90, so an angle that is read and written again has to be negated.
void av_display_rotation_set(int32_t matrix[9], double angle) {
    av::call<av_display_rotation_set>(av::Library::util, __func__, matrix, angle);
}

// DecodedAsWritten stores the result unchecked in its constructor, and sendLast looks for the null
// before it uses the frame.
AVFrame* av_frame_alloc() {
    return av::call<av_frame_alloc>(av::Library::util, __func__);
}

void av_frame_free(AVFrame** frame) {
    av::call<av_frame_free>(av::Library::util, __func__, frame);
}

// The format and the width and height, or the sample count and channel layout, must be set
// beforehand, since the size is worked out from them. A frame that already has buffers would leak
// them.
int av_frame_get_buffer(AVFrame* frame, int align) {
    return av::call<av_frame_get_buffer>(av::Library::util, __func__, frame, align);
}

void av_frame_unref(AVFrame* frame) {
    av::call<av_frame_unref>(av::Library::util, __func__, frame);
}

void av_free(void* ptr) {
    av::call<av_free>(av::Library::util, __func__, ptr);
}

// This takes the address of a pointer, though its type is void*, so passing the pointer itself
// compiles and corrupts memory.
void av_freep(void* ptr) {
    av::call<av_freep>(av::Library::util, __func__, ptr);
}

int av_get_bytes_per_sample(AVSampleFormat sample_fmt) {
    return av::call<av_get_bytes_per_sample>(av::Library::util, __func__, sample_fmt);
}

AVSampleFormat av_get_packed_sample_fmt(AVSampleFormat sample_fmt) {
    return av::call<av_get_packed_sample_fmt>(av::Library::util, __func__, sample_fmt);
}

const char* av_get_sample_fmt_name(AVSampleFormat sample_fmt) {
    return av::call<av_get_sample_fmt_name>(av::Library::util, __func__, sample_fmt);
}

// Rows are padded to align: a 3 by 2 RGB24 image has rows of 9 bytes and needs 18 bytes with align
// 1, but 24 with align 4. The result has to be checked for a negative value before it becomes an
// unsigned allocation size.
int av_image_get_buffer_size(AVPixelFormat pix_fmt, int width, int height, int align) {
    return av::call<av_image_get_buffer_size>(av::Library::util, __func__, pix_fmt, width, height,
                                              align);
}

// Even this loads libavutil, so calling it at the start of the program would bring part of the
// delayed loading forward.
void av_log_set_level(int level) {
    av::call<av_log_set_level>(av::Library::util, __func__, level);
}

void* av_malloc(size_t size) {
    return av::call<av_malloc>(av::Library::util, __func__, size);
}

int av_opt_set(void* obj, const char* name, const char* val, int search_flags) {
    return av::call<av_opt_set>(av::Library::util, __func__, obj, name, val, search_flags);
}

int av_opt_set_int(void* obj, const char* name, int64_t val, int search_flags) {
    return av::call<av_opt_set_int>(av::Library::util, __func__, obj, name, val, search_flags);
}

// Three frames of 1/25 second become 120 in 1/1000. The fallback is AV_NOPTS_VALUE, the lowest
// int64_t, so it has to be compared for before being subtracted from, which would overflow.
int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq) {
    return av::call<av_rescale_q>(av::Library::util, __func__, a, bq, cq);
}

int av_sample_fmt_is_planar(AVSampleFormat sample_fmt) {
    return av::call<av_sample_fmt_is_planar>(av::Library::util, __func__, sample_fmt);
}

int av_samples_set_silence(uint8_t** audio_data, int offset, int nb_samples, int nb_channels,
                           AVSampleFormat sample_fmt) {
    return av::call<av_samples_set_silence>(av::Library::util, __func__, audio_data, offset,
                                            nb_samples, nb_channels, sample_fmt);
}

char* av_strdup(const char* s) {
    return av::call<av_strdup>(av::Library::util, __func__, s);
}

// libswscale
void sws_freeContext(SwsContext* swsContext) {
    av::call<sws_freeContext>(av::Library::scale, __func__, swsContext);
}

// The table is the library's own and isn't freed; it is meant to be handed to
// sws_setColorspaceDetails.
const int* sws_getCoefficients(int colorspace) {
    return av::call<sws_getCoefficients>(av::Library::scale, __func__, colorspace);
}

SwsContext* sws_getContext(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH,
                           AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
                           SwsFilter* dstFilter, const double* param) {
    return av::call<sws_getContext>(av::Library::scale, __func__, srcW, srcH, srcFormat, dstW, dstH,
                                    dstFormat, flags, srcFilter, dstFilter, param);
}

int sws_scale(SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]) {
    return av::call<sws_scale>(av::Library::scale, __func__, c, srcSlice, srcStride, srcSliceY,
                               srcSliceH, dst, dstStride);
}

// Contrast and saturation are in 16.16 fixed point, so 65536 leaves them unchanged, while
// brightness is unchanged at 0. A negative answer means the details weren't applied.
int sws_setColorspaceDetails(SwsContext* c, const int inv_table[4], int srcRange,
                             const int table[4], int dstRange, int brightness, int contrast,
                             int saturation) {
    return av::call<sws_setColorspaceDetails>(av::Library::scale, __func__, c, inv_table, srcRange,
                                              table, dstRange, brightness, contrast, saturation);
}

// libswresample
SwrContext* swr_alloc() {
    return av::call<swr_alloc>(av::Library::resample, __func__);
}

// This allocates or reuses the context and sets its options, but swr_init must still succeed
// before swr_convert is used.
int swr_alloc_set_opts2(SwrContext** ps, AVChannelLayout* out_ch_layout,
                        AVSampleFormat out_sample_fmt, int out_sample_rate,
                        AVChannelLayout* in_ch_layout, AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx) {
    return av::call<swr_alloc_set_opts2>(av::Library::resample, __func__, ps, out_ch_layout,
                                         out_sample_fmt, out_sample_rate, in_ch_layout,
                                         in_sample_fmt, in_sample_rate, log_offset, log_ctx);
}

// Counts are samples per channel, not bytes. Input that doesn't fit in out is kept for later
// calls, and a null input with a count of 0 fetches what is left at the end.
int swr_convert(SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count) {
    return av::call<swr_convert>(av::Library::resample, __func__, s, out, out_count, in, in_count);
}

int swr_convert_frame(SwrContext* swr, AVFrame* output, const AVFrame* input) {
    return av::call<swr_convert_frame>(av::Library::resample, __func__, swr, output, input);
}

void swr_free(SwrContext** s) {
    av::call<swr_free>(av::Library::resample, __func__, s);
}

// The answer is an upper bound that includes samples still held back, so it suits sizing the
// output; the number really written is what swr_convert returns.
int swr_get_out_samples(SwrContext* s, int in_samples) {
    return av::call<swr_get_out_samples>(av::Library::resample, __func__, s, in_samples);
}

int swr_init(SwrContext* s) {
    return av::call<swr_init>(av::Library::resample, __func__, s);
}

} // extern "C"
