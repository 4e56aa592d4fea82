// Moving one like to another destination, right after it was made.
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"

#include "model/change_engine.h"
#include "model/changes.h"
#include "model/view_state.h"

#include "core/display_names.h"
#include "core/selection_store.h"
#include "platform/paths.h"

#include <QPointer>

namespace {

// Likes the item in the new store, then undoes its like in the old one. When the old like cannot
// be undone, the new one is undone again before the error is reported: its record goes, and its
// copy goes to the Trash only when this job made it and nobody changed it since. A like the new
// folder already held stays.
Status moveLikeFiles(SelectionStore& from, SelectionStore& to, const QString& item) {
    const Result<SelectionResult> liked = to.select(item);
    if (!liked)
        return liked.error();
    const auto rollBack = [&](const Error& error) -> Status {
        if (liked->isNew)
            (void)to.undo(liked->record);
        return error;
    };
    const Result<std::optional<SelectionRecord>> found = from.record(paths::lastComponent(item));
    if (!found)
        return rollBack(found.error());
    if (!*found)
        return success();
    if (Status undone = from.undo(**found); !undone)
        return rollBack(undone.error());
    return success();
}

} // namespace

void Likes::relocateLike(const QString& item) {
    if (!model().browsing().folder() || !m_selectedNames.contains(paths::lastComponent(item)))
        return;
    model().view().clearToast();
    const std::optional<QString> current = selectionFolder();
    if (!current)
        return;
    const QPointer<GalleryModel> model(&this->model());
    pickFolder(tr("\u201c%1\u201d will move to this folder, and later likes will go there too.")
                   .arg(paths::lastComponent(item)),
               tr("Move"), [model, item, current = *current](const QString& picked) {
                   if (model && paths::standardized(picked) != paths::standardized(current))
                       model->likes().moveLike(item, current, picked);
               });
}

// A step of the change queue, so it never overlaps a change and the like it moves has been
// recorded before it starts.
void Likes::moveLike(const QString& item, const QString& from, const QString& to) {
    if (!model().browsing().folder())
        return;
    model().changes().engine().enqueue([this, folder = *model().browsing().folder(), item, from,
                                        to] { return moveLikeStep(folder, item, from, to); });
}

QCoro::Task<> Likes::moveLikeStep(QString folder, QString item, QString from, QString to) {
    const QString target = paths::standardized(to);
    auto moving = model().changes().fileQueue().run(
        [former = model().changes().engine().selectionStore(folder, from),
         next = model().changes().engine().selectionStore(folder, target),
         item] { return moveLikeFiles(*former, *next, item); });
    const Status moved = co_await moving;
    if (!moved) {
        model().view().setErrorMessage(moved.error().message());
        co_return;
    }
    QList<Change> history = model().changes().undoStack();
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
        if (std::holds_alternative<Change::Like>(entry->kind) && entry->source == item) {
            entry->destination = target;
            model().changes().setUndoStack(std::move(history));
            break;
        }
    }
    // Another folder opened meanwhile keeps its own destination.
    if (model().browsing().isOpenFolder(folder))
        switchDestination(target);
    model().view().notify(paths::lastComponent(item) + QStringLiteral(" → ") +
                              DisplayNames::name(target),
                          QStringLiteral("folder"), false, std::nullopt);
}
