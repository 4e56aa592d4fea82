/*
 * Opens one regular file on a descriptor of its own and runs an FFmpeg demuxer over it, whose
 * reads and seeks come back through readPacket and seekTo. State owns the descriptor, the I/O
 * context and the demuxer together, so each early return from open releases what was made so far.
 * The other methods look only at what the demuxer already holds or at the file's present size, and
 * need a MediaFile that hasn't been moved from.
 */
#include "media/media_file.h"

#include "media/av_library.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

namespace {

constexpr int bufferSize = 64 * 1024;

// The demuxers of the video and audio kinds the application opens, and of the containers it
// writes, which it reads back.
constexpr const char* mediaDemuxers = "mov,mp3,aac,wav,aiff,caf,flac,matroska";

// The descriptor a file is read through, and the system's error of the last read that failed: a
// file that can't be read at the moment is told so, not taken for one that isn't media.
struct Reading {
    int fd = -1;
    // Stays set after later reads succeed, so open looks at it only once opening has failed.
    int failed = 0;
};

int readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* reading = static_cast<Reading*>(opaque);
    ssize_t got;
    do {
        got = ::read(reading->fd, buffer, static_cast<size_t>(size));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        reading->failed = errno;
        return AVERROR(errno);
    }
    // FFmpeg wants the end of the file as an error code of its own, not as a read of 0 bytes.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<Reading*>(opaque)->fd;
    // A question for the file's size, which must leave the reading position where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return fstat(fd, &st) == 0 ? st.st_size : AVERROR(errno);
    }
    // FFmpeg may add AVSEEK_FORCE to whence, a flag lseek doesn't know.
    const off_t at = lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

Error outOfMemory(const QString& path) {
    return Error::media(QStringLiteral("Out of memory opening “%1”.").arg(path));
}

void quietFFmpeg() {
    // The application keeps no log.
    static std::once_flag once;
    // The level holds for the whole process, and files may be opened on several threads at once.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

} // namespace

struct MediaFile::State {
    Reading reading;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;

    // The demuxer goes first, as it may still use the I/O context while closing, and it leaves a
    // caller's context to the caller. The buffer is freed through the context because FFmpeg may
    // have replaced the one open allocated, and avio_context_free doesn't free it.
    ~State() {
        avformat_close_input(&format);
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
        if (reading.fd >= 0)
            ::close(reading.fd);
    }
};

MediaFile::MediaFile(std::unique_ptr<State> state) : d(std::move(state)) {}
MediaFile::MediaFile(MediaFile&&) noexcept = default;
MediaFile& MediaFile::operator=(MediaFile&&) noexcept = default;
MediaFile::~MediaFile() = default;

AVFormatContext* MediaFile::format() const {
    return d->format;
}

int MediaFile::descriptor() const {
    return d->reading.fd;
}

std::optional<double> MediaFile::cutShortAt(int stream) const {
    struct stat st;
    if (fstat(d->reading.fd, &st) != 0)
        return std::nullopt;
    AVStream* indexed = d->format->streams[stream];
    std::optional<int64_t> first;
    for (int i = 0, count = avformat_index_get_entries_count(indexed); i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(indexed, i);
        // An entry of 200 bytes at 900 ends at 1100, so a file of 1000 bytes cuts it short. The
        // lowest timestamp wins, whatever the order of the entries.
        if (entry && entry->pos + entry->size > st.st_size && (!first || entry->timestamp < *first))
            first = entry->timestamp;
    }
    if (!first)
        return std::nullopt;
    return double(*first) * av_q2d(indexed->time_base);
}

std::optional<double> MediaFile::timelineStart() const {
    const AVFormatContext* format = d->format;
    // FFmpeg names this demuxer by a list of formats that begins with "mov,".
    if (std::string_view(format->iformat->name).starts_with("mov,"))
        return 0;
    if (format->start_time == AV_NOPTS_VALUE)
        return std::nullopt;
    return double(format->start_time) / AV_TIME_BASE;
}

int MediaFile::rotation(int stream) const {
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(d->format->streams[stream], AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    // FFmpeg gives the angle counterclockwise, and NaN for a matrix that can't be resolved.
    const double degrees = -av_display_rotation_get(matrix);
    if (std::isnan(degrees))
        return 0;
    const int quarter = int(std::lround(degrees / 90)) * 90;
    // The remainder of a negative angle is negative in C++: -90 becomes 270, while 360 becomes 0.
    return ((quarter % 360) + 360) % 360;
}

Result<MediaFile> MediaFile::open(const QString& path, Probe probe) {
    if (const QString missing =
            av::loadFailure({av::Library::util, av::Library::codec, av::Library::format});
        !missing.isEmpty())
        return Error::media(missing);
    quietFFmpeg();
    auto state = std::make_unique<State>();
    // Non-blocking, so that a FIFO under a video's name cannot hang the open.
    int& fd = state->reading.fd;
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Error::posix(errno, path);
    // Asked of the open descriptor, not the path, so the file checked is the one that is read.
    struct stat st;
    if (fstat(fd, &st) != 0)
        return Error::posix(errno, path);
    if (!S_ISREG(st.st_mode))
        return Error::media(QStringLiteral("“%1” is not a regular file.").arg(path));

    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    // The callbacks keep a pointer into State, which stays valid when the MediaFile is moved, as
    // State remains where it is on the heap.
    state->io = buffer ? avio_alloc_context(buffer, bufferSize, 0, &state->reading, readPacket,
                                            nullptr, seekTo)
                       : nullptr;
    state->format = avformat_alloc_context();
    if (!state->io || !state->format) {
        // Until a context holds it, the buffer is not State's to free.
        if (!state->io)
            av_free(buffer);
        return outOfMemory(path);
    }
    state->format->pb = state->io;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", mediaDemuxers, 0);
    // On failure this frees the demuxer and nulls the pointer, so State doesn't close it twice.
    const int opened = avformat_open_input(&state->format, nullptr, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 && state->reading.failed != 0)
        return Error::posix(state->reading.failed, path);
    if (opened == AVERROR(ENOMEM))
        return outOfMemory(path);
    if (opened < 0)
        return Error::media(QStringLiteral("“%1” is not a media file that can be read.").arg(path));
    if (probe == Probe::streams && avformat_find_stream_info(state->format, nullptr) < 0)
        return Error::media(QStringLiteral("“%1” could not be read.").arg(path));
    return MediaFile(std::move(state));
}
