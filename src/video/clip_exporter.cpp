#include "video/clip_exporter.h"

#include "core/selection_store.h"
#include "core/time_text.h"
#include "media/encoder.h"
#include "platform/file_ops.h"
#include "platform/temporaries.h"
#include "video/composition_probe.h"
#include "video/containers.h"
#include "video/export_jobs.h"
#include "video/stream_copy.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace ClipExporter {
namespace {

Error failure(Failure::Kind kind, std::optional<QString> detail = std::nullopt) {
    return Error::media(Failure{kind, std::move(detail)}.message());
}

// Writes through a hidden temporary file beside the target, which write fills; a target that is
// already there is never touched, and no temporary stays after a failure.
Status writeThrough(const QString& target, const std::function<Status(const QString&)>& write) {
    if (fileops::occupied(target))
        return Error::fileExists(target);
    const QString temporary =
        QFileInfo(target).absolutePath() + '/' + Temporaries::name(SelectionStore::exportPrefix);
    Status written = write(temporary);
    if (written)
        written = fileops::moveNoReplace(temporary, target);
    if (!written) {
        written = Temporaries::told(written.error(), temporary, target);
        QFile::remove(temporary);
    }
    return written;
}

// Encodes the job into path, in the container for a file of that extension.
Status encode(encoder::Job job, const QString& path, const QString& extension) {
    QList<int> codecs;
    if (job.video)
        codecs.append(AV_CODEC_ID_H264);
    if (job.audio)
        codecs.append(AV_CODEC_ID_AAC);
    job.container = containers::muxerFor(extension, codecs);
    if (codecs.isEmpty() || job.container.isEmpty())
        return failure(Failure::Kind::unsupported);
    job.target = path;
    const Status encoded = encoder::encode(job);
    if (!encoded && encoded.error().kind() == Error::Kind::media)
        return failure(Failure::Kind::failed, encoded.error().message());
    return encoded;
}

// Nothing but pieces of the video itself, all in its own frame, and no music over them.
bool copyable(const CompositionPlan& plan, const QString& video) {
    return plan.lanes.isEmpty() && !plan.needsFitting &&
           std::ranges::all_of(plan.pieces,
                               [&](const CompositionPiece& piece) { return piece.file == video; });
}

QList<TimeRange> sources(const CompositionPlan& plan) {
    QList<TimeRange> ranges;
    for (const CompositionPiece& piece : plan.pieces)
        ranges.append(piece.source);
    return ranges;
}

} // namespace

QString label(const TimeRange& range) {
    QString text = formatTime(range.start) + u'\u2013' + formatTime(range.end);
    return text.replace(':', '.');
}

Status cut(const QString& video, const TimeRange& range, const QString& target, bool precise) {
    const QString extension = QFileInfo(target).suffix();
    return writeThrough(target, [&](const QString& path) -> Status {
        if (!precise)
            return streamcopy::write(video, {range}, true, path, extension,
                                     streamcopy::Fit::keyframes);
        Result<encoder::Job> job = exportjobs::cut(video, range);
        if (!job)
            return job.error();
        return encode(*job, path, extension);
    });
}

Status render(const QString& video, const EditState& edit, const QString& target) {
    const Result<CompositionPlan> plan = composition::probe(video, edit);
    if (!plan)
        return plan.error();
    if (plan->pieces.isEmpty())
        return failure(Failure::Kind::failed);
    const QString extension = QFileInfo(target).suffix();
    if (copyable(*plan, video)) {
        const Status copied = writeThrough(target, [&](const QString& path) {
            return streamcopy::write(video, sources(*plan), plan->ownSound, path, extension,
                                     streamcopy::Fit::exact);
        });
        if (copied)
            return copied;
    }
    return writeThrough(target, [&](const QString& path) {
        return encode(exportjobs::render(*plan), path, extension);
    });
}

QString Work::label(const TimeRange& range) const {
    return ClipExporter::label(range);
}

Status Work::cutClip(const QString& video, const TimeRange& range, const QString& target,
                     bool precise) {
    return cut(video, range, target, precise);
}

Status Work::render(const QString& video, const EditState& edit, const QString& target) {
    return ClipExporter::render(video, edit, target);
}

} // namespace ClipExporter
