// The runs of the video editor's changes: clip edits, written videos, cut starts and edits of a
// video's sequence. Clips and videos are encoded on the media worker; the file queue only picks
// their names, takes their digests and keeps their records.
#include "model/change_engine.h"

#include "core/haptics.h"
#include "core/preference.h"
#include "core/selection_store.h"
#include "core/time_text.h"
#include "platform/paths.h"
#include "platform/settings.h"

namespace {

// Clip edits and written videos need the video layer's media work, which this build lacks.
Error noVideoEditor() {
    return Error::other(
        QCoreApplication::translate("ChangeEngine", "Video edits can\u2019t be made here."));
}

} // namespace

QCoro::Task<Status> ChangeEngine::mediaWork(std::function<Status(MediaWork&)> job) {
    ++m_mediaJobs;
    auto encoding =
        m_mediaQueue.run([media = m_media, job = std::move(job)] { return job(*media); });
    const Status done = co_await encoding;
    --m_mediaJobs;
    co_return done;
}

QCoro::Task<Result<QList<ClipRecord>>> ChangeEngine::cutClips(std::shared_ptr<SelectionStore> store,
                                                              QString video,
                                                              QList<TimeRange> ranges) {
    QList<ClipRecord> made;
    std::optional<Error> failure;
    for (const TimeRange& range : ranges) {
        auto naming = fileWork([store, video, label = m_media->label(range)] {
            return store->clipDestination(video, label);
        });
        const Result<QString> target = co_await naming;
        if (!target) {
            failure = target.error();
            break;
        }
        const bool precise = Settings::current().boolean(Preference::preciseClips).value_or(false);
        auto cutting = mediaWork([video, range, target = *target, precise](MediaWork& media) {
            return media.cutClip(video, range, target, precise);
        });
        const Status cut = co_await cutting;
        if (!cut) {
            failure = cut.error();
            break;
        }
        auto recording = fileWork([store, video, range, target = *target]() -> Result<ClipRecord> {
            const Result<QString> digest = SelectionStore::digest(target);
            if (!digest)
                return digest.error();
            const ClipRecord clip{paths::lastComponent(video),  range.start, range.end,
                                  paths::lastComponent(target), *digest,     std::nullopt};
            if (Status recorded = store->recordClip(clip); !recorded)
                return recorded.error();
            return clip;
        });
        const Result<ClipRecord> recorded = co_await recording;
        if (!recorded) {
            failure = recorded.error();
            break;
        }
        made.append(*recorded);
    }
    if (!failure)
        co_return made;
    auto removing = deleteClips(store, made);
    (void)co_await removing;
    co_return *failure;
}

QCoro::Task<Status> ChangeEngine::deleteClips(std::shared_ptr<SelectionStore> store,
                                              QList<ClipRecord> clips) {
    auto deleting = fileWork([store, clips]() -> Status {
        for (const ClipRecord& clip : clips) {
            if (Status deleted = store->deleteClip(clip); !deleted)
                return deleted;
        }
        return success();
    });
    co_return co_await deleting;
}

// Forwards the ranges to add become clips and the clips to remove go; backwards the clips made
// go and those removed are cut again, and the change remembers the new ones for a redo.
ChangeEngine::ChangeTask ChangeEngine::applyClips(ChangeRun run) {
    if (!m_media)
        co_return noVideoEditor();
    ClipEdit edit = std::get<Change::Clips>(run.change.kind).edit;
    const QList<ClipRecord> going = run.forward ? edit.remove : edit.added;
    QList<TimeRange> coming = edit.add;
    if (!run.forward) {
        coming.clear();
        for (const ClipRecord& clip : edit.remove)
            coming.append(TimeRange{clip.start, clip.end});
    }
    auto cutting = cutClips(run.store, run.change.source, coming);
    const Result<QList<ClipRecord>> made = co_await cutting;
    if (!made)
        co_return made.error();
    auto deleting = deleteClips(run.store, going);
    if (const Status deleted = co_await deleting; !deleted) {
        auto undoing = deleteClips(run.store, *made);
        (void)co_await undoing;
        co_return deleted.error();
    }
    if (run.forward)
        edit.added = *made;
    else
        edit.remove = *made;
    m_effects.reloadDestinationContents();
    Change finished = run.change;
    finished.kind = Change::Clips{edit};
    finished.id = QUuid::createUuid();
    co_return finished;
}

ChangeEngine::ChangeTask ChangeEngine::writeVideo(ChangeRun run) {
    if (!m_media)
        co_return noVideoEditor();
    Change::Render render = std::get<Change::Render>(run.change.kind);
    const QString video = run.change.source;
    auto naming = fileWork([store = run.store, video, label = tr("edited")] {
        return store->clipDestination(video, label);
    });
    const Result<QString> output = co_await naming;
    if (!output)
        co_return output.error();
    auto writing = mediaWork([video, state = render.state, output = *output](MediaWork& media) {
        return media.render(video, state, output);
    });
    if (const Status written = co_await writing; !written)
        co_return written.error();
    auto digesting = fileWork([output = *output] { return SelectionStore::digest(output); });
    const Result<QString> digest = co_await digesting;
    if (!digest)
        co_return digest.error();
    Haptics::commit();
    render.output = *output;
    render.digest = *digest;
    Change finished = run.change;
    finished.kind = render;
    finished.id = QUuid::createUuid();
    co_return finished;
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
