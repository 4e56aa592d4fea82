// The runs of the video editor's changes: clip edits, written videos, cut starts and edits of a
// video's sequence. Clips and videos are encoded on the media worker; the file queue only picks
// their names, takes their digests and keeps their records.
#include "model/change_engine.h"

#include "core/display_names.h"
#include "core/haptics.h"
#include "core/preference.h"
#include "core/selection_store.h"
#include "core/time_text.h"
#include "model/clip_edit.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/trash.h"

namespace {

// Clip edits and written videos need the video layer's media work, which this build lacks.
Error noVideoEditor() {
    // A free function has no tr() of its own, so the class name is given as the translation
    // context.
    return Error::other(
        QCoreApplication::translate("ChangeEngine", "Video edits can\u2019t be made here."));
}

// Keeps only the times, in the same order. The old file name and digest are dropped because a clip
// that is cut again gets new ones.
QList<TimeRange> rangesOf(const QList<ClipRecord>& clips) {
    QList<TimeRange> ranges;
    for (const ClipRecord& clip : clips)
        ranges.append(TimeRange{clip.start, clip.end});
    return ranges;
}

} // namespace

// Needs m_media to be set, which the runs check first. The job holds its own pointer, so replacing
// the media work meanwhile doesn't take it away from a running encode. The count also covers the
// time a job waits for the worker.
QCoro::Task<Status> ChangeEngine::mediaWork(std::function<Status(MediaWork&)> job) {
    ++m_mediaJobs;
    auto encoding =
        m_mediaQueue.run([media = m_media, job = std::move(job)] { return job(*media); });
    const Status done = co_await encoding;
    --m_mediaJobs;
    co_return done;
}

// All or nothing, one range after another, with made[i] cut from ranges[i]; applyClips relies on
// that order. If the third of three ranges fails, the two clips made are discarded and the third's
// error is returned. No ranges give an empty list and no error.
QCoro::Task<Result<QList<ClipRecord>>> ChangeEngine::cutClips(std::shared_ptr<SelectionStore> store,
                                                              QString video,
                                                              QList<TimeRange> ranges) {
    QList<ClipRecord> made;
    for (const TimeRange& range : ranges) {
        auto cutting = cutClip(store, video, range);
        const Result<ClipRecord> clip = co_await cutting;
        if (!clip) {
            auto discarding = discardClips(store, made);
            co_await discarding;
            co_return clip.error();
        }
        made.append(*clip);
    }
    co_return made;
}

// Goes back and forth between the queues: the name is picked on the file queue, the clip is
// encoded on the media worker, and the digest and record are made on the file queue once the file
// is complete.
QCoro::Task<Result<ClipRecord>> ChangeEngine::cutClip(std::shared_ptr<SelectionStore> store,
                                                      QString video, TimeRange range) {
    auto naming = fileWork([store, video, label = m_media->label(range)] {
        return store->clipDestination(video, label);
    });
    const Result<QString> target = co_await naming;
    if (!target)
        co_return target.error();
    // Read for every clip: the setting may change while a run waits.
    const bool precise = Settings::current().boolean(Preference::preciseClips).value_or(false);
    auto cutting = mediaWork([video, range, target = *target, precise](MediaWork& media) {
        return media.cutClip(video, range, target, precise);
    });
    if (const Status cut = co_await cutting; !cut)
        co_return cut.error();
    auto recording = fileWork([store, video, range, target = *target]() -> Result<ClipRecord> {
        // The inner function brings both ways to fail, taking the digest and saving the record, to
        // one result, so that the clean-up after it covers either.
        const Result<ClipRecord> recorded = [&]() -> Result<ClipRecord> {
            const Result<QString> digest = SelectionStore::digest(target);
            if (!digest)
                return digest.error();
            // The record holds file names instead of full paths; the folders they belong to are
            // those of the store.
            const ClipRecord clip{paths::lastComponent(video),  range.start, range.end,
                                  paths::lastComponent(target), *digest,     std::nullopt};
            if (Status saved = store->recordClip(clip); !saved)
                return saved.error();
            return clip;
        }();
        // A file without a record would be out of every undo's reach.
        if (!recorded)
            (void)Trash::moveToTrash(target);
        return recorded;
    });
    co_return co_await recording;
}

QCoro::Task<> ChangeEngine::discardClips(std::shared_ptr<SelectionStore> store,
                                         QList<ClipRecord> clips) {
    // Nothing was made before the first cut failed, so no job is queued.
    if (clips.isEmpty())
        co_return;
    auto discarding = fileWork([store, clips]() -> Status {
        for (const ClipRecord& clip : clips)
            (void)store->deleteClip(clip);
        return success();
    });
    (void)co_await discarding;
}

