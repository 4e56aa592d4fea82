// Recording changes and the executor: the batch with its roll-back and the dispatch by kind.
#include "model/gallery_model.h"

#include "core/selection_store.h"
#include "model/overloaded.h"

#include <algorithm>

// Runs changes as queued steps and keeps the undo and redo stacks in line with what succeeded. A
// step asks its producer for the change, executes it, then hands the finished change to the
// completion or publishes the error. Batches go to runBatch, which calls execute again for each
// part; single changes go to dispatch, where kind and direction choose the worker. A batch and its
// parts share m_pendingList, m_pendingLikes and m_deferredStores, and a value in m_pendingList is
// what tells a part that it runs inside a batch.
void GalleryModel::perform(Change change, std::function<void()> onFailure,
                           std::function<void()> then) {
    run([change] { return std::optional<Change>(change); }, true, std::move(onFailure),
        [this, then = std::move(then)](const Change&, const Change& finished) {
            // The redo stack goes only when a new change succeeds, not when it is queued.
            setRedoStack({});
            // The finished change is recorded, not the one asked for: a run may return a different
            // one, as runBatch does with a new id and the parts as they came out.
            setUndoStack(m_undoStack + QList<Change>{finished});
            if (then)
                then();
        });
}

void GalleryModel::run(ChangeProducer producer, bool forward, std::function<void()> onFailure,
                       ChangeCompletion completion) {
    enqueue([this, producer = std::move(producer), forward, onFailure = std::move(onFailure),
             completion = std::move(completion)] {
        // runStep takes its arguments by value, so the coroutine keeps its own copies across the
        // co_await.
        return runStep(producer, forward, onFailure, completion);
    });
}

QCoro::Task<> GalleryModel::runStep(ChangeProducer producer, bool forward,
                                    std::function<void()> onFailure, ChangeCompletion completion) {
    // Read only now, so the change sees what every earlier step left.
    const std::optional<Change> change = producer();
    // With nothing to run, the step ends without calling completion or onFailure.
    if (!change)
        co_return;
    auto running = execute(*change, forward, false);
    const Result<Change> finished = co_await running;
    if (finished) {
        completion(*change, *finished);
        co_return;
    }
    if (onFailure)
        onFailure();
    setToast(std::nullopt);
    setErrorMessage(finished.error().message());
}

GalleryModel::ChangeTask GalleryModel::execute(Change change, bool forward, bool quiet) {
    // Batches branch off before a ChangeRun is made, so only single changes get a store here.
    if (std::holds_alternative<Change::Batch>(change.kind)) {
        auto running = runBatch(std::move(change), forward);
        co_return co_await running;
    }
    ChangeRun run{change, forward, quiet, selectionStore(change.folder, change.destination),
                  m_pendingList.has_value()};
    // Inside a batch the store is noted once for the flush at the end, however many parts use it.
    if (run.inBatch && !m_deferredStores.contains(run.store))
        m_deferredStores.append(run.store);
    auto running = dispatch(std::move(run));
    co_return co_await running;
}

