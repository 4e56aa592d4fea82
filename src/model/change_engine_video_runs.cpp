// The runs of the video editor's changes: clip edits, written videos, cut starts and edits of a
// video's sequence.
#include "model/change_engine.h"

#include "core/haptics.h"
#include "core/time_text.h"

namespace {

// Clip edits and written videos need the video editor's exporter, which this build lacks.
Error noVideoEditor() {
    return Error::other(
        QCoreApplication::translate("ChangeEngine", "Video edits can\u2019t be made here."));
}

} // namespace

ChangeEngine::ChangeTask ChangeEngine::applyClips(ChangeRun) {
    co_return noVideoEditor();
}

ChangeEngine::ChangeTask ChangeEngine::writeVideo(ChangeRun) {
    co_return noVideoEditor();
}

ChangeEngine::ChangeTask ChangeEngine::setCutStart(ChangeRun run) {
    if (run.forward) {
        Haptics::tap();
        if (!run.quiet)
            m_effects.report(tr("Cut started at %1 \u00b7 press C to finish")
                                 .arg(formatTime(std::get<Change::CutStart>(run.change.kind).time)),
                             QStringLiteral("scissors"), std::nullopt);
    } else if (!run.quiet) {
        m_effects.report(tr("Cut start removed"), QStringLiteral("arrow.uturn.backward"),
                         std::nullopt);
    }
    co_return run.change;
}

ChangeEngine::ChangeTask ChangeEngine::applySequence(ChangeRun run) {
    const Change::Sequence& sequence = std::get<Change::Sequence>(run.change.kind);
    m_effects.applyEdit(run.forward ? sequence.after : sequence.before, run.change.source);
    co_return run.change;
}
