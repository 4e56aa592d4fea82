// The runs of the changes to files and like records: the file work goes to the file queue, and
// what a run changes besides files is reported to the model between the jobs.
#include "model/change_engine.h"

#include "core/display_names.h"
#include "core/selection_store.h"
#include "model/change_files.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/trash.h"

namespace {

// The items whose parent folder is the folder, both standardized; none matches no folder.
QStringList itemsOf(const QStringList& items, const std::optional<QString>& folder) {
    QStringList found;
    if (!folder)
        return found;
    // Only the folder is standardized at this point; the items' parents are compared as they
    // stand, so an item whose path is spelled another way is left out.
    const QString standardized = paths::standardized(*folder);
    for (const QString& item : items) {
        if (paths::parent(item) == standardized)
            found.append(item);
    }
    return found;
}

// Works from the names alone and keeps order and length, so places[i] always belongs to items[i];
// both group moves pair the two lists by index. Items /a/x.jpg and /b/y.jpg with folder /a/new
// give /a/new/x.jpg and /a/new/y.jpg.
QStringList placesIn(const QString& folder, const QStringList& items) {
    QStringList places;
    for (const QString& item : items)
        places.append(paths::appending(folder, paths::lastComponent(item)));
    return places;
}

QSet<QString> asSet(const QStringList& urls) {
    return QSet<QString>(urls.cbegin(), urls.cend());
}

// The same change with what its inverse needs, under a new identity.
Change refilled(const Change& change, Change::Kind kind) {
    // Source, folder and destination stay those of the request; only the kind and the id differ,
    // so a later run in the other direction starts from the same place.
    Change finished = change;
    finished.kind = std::move(kind);
    finished.id = QUuid::createUuid();
    return finished;
}

} // namespace

// The first like into a destination makes its folder, which the trees then show.
ChangeEngine::ChangeTask ChangeEngine::likeItem(ChangeRun run) {
    const QString destination = run.store->destinationFolder();
    auto work = fileWork([store = run.store, item = run.change.source, inBatch = run.inBatch,
                          destination]() -> Result<std::pair<SelectionResult, bool>> {
        // Looked up before the like, which may make the folder, and again afterwards. The flag is
        // true only when the folder was missing before and is there now, so a like into an
        // existing folder refreshes no tree.
        const bool made = !fileops::exists(destination);
        Result<SelectionResult> liked = ChangeFiles::like(*store, item, inBatch);
        if (!liked)
            return liked.error();
        return std::pair{*liked, made && fileops::exists(destination)};
    });
    const Result<std::pair<SelectionResult, bool>> done = co_await work;
    // Leaving here on a failure means that neither the mark nor a message reaches the model for a
    // like that was not made.
    if (!done)
        co_return done.error();
    const auto& [liked, madeDestination] = *done;
    if (madeDestination)
        m_effects.refreshFolder(paths::parent(destination));
    const QString name = paths::lastComponent(run.change.source);
    // Set even when the store already held the like, so the item shows as liked in either case.
    // Inside a batch the mark is only collected.
    markLike({run.change.source, run.change.folder, true});
    if (!run.quiet) {
        const QString place = DisplayNames::name(run.store->destinationFolder());
        // Three cases: a like that was already there says so, a new one made forwards also offers
        // to relocate the item, and a new one made on a backwards run shows the same text without
        // that offer.
        if (!liked.isNew)
            m_effects.report(tr("Already in %1").arg(place), QStringLiteral("heart.fill"),
                             std::nullopt);
        else if (run.forward)
            m_effects.report(name + QStringLiteral(" → ") + place, QStringLiteral("heart.fill"),
                             Toast::Action::relocate(run.change.source));
        else
            m_effects.report(name + QStringLiteral(" → ") + place, QStringLiteral("heart.fill"),
                             std::nullopt);
    }
    co_return run.change;
}

// The store already stands for one folder and destination, so the file name alone is enough to
// find the like, and the change goes back as it came because liking again needs nothing more.
ChangeEngine::ChangeTask ChangeEngine::unlikeItem(ChangeRun run) {
    auto work = fileWork(
        [store = run.store, name = paths::lastComponent(run.change.source), inBatch = run.inBatch] {
            return ChangeFiles::removeLike(*store, name, inBatch);
        });
    const Status removed = co_await work;
    if (!removed)
        co_return removed.error();
    markLike({run.change.source, run.change.folder, false});
    if (!run.quiet)
        m_effects.report(
            tr("Removed from %1").arg(DisplayNames::name(run.store->destinationFolder())),
            QStringLiteral("heart.slash"), std::nullopt);
    co_return run.change;
}