// Parts run quietly whatever the batch was asked; the batch's own message always shows. Only the
// outermost batch of a nesting flushes the record stores and applies the collected list changes
// and like marks, once, at its end.
GalleryModel::ChangeTask GalleryModel::runBatch(Change change, bool forward) {
    const Change::Batch batch = std::get<Change::Batch>(change.kind);
    const bool outermost = !m_pendingList.has_value();
    if (outermost) {
        m_pendingList = PendingList{};
        m_pendingLikes = QList<PendingLike>{};
    }
    std::vector<Change> parts = batch.parts;
    // An undo runs the parts backwards: A, B, C is undone as C, B, A.
    if (!forward)
        std::reverse(parts.begin(), parts.end());
    std::vector<Change> done;
    std::optional<Error> failure;
    for (const Change& part : parts) {
        auto running = execute(part, forward, true);
        Result<Change> finished = co_await running;
        if (!finished) {
            failure = finished.error();
            break;
        }
        done.push_back(std::move(*finished));
    }
    // A failed flush counts like a failed part: the whole batch is rolled back although every part
    // ran.
    if (!failure && outermost) {
        auto flushing = flushDeferredStores();
        const Status flushed = co_await flushing;
        if (!flushed)
            failure = flushed.error();
    }
    if (failure) {
        // done is in run order. If undoing A, B, C fails at A, it holds C, B, and the roll-back
        // runs B and then C forward again. A nested batch rolls back only its own parts; the error
        // it returns makes the outer batch roll back the rest.
        auto rollingBack = rollBack(done, !forward);
        co_await rollingBack;
        // The roll-back also ran with m_pendingList set, so its stores and list changes still wait
        // here. The result of this flush is dropped, and the first error is the one returned.
        if (outermost) {
            auto flushing = flushDeferredStores();
            (void)co_await flushing;
            closeBatch();
        }
        co_return *failure;
    }
    if (forward)
        notify(batch.label, QStringLiteral("checkmark.circle"), false, std::nullopt);
    else
        notify(tr("Undid %1").arg(batch.label), QStringLiteral("arrow.uturn.backward"), false,
               std::nullopt);
    if (outermost)
        closeBatch();
    // Back in the batch's own order, so the finished change can be run again in either direction.
    if (!forward)
        std::reverse(done.begin(), done.end());
    Change finished = std::move(change);
    // batch is a separate copy, so its label is still readable after change was moved from.
    finished.kind = Change::Batch{std::move(done), batch.label};
    finished.id = QUuid::createUuid();
    co_return finished;
}

// Last done first; a part that cannot be run back does not stop the others.
QCoro::Task<> GalleryModel::rollBack(std::vector<Change> done, bool forward) {
    for (auto part = done.rbegin(); part != done.rend(); ++part) {
        auto running = execute(*part, forward, true);
        (void)co_await running;
    }
}

void GalleryModel::closeBatch() {
    const PendingList collected = m_pendingList.value_or(PendingList{});
    // Cleared before the calls below, which then run with no batch open. Removals come before
    // insertions, so a path collected in both lists is inserted last.
    m_pendingList.reset();
    removeFromList(QSet<QString>(collected.removed.cbegin(), collected.removed.cend()));
    insertIntoList(collected.added);
    const QList<PendingLike> likes = m_pendingLikes.value_or(QList<PendingLike>{});
    m_pendingLikes.reset();
    applyLikes(likes);
}

// A kind with an opposite runs the opposite worker on undo: Like backwards is unlikeItem, Unlike
// backwards is likeItem. Rename, Clips, CutStart and Sequence have one worker for both directions
// and pass it the direction inside run.
GalleryModel::ChangeTask GalleryModel::dispatch(ChangeRun run) {
    const bool forward = run.forward;
    return std::visit(
        Overloaded{
            [&](const Change::Like&) { return forward ? likeItem(run) : unlikeItem(run); },
            [&](const Change::Unlike&) { return forward ? unlikeItem(run) : likeItem(run); },
            [&](const Change::Trash&) { return forward ? trashItem(run) : putBack(run); },
            [&](const Change::Group&) { return forward ? moveGroupIn(run) : moveGroupBack(run); },
            [&](const Change::CopyGroup&) {
                return forward ? copyGroupIn(run) : removeCopyGroup(run);
            },
            [&](const Change::Rename&) { return renameItem(run); },
            [&](const Change::Clips&) { return applyClips(run); },
            [&](const Change::Render&) { return forward ? writeVideo(run) : removeVideo(run); },
            [&](const Change::CutStart&) { return setCutStart(run); },
            [&](const Change::Sequence&) { return applySequence(run); },
            [&](const Change::Batch&) { return runBatch(run.change, forward); },
        },
        run.change.kind);
}
