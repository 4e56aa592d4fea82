// The runs of the video editor's changes: clip edits, written videos, cut starts and edits of a
// video's sequence.
#include "model/gallery_model.h"

#include "core/haptics.h"
#include "core/time_text.h"

namespace {

// Clip edits and written videos need the video editor's exporter, which this build lacks.
Error noVideoEditor() {
    return Error::other(
        QCoreApplication::translate("GalleryModel", "Video edits can\u2019t be made here."));
}

} // namespace

GalleryModel::ChangeTask GalleryModel::applyClips(ChangeRun) {
    co_return noVideoEditor();
}

GalleryModel::ChangeTask GalleryModel::writeVideo(ChangeRun) {
    co_return noVideoEditor();
}

GalleryModel::ChangeTask GalleryModel::setCutStart(ChangeRun run) {
    if (run.forward) {
        Haptics::tap();
        if (!run.quiet)
            notify(tr("Cut started at %1 \u00b7 press C to finish")
                       .arg(formatTime(std::get<Change::CutStart>(run.change.kind).time)),
                   QStringLiteral("scissors"), false, std::nullopt);
    } else if (!run.quiet) {
        notify(tr("Cut start removed"), QStringLiteral("arrow.uturn.backward"), false,
               std::nullopt);
    }
    co_return run.change;
}

GalleryModel::ChangeTask GalleryModel::applySequence(ChangeRun run) {
    const Change::Sequence& sequence = std::get<Change::Sequence>(run.change.kind);
    applyEdit(run.forward ? sequence.after : sequence.before, run.change.source);
    co_return run.change;
}

// The video gets its edit back the next time it is shown.
void GalleryModel::applyEdit(const EditState& state, const QString& url) {
    m_sequences.insert(url, state);
}
