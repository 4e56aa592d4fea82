#pragma once

#include "core/time_range.h"
#include "model/edit_state.h"
#include "model/media_work.h"
#include "platform/error.h"
#include "video/clip_exporter_failure.h"

#include <QString>

// Writes clips and edited videos. Every file is written under a hidden temporary name beside its
// target and moved into place only when complete and read back whole (each stream there, its
// first frame decoding, as long as asked: see writtenmedia), never over an existing file; the
// temporary is removed when anything fails, and a failure names the file being made or its
// folder, never the temporary. A source cut short before the part written from it ends fails the
// write before anything is written, naming the source and where its picture ends. The container
// follows the target's extension where it can hold what is written, else it is a QuickTime movie
// under the target's name. Each write blocks until done: on a worker only.
namespace ClipExporter {

// The time label of a clip's file name: its start and end as formatTime writes them, joined by
// an en dash, with full stops in place of colons ("1.05–2.10").
QString label(const TimeRange& range);

// Writes the range of the video to target. Quick: the packets are copied from the keyframe at or
// before the start, and players start on the start where the container keeps an edit list.
// Precise: decoded and encoded again from the first frame at or after the start.
Status cut(const QString& video, const TimeRange& range, const QString& target, bool precise);

// Writes the edit of the video to target. An edit of nothing but pieces of the video itself, in
// one frame and without music, is copied without decoding when the copy shows exactly the
// pieces' frames (see streamcopy::Fit::exact), falling back once to encoding when that fails for
// any reason; any other edit is encoded.
Status render(const QString& video, const EditState& edit, const QString& target);

// The model's media work, done by the functions above.
class Work final : public MediaWork {
public:
    QString label(const TimeRange& range) const override;
    Status cutClip(const QString& video, const TimeRange& range, const QString& target,
                   bool precise) override;
    Status render(const QString& video, const EditState& edit, const QString& target) override;
};

} // namespace ClipExporter
