/*
 * Turns a composition plan into blocks of sound and mixes a block's samples on request. Times in
 * seconds become frame numbers first, so that cutting into blocks is integer arithmetic. blocks()
 * places the plan's sounds on the timeline and cuts them by window into layers, whose places and
 * fades count from the block's own start. BlockMixer::of() then fetches the decoded stretches
 * those layers touch, and fill() adds them up for whatever span it is handed, without decoding
 * anything itself.
 */
#include "video/soundtrack_blocks.h"

#include "video/soundtrack.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace soundtrack {
namespace {

// Frame numbers index the decoded samples directly, with no resampling between, so both rates have
// to be the same.
static_assert(SoundStretches::sampleRate == sampleRate);

int64_t frameAt(double seconds) {
    return std::llround(seconds * sampleRate);
}

// A sound over frames [start, end) of the timeline, from frame `from` of its file.
struct Placed {
    // The layer's `at` and `length` stay 0 here; within() sets them for each window.
    int64_t start;
    int64_t end;
    Layer layer;
};

// The end is rounded from the summed time, not from a rounded length, so that a piece starting at
// the second where another ends shares its frame, without a gap or an overlap. A piece's own sound
// keeps the layer's default volume of 1 and has no fades.
QList<Placed> placeAll(const CompositionPlan& plan) {
    QList<Placed> placed;
    for (const CompositionPiece& piece : plan.pieces) {
        if (piece.hasSound)
            placed.append({frameAt(piece.start), frameAt(piece.start + piece.length()),
                           Layer{piece.file, frameAt(piece.source.start)}});
    }
    for (const MusicLane& lane : plan.lanes) {
        for (const LaneClip& clip : lane.clips)
            placed.append(
                {frameAt(clip.start), frameAt(clip.end()),
                 Layer{clip.file, frameAt(clip.sourceStart), 0, 0, clip.volume, clip.ramps}});
    }
    return placed;
}

// The windows of the blocks, in frames of the timeline.
QList<std::pair<int64_t, int64_t>> windows(int64_t total) {
    const int64_t block = frameAt(blockLength), shortest = frameAt(0.5);
    QList<std::pair<int64_t, int64_t>> made;
    for (int64_t start = 0; start < total; start += block) {
        const int64_t end = std::min(start + block, total);
        // For a timeline of 60.3 s the second window would hold 14400 frames, fewer than 24000, so
        // the first grows to 60.3 s. A timeline of 0.3 s still gets a block, as there is none
        // before it to join.
        if (!made.isEmpty() && end - start < shortest)
            made.last().second = end;
        else
            made.append({start, end});
    }
    return made;
}

// What falls of the placed sound within the window, moved to the window's start.
std::optional<Layer> within(const Placed& placed, int64_t start, int64_t end) {
    const int64_t from = std::max(placed.start, start), to = std::min(placed.end, end);
    if (to <= from)
        return std::nullopt;
    Layer layer = placed.layer;
    // A sound lying from 50 s to 130 s, seen in the window from 60 s to 120 s, skips 480000 frames
    // of its file, starts at frame 0 of the block and lasts 2880000.
    layer.from += from - placed.start;
    layer.at = from - start;
    layer.length = to - from;
    // Ramps come in timeline seconds and are moved, not cut. One that began in an earlier block
    // gets a negative start, so its fade goes on at the level it had reached.
    for (VolumeRamp& ramp : layer.ramps)
        ramp.start -= double(start) / sampleRate;
    return layer;
}

// The layer's gain at the frame of its block.
float gainAt(const Layer& layer, int64_t frame) {
    const double t = double(frame) / sampleRate;
    double gain = layer.volume;
    for (const VolumeRamp& ramp : layer.ramps) {
        // The clamp holds a fade-in at 0 before its start and a fade-out at 0 after its end. Only
        // the direction of from and to counts: one second into a fade-out of four, the share is
        // 0.25 and the gain 0.75 of the volume.
        const double share = std::clamp((t - ramp.start) / ramp.length, 0.0, 1.0);
        gain *= ramp.to > ramp.from ? share : 1 - share;
    }
    return float(gain);
}

// Whether the frame of the block lies within one of the layer's fades, where its gain changes.
bool isFading(const Layer& layer, int64_t frame) {
    const double t = double(frame) / sampleRate;
    return std::ranges::any_of(layer.ramps, [&](const VolumeRamp& ramp) {
        return t >= ramp.start && t < ramp.start + ramp.length;
    });
}

// The next frame after `frame` where a fade of the layer starts or ends, if before `end`.
int64_t nextChange(const Layer& layer, int64_t frame, int64_t end) {
    int64_t next = end;
    for (const VolumeRamp& ramp : layer.ramps) {
        for (const double edge : {ramp.start, ramp.start + ramp.length}) {
            // Rounded up to the first frame at or past the edge, where isFading() changes its
            // answer.
            const auto at = int64_t(std::ceil(edge * sampleRate));
            // Only a later frame counts, so each run in add() holds at least one frame and its
            // loop moves on.
            if (at > frame && at < next)
                next = at;
        }
    }
    return next;
}

// Adds count frames of the samples from frame `offset` on, as the block's frames from `at`, to
// `into`, which begins at the block's frame `first`. Between fades the gain holds, and is
// reckoned once.
void add(const Layer& layer, const std::vector<float>& samples, int64_t offset, int64_t at,
         int64_t count, int64_t first, std::span<float> into) {
    // Adds to what `into` already holds, so the caller clears it first. The samples must reach to
    // frame offset + count, and `into` must cover all frames from `at` to the end.
    const int64_t end = at + count;
    for (int64_t from = at; from < end;) {
        const int64_t to = nextChange(layer, from, end);
        const float* source = samples.data() + 2 * (offset + from - at);
        float* target = into.data() + 2 * (from - first);
        // A run ends at the next fade edge, so its first frame answers for the whole of it.
        if (isFading(layer, from)) {
            for (int64_t i = 0; i < to - from; ++i) {
                const float gain = gainAt(layer, from + i);
                target[2 * i] += gain * source[2 * i];
                target[2 * i + 1] += gain * source[2 * i + 1];
            }
        } else {
            const float gain = gainAt(layer, from);
            for (int64_t i = 0; i < 2 * (to - from); ++i)
                target[i] += gain * source[i];
        }
        from = to;
    }
}

} // namespace

