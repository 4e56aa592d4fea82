// Undo All Likes: every like of the open folder in its destination at once, beside the history.
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"

#include "core/selection_store.h"
#include "model/dialogs.h"
#include "platform/paths.h"

#include <QPointer>

#include <algorithm>

namespace {

// Limits how many failure messages the error text quotes; the counts in that text still cover all
// of them.
constexpr qsizetype shownFailures = 3;

// Compares standardized paths, so two spellings of one folder match.
bool sameFolder(const QString& a, const QString& b) {
    return paths::standardized(a) == paths::standardized(b);
}

// A like or unlike into the destination, or a batch made only of such entries.
bool isLikeInto(const Change& entry, const QString& destination) {
    if (const auto* batch = std::get_if<Change::Batch>(&entry.kind)) {
        // The empty check is needed because all_of is true over nothing, which would drop an empty
        // batch from the history. A batch with even one other kind of part, or one like into
        // another folder, doesn't match and stays whole.
        return !batch->parts.empty() &&
               std::all_of(batch->parts.cbegin(), batch->parts.cend(),
                           [&](const Change& part) { return isLikeInto(part, destination); });
    }
    if (!std::holds_alternative<Change::Like>(entry.kind) &&
        !std::holds_alternative<Change::Unlike>(entry.kind))
        return false;
    // An entry without a destination counts as going to its folder's default one.
    const QString into = entry.destination.value_or(Likes::defaultDestination(entry.folder));
    return sameFolder(into, destination);
}

} // namespace

// Only asks; nothing changes until the user confirms. It gives up when another dialog is already
// showing.
void Likes::requestUndoAllSelections() {
    if (!canUndoAllSelections() || !model().browsing().folder())
        return;
    Dialogs* shown = model().view().dialogs();
    if (!shown || shown->isShowingDialog())
        return;
    const QString folder = *model().browsing().folder();
    Dialogs::Confirmation alert;
    alert.message = tr("Undo all likes?");
    alert.informativeText =
        tr("%1 likes from \u201c%2\u201d will be removed, and the copies Morvane made will move to "
           "the Trash. Originals and copies changed since are kept.")
            .arg(QString::number(m_selectedNames.size()), paths::lastComponent(folder));
    alert.cancelTitle = tr("Cancel");
    alert.confirmTitle = tr("Undo All");
    alert.destructive = true;
    const QPointer<GalleryModel> model(&this->model());
    // The folder may have changed or begun scanning while the question was up, so both are checked
    // again, and undoAllSelections() repeats its own checks.
    shown->confirm(alert, [model, folder] {
        if (model && model->browsing().isOpenFolder(folder) && !model->browsing().isScanning())
            model->likes().undoAllSelections();
    });
}

// A step of the change queue, so a like queued before it has landed (record, history entry and
// mark) before its undo, and the history is cleaned in the same step.
void Likes::undoAllSelections() {
    if (!canUndoAllSelections() || !model().browsing().folder())
        return;
    const QString folder = *model().browsing().folder();
    const QString destination = *selectionFolder();
    // Both flags go up before the step is queued, so the busy state also covers the wait behind
    // earlier steps. finishUndoAll() ends it on either way out of undoAllStep().
    model().changes().setSaving(true);
    setUndoingAll(true);
    model().changes().engine().enqueue(
        [this, folder, destination] { return undoAllStep(folder, destination); });
}

QCoro::Task<> Likes::undoAllStep(QString folder, QString destination) {
    auto undoing = model().changes().fileQueue().run([folder, destination] {
        SelectionStore store(folder, destination);
        return store.undoAll();
    });
    const Result<BulkUndoResult> undone = co_await undoing;
    if (!undone) {
        // A failed run may already have undone some likes, so the records are read again to learn
        // what is left. If that read fails too, marks and history stay as they were and only the
        // first error is shown.
        auto reading = model().changes().fileQueue().run([folder, destination] {
            SelectionStore store(folder, destination);
            return store.records();
        });
        const Result<QList<SelectionRecord>> left = co_await reading;
        if (left)
            reconcileSelections(*left, folder, destination);
        model().view().setErrorMessage(
            tr("Not all likes could be undone. %1").arg(undone.error().message()));
        finishUndoAll();
        co_return;
    }
    // Uses what remains and not an empty list, so likes that were kept keep their marks.
    reconcileSelections(undone->remaining, folder, destination);
    if (model().browsing().isOpenFolder(folder)) {
        // Failures count as something too: if all were kept, the notice says 0 likes undone, not
        // that none were left. With 3 removed and 2 kept, it says 3 likes undone and the error
        // below adds the 2.
        const bool anything = !undone->removed.isEmpty() || !undone->failures.isEmpty();
        model().view().notify(anything ? tr("%1 likes undone").arg(undone->removed.size())
                                       : tr("No likes left to undo"),
                              QStringLiteral("arrow.uturn.backward"), false, std::nullopt);
    }
    // Shown even when another folder is open by now, unlike the notice above.
    if (!undone->failures.isEmpty())
        model().view().setErrorMessage(
            tr("%1 likes undone. %2 were kept because their copies changed or "
               "couldn\u2019t be moved.\n\n%3")
                .arg(QString::number(undone->removed.size()),
                     QString::number(undone->remaining.size()),
                     undone->failures.mid(0, shownFailures).join(u'\n')));
    finishUndoAll();
}

// Steps queued behind keep the busy state; the queue lowers it once they have run.
void Likes::finishUndoAll() {
    // The step now finishing is still counted, so one pending step means nothing waits behind it.
    if (model().changes().engine().pendingSteps() <= 1)
        model().changes().setSaving(false);
    setUndoingAll(false);
}

// Brings history and marks in line with the given records. The history is cleaned whichever folder
// is open, but the marks change only while this folder and destination are the ones shown.
void Likes::reconcileSelections(const QList<SelectionRecord>& records, const QString& folder,
                                const QString& destination) {
    const auto undone = [&](const Change& entry) {
        return sameFolder(entry.folder, folder) && isLikeInto(entry, destination);
    };
    QList<Change> undoStack = model().changes().undoStack();
    // Matching entries go even for likes that were kept, from the undo and the redo stack alike,
    // so neither can replay a like or unlike from before the bulk undo. Entries for other folders
    // or destinations stay.
    undoStack.removeIf(undone);
    model().changes().setUndoStack(std::move(undoStack));
    QList<Change> redoStack = model().changes().redoStack();
    redoStack.removeIf(undone);
    model().changes().setRedoStack(std::move(redoStack));
    const std::optional<QString> current = selectionFolder();
    if (!model().browsing().isOpenFolder(folder) || !current || !sameFolder(*current, destination))
        return;
    QSet<QString> names;
    for (const SelectionRecord& record : records)
        names.insert(record.sourceName);
    setSelectedNames(std::move(names));
    // Goes off even when some likes remain, so an item that just lost its mark isn't filtered out.
    model().browsing().setOnlySelected(false);
}
