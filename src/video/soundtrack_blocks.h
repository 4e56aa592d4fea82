#pragma once

#include "core/time_range.h"
#include "media/sound_stretches.h"
#include "model/composition_plan.h"
#include "platform/error.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <span>

// Playback's soundtrack, mixed by the application itself in blocks of a minute of the timeline
// from the files' sound decoded once (sound_stretches.h): the pieces' own sound where they start,
// and the lane clips at their volumes and fades. Each block is a file named by everything its
// sound is made of, so that a trim renders only the blocks from the trim on and the others are
// found again; blocks render side by side, and mpv opens about one file a minute. The exporter
// keeps its filter graph (soundtrack.h) over the same plan.
namespace soundtrack {

// The length of a block; a last bit shorter than half a second joins the block before it.
inline constexpr double blockLength = 60;

// One sound laid into a block: `length` frames of the file's sound from frame `from` of its own
// time, placed `at` frames into the block, at its volume with its fades (their starts in seconds
// from the block's start).
struct Layer {
    QString file;
    int64_t from = 0;
    int64_t at = 0;
    int64_t length = 0;
    float volume = 1;
    QList<VolumeRamp> ramps = {};

    bool operator==(const Layer&) const = default;
};

// A stretch of the timeline and the sounds laid into it; frames at the soundtrack's rate.
struct Block {
    TimeRange window;
    int64_t frames = 0;
    QList<Layer> layers = {};

    // A file name made of the block's length and each layer's file (path, size and modification
    // time), placing and gain: blocks of the same sound have the same name, wherever they lie.
    QString name() const;
    bool operator==(const Block&) const = default;
};

// The blocks that cover the plan's timeline one after another; none when it is empty.
QList<Block> blocks(const CompositionPlan& plan);

// Mixes a block's sound a little at a time, from the decoded stretches it holds.
class BlockMixer {
public:
    // Takes the stretches the block's layers play, decoding the missing ones; an error when a
    // file's sound can't be read.
    static Result<BlockMixer> of(const Block& block, SoundStretches& stretches);

    // The frames of the block from `first` on, as interleaved left and right samples.
    void fill(int64_t first, std::span<float> into) const;

private:
    // A layer and the stretches it plays, from the one holding its first frame.
    struct Sounding {
        Layer layer;
        int64_t firstStretch = 0;
        QList<SoundStretches::Samples> stretches;
    };

    QList<Sounding> m_layers;
};

} // namespace soundtrack