// Forwards the ranges to add become clips and the clips to remove go; backwards the clips made
// go and those removed are cut again. Each run returns what the run the other way needs, and
// the history's entries follow clips cut again under new digests.
ChangeEngine::ChangeTask ChangeEngine::applyClips(ChangeRun run) {
    // Checked before the direction is looked at, so an edit that would only remove clips fails
    // here too.
    if (!m_media)
        co_return noVideoEditor();
    const ClipEdit edit = std::get<Change::Clips>(run.change.kind).edit;
    // Take an edit that adds the range 2 to 5 s and removes a clip of 10 to 14 s. Forwards, 2 to 5
    // is cut and the old clip goes; backwards, the clip made from 2 to 5 goes and 10 to 14 is cut
    // again.
    const QList<ClipRecord> going = run.forward ? edit.remove : edit.added;
    const QList<TimeRange> coming = run.forward ? edit.add : rangesOf(edit.remove);
    if (!coming.isEmpty())
        m_effects.reportProgress(tr("Cutting\u2026"), QStringLiteral("scissors"));
    const QString destination = run.store->destinationFolder();
    // Asked before the cutting starts, because afterwards the folder exists either way and the
    // first clip could no longer be told from a later one.
    auto looking = fileWork([destination] { return Result<bool>(fileops::exists(destination)); });
    const Result<bool> existed = co_await looking;
    // New clips are cut before old ones are deleted. If a cut fails, the clips due to go are all
    // still there and the run can end without having changed anything.
    auto cutting = cutClips(run.store, run.change.source, coming);
    const Result<QList<ClipRecord>> made = co_await cutting;
    if (!made)
        co_return made.error();
    // The first clip into a destination makes its folder, which the trees then show.
    if (existed && !*existed && !made->isEmpty())
        m_effects.refreshFolder(paths::parent(destination));
    QList<ClipRecord> removed;
    std::optional<Error> failure;
    // Stops at the first clip that can't be deleted. removed then holds those already gone, which
    // decides below between giving up and keeping a partial run.
    for (const ClipRecord& clip : going) {
        auto deleting = fileWork([store = run.store, clip] { return store->deleteClip(clip); });
        if (const Status deleted = co_await deleting; !deleted) {
            failure = deleted.error();
            break;
        }
        removed.append(clip);
    }
    // No old clip has gone yet, so discarding the new ones brings back the state before the run,
    // and the change can fail as a whole.
    if (failure && removed.isEmpty()) {
        auto discarding = discardClips(run.store, *made);
        co_await discarding;
        co_return *failure;
    }
    // Some went: the run keeps what it did, and its entry takes back only that.
    if (failure)
        m_effects.alert(failure->message());
    // These are the clips that the new ones stand in for: on a redo those of the earlier forward
    // run, on an undo those the edit had removed. They pair by index, hence the size check. On a
    // first forward run added is still empty, so there is nothing to map.
    const QList<ClipRecord>& replaced = run.forward ? edit.added : edit.remove;
    if (replaced.size() == made->size()) {
        QHash<QString, ClipRecord> replacements;
        for (qsizetype i = 0; i < made->size(); ++i)
            replacements.insert(replaced[i].id(), (*made)[i]);
        if (!replacements.isEmpty())
            m_effects.remapClips(replacements);
    }
    m_effects.clipsChanged(
        {run.store->sourceFolder(), run.store->destinationFolder(), removed, *made, going});
    ClipEdit recorded = edit;
    if (run.forward) {
        // Lists only clips that really went, so an undo doesn't cut again one that was never
        // deleted.
        recorded.remove = failure ? removed : edit.remove;
        recorded.added = *made;
    } else {
        // A redo has to delete the clips just cut, whose names and digests differ from those of
        // the clips first removed.
        recorded.remove = *made;
        if (failure) {
            // If three clips were to go and only the first did, add becomes that clip's range and
            // added that clip. A redo then cuts one range, and its single result pairs with the
            // one entry in added.
            recorded.add = rangesOf(removed);
            recorded.added = removed;
        }
    }
    reportClips(run, edit, *made);
    Change finished = run.change;
    finished.kind = Change::Clips{recorded};
    finished.id = QUuid::createUuid();
    co_return finished;
}

