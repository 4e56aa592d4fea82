#include "media/packet_digest.h"

#include "media/av_handles.h"
#include "media/nal_length.h"

#include <QThread>
#include <QThreadPool>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <xxhash.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// XXH3's 128-bit hash, fed piece by piece. The digest compares what this process has just written
// with what it then reads back: a check against faults, not against someone who forges a
// collision. Every byte still counts, and SHA-256 took most of a copied cut's processor time.
class Hash128 {
public:
    Hash128() : m_state(XXH3_createState()) {
        Q_CHECK_PTR(m_state.get());
        XXH3_128bits_reset(m_state.get());
    }

    void add(const void* data, size_t size) { XXH3_128bits_update(m_state.get(), data, size); }

    QByteArray result() const {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state.get()));
        return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest);
    }

private:
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> m_state;
};

// Packets this large are hashed on a thread of the digest's own, a batch of this many bytes at a
// time, so that the threads are woken seldom.
constexpr int hashedAside = 32 * 1024;
constexpr qint64 batchBytes = 8 << 20;
// At most this many bytes wait for a thread, so that a slow hash holds back the writer or
// reader rather than filling the memory.
constexpr qint64 waitingBound = 256 << 20;
constexpr int mostThreads = 8;
// Of sound, at most this many packets at the end may lie past where its edit list ends.
constexpr qsizetype droppedAtEnd = 2;

// How a stream's packets hold their data, which containers may store in another way.
struct Framing {
    enum class Kind { whole, startCodes, lengths, adts };
    Kind kind = Kind::whole;
    // The bytes of each unit's length, for lengths.
    int lengthSize = 0;
};

// H.264 and HEVC follow their configuration: lengths where it is MPEG-4's, else start codes. AAC
// without a configuration carries it in each packet's ADTS header.
Framing framingOf(const AVCodecParameters& codec) {
    if (codec.codec_id == AV_CODEC_ID_H264 || codec.codec_id == AV_CODEC_ID_HEVC) {
        if (const int lengthSize = av::nalLengthSize(codec))
            return {Framing::Kind::lengths, lengthSize};
        return {Framing::Kind::startCodes};
    }
    if (codec.codec_id == AV_CODEC_ID_AAC && codec.extradata_size == 0)
        return {Framing::Kind::adts};
    return {};
}

// Hashes the packet's data as its framing holds it: each unit of a coded picture as its length
// and bytes, without the zeros a stream of start codes may pad it with; AAC without its ADTS
// header. Answers how many bytes count.
class Hashing {
public:
    explicit Hashing(Hash128& hash) : m_hash(hash) {}

    qint64 packet(const uint8_t* data, size_t size, Framing framing) {
        switch (framing.kind) {
        case Framing::Kind::whole:
            add(data, size);
            break;
        case Framing::Kind::adts:
            adts(data, size);
            break;
        case Framing::Kind::startCodes:
            startCodes(data, size);
            break;
        case Framing::Kind::lengths:
            lengths(data, size, framing.lengthSize);
            break;
        }
        return m_size;
    }

private:
    void add(const uint8_t* data, size_t size) {
        m_hash.add(data, size);
        m_size += qint64(size);
    }

    void unit(const uint8_t* data, size_t size) {
        while (size > 0 && data[size - 1] == 0)
            --size;
        if (size == 0)
            return;
        const std::array<uint8_t, 4> length{uint8_t(size >> 24), uint8_t(size >> 16),
                                            uint8_t(size >> 8), uint8_t(size)};
        add(length.data(), length.size());
        add(data, size);
    }

    void adts(const uint8_t* data, size_t size) {
        if (size >= 7 && data[0] == 0xff && (data[1] & 0xf0) == 0xf0) {
            // Without protection the header is 7 bytes, else 9 with its check.
            const size_t header = (data[1] & 1) ? 7 : 9;
            if (size >= header) {
                add(data + header, size - header);
                return;
            }
        }
        add(data, size);
    }

    // Where the next start code (0 0 1) begins, from `from` on; the end when there is none.
    static const uint8_t* startCode(const uint8_t* from, const uint8_t* end) {
        for (const uint8_t* one = from + 2; one < end;) {
            one = static_cast<const uint8_t*>(std::memchr(one, 1, size_t(end - one)));
            if (!one)
                return end;
            if (one[-1] == 0 && one[-2] == 0)
                return one - 2;
            ++one;
        }
        return end;
    }

