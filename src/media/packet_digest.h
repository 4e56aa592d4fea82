#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

struct AVFormatContext;
struct AVPacket;
struct AVStream;

// What one stream of a file holds, packet by packet.
struct StreamDigest {
    // How many packets; for plain samples, how many bytes.
    qint64 packets = 0;
    // A hash over every packet in the form PacketDigest tells.
    QByteArray hash;
    // Of sound, the same without its last packet, its last two: a container's edit list may end
    // before them (an encoder's last packet holds only what follows the end), and the readers
    // that keep to it leave them out.
    QList<QByteArray> withoutLast;

    bool operator==(const StreamDigest&) const = default;
    // Whether a read of the stream gave the packets written: all, or of sound all but the last
    // few.
    bool readAs(const StreamDigest& read) const;
};

// The packets of a file, stream by stream, in the form that both what a writer hands its muxer
// and what a reader then takes from the file have: each packet's bytes, H.264 and HEVC counted
// unit by unit whether the units follow start codes or lengths, and AAC without the ADTS header,
// as the containers store them, and plain samples as one run of bytes, which containers cut into
// packets of their own; whether it is a keyframe; and where it shows (in MPEG-4, whose index
// keeps no other time, where it is decoded), from where the stream's first packet does,
// since a muxer may move a whole stream. How long a packet lasts, which containers keep
// differently, and empty packets, which they drop, don't count. Large packets are hashed on
// threads of its own while more are added.
class PacketDigest {
public:
    PacketDigest();
    ~PacketDigest();
    PacketDigest(const PacketDigest&) = delete;
    PacketDigest& operator=(const PacketDigest&) = delete;

    // A packet of the file's stream, its timestamps in the stream's time base; from one thread.
    void add(const AVFormatContext& file, const AVStream& stream, const AVPacket& packet);
    // Every packet that the index of the file's stream lists, read through fd from where the index
    // places it, as the demuxer gives them, in far less time: on the digest's threads at once. For
    // MPEG-4's index, which lists every packet the demuxer gives.
    void addIndexed(int fd, const AVFormatContext& file, AVStream& stream);
    // Each stream's digest by its index, none for those that had no packet, once every packet
    // added is hashed.
    QList<StreamDigest> streams();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