QString Block::name() const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The leading text is part of every name. Change it whenever the mixing changes, or blocks
    // written earlier would be found again and played with the old sound.
    hash.addData(QByteArrayLiteral("block 1\n") + QByteArray::number(qint64(frames)));
    for (const Layer& layer : layers) {
        const QFileInfo info(layer.file);
        hash.addData(QFile::encodeName(layer.file) + '\n');
        // Size and time are read from the disk at each call, so a changed source file gives its
        // blocks new names. The block's window is left out, which lets the same sound be found
        // again elsewhere on the timeline.
        for (const qint64 value : {qint64(info.size()), info.lastModified().toMSecsSinceEpoch(),
                                   qint64(layer.from), qint64(layer.at), qint64(layer.length)})
            hash.addData(QByteArray::number(value) + ' ');
        hash.addData(QByteArray::number(layer.volume, 'g', 9));
        for (const VolumeRamp& ramp : layer.ramps)
            for (const double value : {ramp.start, ramp.length, double(ramp.from), double(ramp.to)})
                hash.addData(' ' + QByteArray::number(value, 'f', 9));
        hash.addData("\n");
    }
    return QString::fromLatin1(hash.result().toHex().left(32)) + ".caf";
}

QList<Block> blocks(const CompositionPlan& plan) {
    const QList<Placed> placed = placeAll(plan);
    QList<Block> made;
    for (const auto& [start, end] : windows(frameAt(plan.duration))) {
        Block block{{double(start) / sampleRate, double(end) / sampleRate}, end - start};
        for (const Placed& one : placed) {
            // Layers keep the order of placement, which also enters the name.
            if (std::optional<Layer> layer = within(one, start, end))
                block.layers.append(std::move(*layer));
        }
        made.append(std::move(block));
    }
    return made;
}

Result<BlockMixer> BlockMixer::of(const Block& block, SoundStretches& stretches) {
    constexpr int64_t stretchFrames = SoundStretches::stretchFrames;
    BlockMixer mixer;
    for (const Layer& layer : block.layers) {
        Sounding sounding{layer, layer.from / stretchFrames, {}};
        // The last frame played is one before the end; without the -1, a layer ending right at a
        // stretch's border would decode one stretch too many. within() makes no empty layers, so
        // length is at least 1.
        const int64_t last = (layer.from + layer.length - 1) / stretchFrames;
        for (int64_t index = sounding.firstStretch; index <= last; ++index) {
            Result<SoundStretches::Samples> samples = stretches.stretch(layer.file, index);
            if (!samples)
                return samples.error();
            sounding.stretches.append(std::move(*samples));
        }
        mixer.m_layers.append(std::move(sounding));
    }
    return mixer;
}

void BlockMixer::fill(int64_t first, std::span<float> into) const {
    constexpr int64_t stretchFrames = SoundStretches::stretchFrames;
    // Layers are added on top of one another, and frames that no layer covers must come out
    // silent.
    std::ranges::fill(into, 0.0f);
    const int64_t end = first + int64_t(into.size() / 2);
    for (const Sounding& sounding : m_layers) {
        const Layer& layer = sounding.layer;
        int64_t at = std::max(first, layer.at);
        const int64_t until = std::min(end, layer.at + layer.length);
        // A layer wholly outside the span has `until` at or before `at` and is skipped.
        while (at < until) {
            const int64_t frame = layer.from + (at - layer.at);
            const int64_t offset = frame % stretchFrames;
            // Each step ends at the stretch's border. With stretches of 100 frames, a layer from
            // frame 250 takes 50 frames at offset 50 of its first held stretch, then goes on at
            // offset 0 of the next.
            const int64_t count = std::min(stretchFrames - offset, until - at);
            const auto& samples =
                *sounding.stretches[frame / stretchFrames - sounding.firstStretch];
            add(layer, samples, offset, at, count, first, into);
            at += count;
        }
    }
}

} // namespace soundtrack
