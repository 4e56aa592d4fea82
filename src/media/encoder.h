#pragma once

#include "platform/error.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "media/packet_digest.h"

// The application's encoder of media files: it reads streams of local media files through the
// safe opener, runs them through an FFmpeg filter graph and writes what comes out with H.264
// (libx264) and AAC, or as plain PCM where speed matters more than size. Soundtracks, turned
// copies of pieces and exported edits are all jobs for it; a still movie, made from a picture in
// memory, has its own (still_encoder.h). Blocks while it works: on a worker only.
namespace encoder {

// One stream read into the graph, named [in0], [in1], … in the order of the job's inputs. Only
// the stretch from `from` for `length` seconds (to the end when 0) is decoded; the graph still
// sees the file's own timestamps, so it trims exactly itself.
struct Input {
    enum class Kind { audio, video };

    QString file;
    Kind kind = Kind::audio;
    double from = 0;
    double length = 0;
};

struct AudioOutput {
    enum class Codec { aac, pcm };

    Codec codec = Codec::aac;
    int sampleRate = 48000;
};

struct VideoOutput {
    // The frame rate: framesPerSecond frames every rateDivisor seconds, as 30000 in 1001.
    int framesPerSecond = 30;
    int rateDivisor = 1;
    // libx264's constant quality; lower is better.
    int quality = 18;
    // Clockwise degrees a player turns the written picture by, kept in the file's display matrix.
    int rotation = 0;
    // The size the graph makes, where the caller knows it: x264 then starts while the inputs
    // open. Empty, or not what the graph makes, and it starts once the graph is built.
    QSize size{};
};

// A graph in FFmpeg's filter syntax over the inputs that ends in [aout] for the sound and [vout]
// for the picture, whichever of the two the job writes; the picture's size is the graph's.
struct Job {
    QList<Input> inputs;
    QString graph;
    std::optional<AudioOutput> audio;
    std::optional<VideoOutput> video;
    QString target;
    // FFmpeg's name of the muxer; when empty the container follows the target's extension.
    QByteArray container;
};

// Writes the job's target; on failure or when cancelled says why, and what it wrote may remain
// for the caller to remove.
Status encode(const Job& job, const std::function<bool()>& cancelled = {});

// What an encode handed its container, for a read-back of the file to be checked against.
struct Handed {
    // Every packet, stream by stream.
    PacketDigest packets;
    // Whether the picture's last frame decoded from its packets as they were handed (see
    // DecodedAsWritten), answered once the last of them is decoded, which may be after the encode
    // returns; none (not valid) where the job writes no picture or the encode failed.
    std::shared_future<bool> pictureEndDecodes;
};

// x264 started on a thread of its own before the job it is for is made, where the picture's size
// is known sooner: it takes a while to start, a 4K one most. An encode given it takes it where its
// job's picture has that size and output, and starts its own otherwise. Let go of unused, it ends
// once started.
class Started {
public:
    // For a job of the output, its picture of the size, in the container (FFmpeg's muxer name).
    Started(QSize size, const VideoOutput& output, const QByteArray& container);
    ~Started();
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    struct State;
    // What was started, for the encode; none once taken.
    std::unique_ptr<State> take();

private:
    std::unique_ptr<State> d;
};

// The same, keeping what it handed the container; x264 may have been started for it.
Status encode(const Job& job, Handed& handed, Started* started = nullptr);

// Writes the job's target through a hidden temporary beside it, named with the prefix, and moves
// it in without replacing: a target that another writer put in place first counts as written.
// The temporary never remains.
Status encodeInPlace(Job job, const QString& temporaryPrefix,
                     const std::function<bool()>& cancelled = {});

} // namespace encoder