// The place the file got in the Trash is put into the returned change, because putBack has no
// other way to find it. The model hears of the file only after the move has worked.
ChangeEngine::ChangeTask ChangeEngine::trashItem(ChangeRun run) {
    const QString source = run.change.source;
    auto work = fileWork([source] { return Trash::moveToTrash(source); });
    const Result<QString> place = co_await work;
    if (!place)
        co_return place.error();
    // The folder opened now decides, not the one open when the change was queued.
    if (m_effects.isOpenFolder(run.change.folder))
        removeFromList({source});
    // Told whichever folder is open, unlike the list change above, which concerns only the opened
    // one.
    m_effects.trashed(source, true);
    if (!run.quiet)
        m_effects.report(tr("Moved %1 to the Trash").arg(paths::lastComponent(source)),
                         QStringLiteral("trash"), Toast::Action::showTrash());
    co_return refilled(run.change, Change::Trash{*place});
}

ChangeEngine::ChangeTask ChangeEngine::putBack(ChangeRun run) {
    const QString source = run.change.source;
    const std::optional<QString> place = std::get<Change::Trash>(run.change.kind).place;
    // Without a place from an earlier trash run there is nothing to bring back, so the run ends
    // before any file work.
    if (!place)
        co_return Error::noSuchFile(source);
    auto work = fileWork([source, place = *place] { return Trash::putBack(place, source); });
    const Status back = co_await work;
    if (!back)
        co_return back.error();
    if (m_effects.isOpenFolder(run.change.folder)) {
        auto inserting = insertIntoList({source});
        co_await inserting;
    }
    m_effects.trashed(source, false);
    if (!run.quiet)
        m_effects.report(tr("Put back %1").arg(paths::lastComponent(source)),
                         QStringLiteral("arrow.uturn.backward"), std::nullopt);
    // The place left in this change is now out of date, but trashing the file again replaces it
    // with a new one.
    co_return run.change;
}

// The files move first, then the list, the references, the like records and the trees follow. Only
// a failed file move fails the run: after it the items are at their new places, so the rest is
// carried through to the end.
ChangeEngine::ChangeTask ChangeEngine::moveGroupIn(ChangeRun run) {
    const Change::Group group = std::get<Change::Group>(run.change.kind);
    auto moving = fileWork([group] { return ChangeFiles::moveIn(group.folder, group.items); });
    const Result<bool> created = co_await moving;
    if (!created)
        co_return created.error();
    const QStringList places = placesIn(group.folder, group.items);
    // A group may hold items from several folders, and only those from the opened one are in the
    // list. With no folder open the set is empty.
    removeFromList(asSet(itemsOf(group.items, m_effects.openedFolder())));
    if (m_effects.isOpenFolder(group.folder)) {
        auto inserting = insertIntoList(places);
        co_await inserting;
    }
    for (qsizetype i = 0; i < group.items.size(); ++i)
        m_effects.remapReferences(group.items[i], places[i]);
    // One store per item in the order of the items, so former[i] goes with items[i] and a folder's
    // store repeats for each of its items. The stores are gathered before the job starts because
    // the engine's lookup belongs to the main thread.
    QList<std::shared_ptr<SelectionStore>> former;
    for (const QString& item : group.items)
        former.append(likeStore(paths::parent(item)));
    auto carrying = fileWork([group, former, target = likeStore(group.folder)] {
        return Result<QStringList>(
            ChangeFiles::carryLikes(group.items, former, *target, group.folder));
    });
    const Result<QStringList> likesMade = co_await carrying;
    if (m_effects.isOpenFolder(group.folder))
        m_effects.reloadDestinationContents();
    m_effects.refreshFolder(run.change.folder);
    m_effects.refreshTree(group.folder, group.items);
    if (!run.quiet)
        m_effects.report(tr("Moved %1 items to %2")
                             .arg(group.items.size())
                             .arg(paths::lastComponent(group.folder)),
                         QStringLiteral("folder.badge.plus"), std::nullopt);
    // Both extra values limit what moveGroupBack may undo: the folder goes only if this run made
    // it, and only the likes named here are taken back. If the likes could not be carried, the
    // list is empty and the undo leaves the target's likes alone.
    co_return refilled(run.change, Change::Group{group.folder, group.items, *created,
                                                 likesMade.ok() ? *likesMade : QStringList()});
}