void ChangeEngine::reportClips(const ChangeRun& run, const ClipEdit& edit,
                               const QList<ClipRecord>& made) {
    // The edit carries its name as untranslated text. The translation is for display only; the
    // comparisons below use the raw name.
    const QString name =
        QCoreApplication::translate("GalleryModel", edit.name.toUtf8().constData());
    if (!run.forward) {
        if (!run.quiet)
            m_effects.report(tr("Undid %1").arg(name), QStringLiteral("arrow.uturn.backward"),
                             std::nullopt);
        return;
    }
    const QString folder = DisplayNames::name(run.store->destinationFolder());
    const auto times = [](double start, double end) {
        return formatTime(start) + QStringLiteral("\u2013") + formatTime(end);
    };
    // With several clips the message gives the times of the first and reveals that one. The haptic
    // is outside the quiet check, because quiet holds back only messages.
    if (edit.name == ClipEdit::saveToFolderName && !made.isEmpty()) {
        Haptics::commit();
        const ClipRecord& first = made.first();
        if (!run.quiet)
            m_effects.report(tr("Saved %1 to %2").arg(times(first.start, first.end), folder),
                             QStringLiteral("folder.badge.plus"),
                             Toast::Action::reveal(
                                 paths::appending(run.store->destinationFolder(), first.fileName)));
    } else if (edit.name == ClipEdit::cutName && !edit.add.isEmpty()) {
        Haptics::commit();
        // The times come from the range asked for, not from a clip that was made.
        const TimeRange& first = edit.add.first();
        if (!run.quiet)
            m_effects.report(tr("Cut %1 \u00b7 in %2").arg(times(first.start, first.end), folder),
                             QStringLiteral("scissors"), std::nullopt);
    } else if (!run.quiet) {
        m_effects.report(name, QStringLiteral("scissors"), std::nullopt);
    }
}

// The output is chosen anew on every forward run: an earlier run's name may be taken by now.
ChangeEngine::ChangeTask ChangeEngine::writeVideo(ChangeRun run) {
    if (!m_media)
        co_return noVideoEditor();
    // A copy that is filled in as the run goes on: it still holds an earlier run's output and
    // digest until both are replaced at the end.
    Change::Render render = std::get<Change::Render>(run.change.kind);
    const QString video = run.change.source;
    if (!run.quiet)
        m_effects.reportProgress(tr("Making the video\u2026"), QStringLiteral("film.stack"));
    const QString destination = run.store->destinationFolder();
    auto naming = fileWork([store = run.store, video, label = tr("edited"), destination] {
        // Looked up in the same job as the naming and before it, since naming may make the folder.
        const bool existed = fileops::exists(destination);
        const Result<QString> named = store->clipDestination(video, label);
        return named ? Result<std::pair<QString, bool>>(
                           std::pair{*named, !existed && fileops::exists(destination)})
                     : Result<std::pair<QString, bool>>(named.error());
    });
    const Result<std::pair<QString, bool>> named = co_await naming;
    if (!named)
        co_return named.error();
    const Result<QString> output = named->first;
    // Naming the first video written into a destination makes its folder, which the trees then
    // show.
    if (named->second)
        m_effects.refreshFolder(paths::parent(destination));
    auto writing = mediaWork([video, state = render.state, output = *output](MediaWork& media) {
        return media.render(video, state, output);
    });
    // No output has been recorded yet, so a failed encode leaves the history's change as it was.
    if (const Status written = co_await writing; !written)
        co_return written.error();
    auto digesting = fileWork([output = *output] {
        const Result<QString> digest = SelectionStore::digest(output);
        // Without its digest no undo could remove the file.
        if (!digest)
            (void)Trash::moveToTrash(output);
        return digest;
    });
    const Result<QString> digest = co_await digesting;
    if (!digest)
        co_return digest.error();
    Haptics::commit();
    // Set together, and only once the file is complete, because removeVideo touches the file only
    // when both are there.
    render.output = *output;
    render.digest = *digest;
    if (!run.quiet)
        m_effects.report(tr("Saved \u201c%1\u201d to %2")
                             .arg(paths::lastComponent(*output),
                                  DisplayNames::name(run.store->destinationFolder())),
                         QStringLiteral("film.stack"), Toast::Action::reveal(*output));
    Change finished = run.change;
    finished.kind = render;
    finished.id = QUuid::createUuid();
    co_return finished;
}

// Touches no files and can't fail: the run gives feedback and hands the change back as it is. The
// haptic belongs to the forward direction and plays even when messages are held back.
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
    // A reference is enough because run belongs to this coroutine and nothing is awaited while it
    // is in use.
    const Change::Sequence& sequence = std::get<Change::Sequence>(run.change.kind);
    // Each side holds the state to apply, so undo and redo differ only in which one is passed, and
    // the change needs no refilling afterwards.
    m_effects.applyEdit(run.forward ? sequence.after : sequence.before, run.change.source);
    co_return run.change;
}