    void startCodes(const uint8_t* data, size_t size) {
        const uint8_t* end = data + size;
        const uint8_t* at = size >= 3 ? startCode(data, end) : end;
        // Bytes before the first start code are a unit of their own.
        unit(data, size_t(at - data));
        while (at < end) {
            const uint8_t* begin = at + 3;
            at = begin + 2 < end ? startCode(begin, end) : end;
            unit(begin, size_t(at - begin));
        }
    }

    void lengths(const uint8_t* data, size_t size, int lengthSize) {
        size_t at = 0;
        while (at < size) {
            if (size - at < size_t(lengthSize)) {
                unit(data + at, size - at);
                return;
            }
            size_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = (length << 8) | data[at + i];
            at += lengthSize;
            // A length past the packet's end tells of damage: the rest counts as it is.
            length = std::min(length, size - at);
            unit(data + at, length);
            at += length;
        }
    }

    Hash128& m_hash;
    qint64 m_size = 0;
};

// One packet as it counts.
struct Record {
    bool key = false;
    // Where it shows from where the stream's first packet shows; none without a time.
    std::optional<int64_t> shows;
    qint64 size = 0;
    QByteArray hash;
};

void hash(Record& record, const uint8_t* data, size_t size, Framing framing) {
    Hash128 hashed;
    record.size = Hashing(hashed).packet(data, size, framing);
    record.hash = hashed.result();
}

void hash(Record& record, const AVPacket& packet, Framing framing) {
    hash(record, packet.data, size_t(packet.size), framing);
}

// Reads the bytes at the place in the file into the buffer; false when the file holds fewer.
bool readAt(int fd, int64_t at, int size, std::vector<uint8_t>& buffer) {
    buffer.resize(size_t(size));
    for (size_t got = 0; got < buffer.size();) {
        const ssize_t read = ::pread(fd, buffer.data() + got, buffer.size() - got, off_t(at + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        got += size_t(read);
    }
    return true;
}

// Plain samples, which a container may cut into packets anywhere: their bytes count as one run.
bool samples(const AVCodecParameters& codec) {
    return codec.codec_id >= AV_CODEC_ID_FIRST_AUDIO && codec.codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// MPEG-4's index keeps only when each packet is decoded: a read of it alone takes its packets'
// times from there.
bool decodingTimes(const AVFormatContext& file) {
    if (file.iformat)
        return std::string_view(file.iformat->name).starts_with("mov,");
    static const std::set<std::string_view> muxers{"mov", "mp4", "ipod", "3gp", "3g2"};
    return file.oformat && muxers.contains(file.oformat->name);
}

// The digest of a stream's first `count` packets, one after another.
QByteArray chained(const std::deque<Record>& records, qsizetype count) {
    Hash128 all;
    for (qsizetype i = 0; i < count; ++i) {
        const Record& record = records[size_t(i)];
        const std::array<int64_t, 3> fields{record.key, record.shows.value_or(INT64_MIN),
                                            record.size};
        all.add(fields.data(), sizeof fields);
        all.add(record.hash.constData(), size_t(record.hash.size()));
    }
    return all.result();
}

// Packets the file's index lists, to be read and hashed together.
struct Stored {
    struct Place {
        Record* record = nullptr;
        int64_t at = 0;
        int size = 0;
    };
    std::vector<Place> places;
    qint64 bytes = 0;
};

// Packets waiting to be hashed together, each with its record and framing.
struct Batch {
    struct Waiting {
        Record* record = nullptr;
        std::shared_ptr<AVPacket> packet;
        Framing framing;
    };
    std::vector<Waiting> packets;
    qint64 bytes = 0;
};

} // namespace

struct PacketDigest::State {
    struct Stream {
        Framing framing;
        bool sound = false;
        bool decodingTimes = false;
        std::optional<int64_t> origin;
        // A deque, whose records stay where they are while more are added and hashed.
        std::deque<Record> records;
        // The run of bytes of plain samples.
        std::unique_ptr<Hash128> samples;
        qint64 sampleBytes = 0;
    };

    std::map<int, Stream> streams;
    Batch batch;
    Stored stored;
    std::atomic<qint64> waiting = 0;
    QThreadPool pool;

    Stream& streamOf(const AVFormatContext& file, const AVStream& stream) {
        auto [found, added] = streams.try_emplace(stream.index);
        Stream& digested = found->second;
        if (added) {
            digested.framing = framingOf(*stream.codecpar);
            digested.sound = stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
            digested.decodingTimes = decodingTimes(file);
            if (samples(*stream.codecpar))
                digested.samples = std::make_unique<Hash128>();
        }
        return digested;
    }

    static Record& recordOf(Stream& stream, bool key, int64_t time) {
        Record& record = stream.records.emplace_back();
        record.key = key;
        if (time != AV_NOPTS_VALUE) {
            if (!stream.origin)
                stream.origin = time;
            record.shows = time - *stream.origin;
        }
        return record;
    }

    // A packet that can't be read whole counts as none that was written.
    void readAside(int fd, Framing framing) {
        if (stored.places.empty())
            return;
        pool.start([fd, framing, taken = std::make_shared<Stored>(std::exchange(stored, {}))] {
            std::vector<uint8_t> buffer;
            for (const Stored::Place& place : taken->places) {
                if (readAt(fd, place.at, place.size, buffer))
                    hash(*place.record, buffer.data(), buffer.size(), framing);
                else
                    place.record->size = -1;
            }
        });
    }

    void hashAside() {
        if (batch.packets.empty())
            return;
        waiting += batch.bytes;
        pool.start([this, taken = std::make_shared<Batch>(std::exchange(batch, {}))] {
            for (const Batch::Waiting& one : taken->packets)
                hash(*one.record, *one.packet, one.framing);
            waiting -= taken->bytes;
        });
    }
};

PacketDigest::PacketDigest() : m_state(std::make_unique<State>()) {
    m_state->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, mostThreads));
}