ChangeEngine::ChangeTask ChangeEngine::moveGroupBack(ChangeRun run) {
    const Change::Group group = std::get<Change::Group>(run.change.kind);
    // Taking back the likes the move made may fail; the items still go home. Likes the target
    // held before the move stay.
    auto unliking = fileWork([names = group.likesMade, store = likeStore(group.folder)] {
        return ChangeFiles::takeBackLikes(names, *store);
    });
    (void)co_await unliking;
    auto moving = fileWork([group]() -> Status {
        Status moved = ChangeFiles::moveBack(group.folder, group.items);
        // Reached only when the items are home again. A folder that existed before the move is
        // kept, and failing to remove a created one does not fail the run.
        if (moved && group.created)
            ChangeFiles::removeEmptyFolder(group.folder);
        return moved;
    });
    const Status moved = co_await moving;
    if (!moved)
        co_return moved.error();
    const QStringList places = placesIn(group.folder, group.items);
    // Kept in a variable because it is used again after the wait below, when another folder may be
    // open. What counts there is whether the target was open as its items left.
    const bool wasOpen = m_effects.isOpenFolder(group.folder);
    if (wasOpen)
        removeFromList(asSet(places));
    // Only items whose home is the folder open now join the list; items from other folders are
    // back on disk without appearing in it.
    auto inserting = insertIntoList(itemsOf(group.items, m_effects.openedFolder()));
    co_await inserting;
    // The reverse of the remapping in moveGroupIn, with the same pairing by index.
    for (qsizetype i = 0; i < group.items.size(); ++i)
        m_effects.remapReferences(places[i], group.items[i]);
    // The items are back where the move was asked for: browse them there.
    if (wasOpen)
        m_effects.browse(run.change.folder);
    m_effects.refreshFolder(run.change.folder);
    m_effects.refreshTree(group.folder, group.items);
    if (!run.quiet)
        m_effects.report(tr("Put back %1 items").arg(group.items.size()),
                         QStringLiteral("arrow.uturn.backward"), std::nullopt);
    // Returned unchanged: a redo goes by the folder and items, and finds out anew whether it made
    // the folder and which likes it added.
    co_return run.change;
}

// The copies bring the like and clip records of the items that come from the change's folder,
// under the same destination; records that cannot be carried over leave the copies unliked.
ChangeEngine::ChangeTask ChangeEngine::copyGroupIn(ChangeRun run) {
    const Change::CopyGroup group = std::get<Change::CopyGroup>(run.change.kind);
    // The change's own destination wins; otherwise it is the default of the folder the items come
    // from, not of the new folder, since that is where their records are.
    const QString destination = run.change.destination
                                    ? *run.change.destination
                                    : m_effects.defaultDestination(run.change.folder);
    auto copying = fileWork([group] { return ChangeFiles::copyIn(group.folder, group.items); });
    const Result<QList<CopiedGroup::Copy>> copies = co_await copying;
    if (!copies)
        co_return copies.error();
    QSet<QString> names;
    for (const QString& item : itemsOf(group.items, run.change.folder))
        names.insert(paths::lastComponent(item));
    auto adopting = fileWork([store = selectionStore(group.folder, destination), names,
                              from = run.change.folder] { return store->adopt(names, from); });
    const Result<SelectionStore::Adopted> adopted = co_await adopting;
    // A failed adoption counts as nothing carried, so the copies stand and the undo has no likes
    // or clips to forget.
    const SelectionStore::Adopted carried = adopted ? *adopted : SelectionStore::Adopted{};
    // Likes made later in the new folder go where its items' likes went.
    m_effects.rememberDestination(destination, group.folder);
    m_effects.refreshFolder(run.change.folder);
    m_effects.refreshTree(group.folder, group.items);
    if (!run.quiet)
        m_effects.report(tr("Copied %1 items to %2")
                             .arg(group.items.size())
                             .arg(paths::lastComponent(group.folder)),
                         QStringLiteral("folder.badge.plus"), std::nullopt);
    // Holds what this run added: the copies, the likes and clips carried over, and the destination
    // they went under. removeCopyGroup works from this alone, so records and files that came into
    // the folder later are not on its list.
    const CopiedGroup made{*copies, carried.likes, carried.clips, destination};
    co_return refilled(run.change, Change::CopyGroup{group.folder, group.items, made});
}

ChangeEngine::ChangeTask ChangeEngine::removeCopyGroup(ChangeRun run) {
    const Change::CopyGroup group = std::get<Change::CopyGroup>(run.change.kind);
    // A change that never recorded its copies has nothing to take back, which counts as success.
    if (!group.made)
        co_return run.change;
    const CopiedGroup made = *group.made;
    // The store is found by the destination recorded with the copies, not by the one the new
    // folder uses now, which may have changed since. The outcome is ignored, so the copies are
    // still dealt with when the records can't be updated.
    auto forgetting = fileWork([store = selectionStore(group.folder, made.destination), made] {
        return store->forget(made.likes, made.clips);
    });
    (void)co_await forgetting;
    // A destination the user chose for the new folder since stays.
    const std::optional<QString> remembered = m_effects.savedDestination(group.folder);
    // Both paths are standardized first, so that two spellings of one folder count as equal.
    // Passing no destination clears the remembered one.
    if (remembered && paths::standardized(*remembered) == paths::standardized(made.destination))
        m_effects.rememberDestination(std::nullopt, group.folder);
    // The view leaves the folder before its files start to go, rather than showing a list that is
    // being emptied.
    if (m_effects.isOpenFolder(group.folder))
        m_effects.browse(run.change.folder);
    auto removing = fileWork([made, folder = group.folder] {
        return ChangeFiles::removeUnchangedCopies(made.copies, folder);
    });
    const Result<int> kept = co_await removing;
    // The value is the number of copies left in place because they had changed. With 2 the message
    // says that 2 changed items were kept, with 0 that the folder was removed.
    if (!kept)
        co_return kept.error();
    QStringList copies;
    for (const CopiedGroup::Copy& copy : made.copies)
        copies.append(copy.url);
    m_effects.refreshFolder(run.change.folder);
    m_effects.refreshTree(group.folder, copies);
    const QString folderName = paths::lastComponent(group.folder);
    if (!run.quiet)
        m_effects.report(*kept > 0 ? tr("Kept %1 changed items in %2").arg(*kept).arg(folderName)
                                   : tr("Removed %1").arg(folderName),
                         QStringLiteral("arrow.uturn.backward"), std::nullopt);
    co_return run.change;
}

ChangeEngine::ChangeTask ChangeEngine::renameItem(ChangeRun run) {
    const QString renamedTo = std::get<Change::Rename>(run.change.kind).to;
    // The change holds both paths, so an undo only swaps them: with source /a/x.jpg and target
    // /a/y.jpg it renames y.jpg back to x.jpg. Everything below uses from and to, never the
    // change's own fields, and so serves both directions.
    const QString from = run.forward ? run.change.source : renamedTo;
    const QString to = run.forward ? renamedTo : run.change.source;
    // Checked before a job is queued, so a target that can't be used ends the run with the file
    // and its records untouched.
    if (Status free = ChangeFiles::checkRenameTarget(from, to); !free)
        co_return free.error();
    // Changing IMG.jpg to img.jpg names the same file on a volume that ignores case, so the target
    // can seem taken by the file itself; the rename is told about this case.
    auto moving = fileWork([from, to, caseOnly = ChangeFiles::isCaseOnly(from, to)] {
        return ChangeFiles::renameOnDisk(from, to, caseOnly);
    });
    const Status moved = co_await moving;
    if (!moved)
        co_return moved.error();
    // The file has its new name; records that cannot follow it do not undo that.
    auto records =
        fileWork([folder = run.change.folder, destination = run.store->destinationFolder(),
                  fromName = paths::lastComponent(from), toName = paths::lastComponent(to)] {
            return ChangeFiles::renameInRecords(folder, destination, fromName, toName);
        });
    (void)co_await records;
    m_effects.renamed(from, to);
    if (!run.quiet)
        m_effects.report(tr("Renamed to \u201c%1\u201d").arg(paths::lastComponent(to)),
                         QStringLiteral("pencil"), std::nullopt);
    co_return run.change;
}

// Nothing is removed without a recorded output and digest or once the output is gone.
ChangeEngine::ChangeTask ChangeEngine::removeVideo(ChangeRun run) {
    const Change::Render render = std::get<Change::Render>(run.change.kind);
    // A file that is already gone counts as removed, so undoing still succeeds after the video was
    // deleted by hand.
    if (render.output && render.digest && fileops::exists(*render.output)) {
        auto removing = fileWork([output = *render.output, digest = *render.digest] {
            return ChangeFiles::removeWrittenVideo(output, digest);
        });
        const Status removed = co_await removing;
        if (!removed)
            co_return removed.error();
    }
    if (!run.quiet)
        m_effects.report(tr("Removed the edited video"), QStringLiteral("arrow.uturn.backward"),
                         std::nullopt);
    // The old output and digest stay in the change; a redo runs writeVideo, which replaces both.
    co_return run.change;
}