PacketDigest::~PacketDigest() {
    m_state->pool.waitForDone();
}

void PacketDigest::add(const AVFormatContext& file, const AVStream& stream,
                       const AVPacket& packet) {
    if (packet.size <= 0)
        return;
    State::Stream& digested = m_state->streamOf(file, stream);
    if (digested.samples) {
        digested.samples->add(packet.data, size_t(packet.size));
        digested.sampleBytes += packet.size;
        return;
    }
    Record& record = State::recordOf(digested, packet.flags & AV_PKT_FLAG_KEY,
                                     digested.decodingTimes ? packet.dts : packet.pts);
    const Framing framing = digested.framing;
    if (packet.size < hashedAside || m_state->waiting.load() > waitingBound) {
        hash(record, packet, framing);
        return;
    }
    // The muxer or the demuxer may reuse the packet as soon as this returns: a reference to its
    // data is hashed.
    std::shared_ptr<AVPacket> kept(av_packet_clone(&packet), av::PacketFree());
    if (!kept) {
        hash(record, packet, framing);
        return;
    }
    m_state->batch.packets.push_back({&record, std::move(kept), framing});
    m_state->batch.bytes += packet.size;
    if (m_state->batch.bytes >= batchBytes)
        m_state->hashAside();
}

void PacketDigest::addIndexed(int fd, const AVFormatContext& file, AVStream& stream) {
    State::Stream& digested = m_state->streamOf(file, stream);
    std::vector<uint8_t> buffer;
    const int count = avformat_index_get_entries_count(&stream);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(&stream, i);
        if (!entry || entry->size <= 0)
            continue;
        if (digested.samples) {
            if (readAt(fd, entry->pos, entry->size, buffer))
                digested.samples->add(buffer.data(), buffer.size());
            digested.sampleBytes += entry->size;
            continue;
        }
        Record& record =
            State::recordOf(digested, entry->flags & AVINDEX_KEYFRAME, entry->timestamp);
        m_state->stored.places.push_back({&record, entry->pos, entry->size});
        m_state->stored.bytes += entry->size;
        if (m_state->stored.bytes >= batchBytes)
            m_state->readAside(fd, digested.framing);
    }
    m_state->readAside(fd, digested.framing);
}

QList<StreamDigest> PacketDigest::streams() {
    m_state->hashAside();
    m_state->pool.waitForDone();
    QList<StreamDigest> digests;
    for (const auto& [index, stream] : m_state->streams) {
        if (digests.size() <= index)
            digests.resize(index + 1);
        if (stream.samples) {
            digests[index] = {stream.sampleBytes, stream.samples->result(), {}};
            continue;
        }
        const qsizetype count = qsizetype(stream.records.size());
        StreamDigest& digest = digests[index];
        digest = {count, chained(stream.records, count), {}};
        if (!stream.sound)
            continue;
        for (qsizetype dropped = 1; dropped <= std::min(droppedAtEnd, count); ++dropped)
            digest.withoutLast.append(chained(stream.records, count - dropped));
    }
    return digests;
}

bool StreamDigest::readAs(const StreamDigest& read) const {
    if (read.packets == packets)
        return read.hash == hash;
    const qint64 dropped = packets - read.packets;
    return dropped > 0 && dropped <= withoutLast.size() && read.hash == withoutLast[dropped - 1];
}
