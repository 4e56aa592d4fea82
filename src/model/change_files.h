#pragma once

#include "core/selection_store.h"
#include "model/change.h"
#include "model/folder_records.h"
#include "platform/error.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The file work of the changes. Each job runs on the model's file queue with copies of what it
// needs and never touches the model. Moves and renames never replace anything; folders are made
// without parents and removed only while empty. A job that fails halfway puts back what it did,
// as far as it can, and reports the error that stopped it.
namespace ChangeFiles {

// Likes the item in the store; inside a batch the store's record write waits for its flush.
Result<SelectionResult> like(SelectionStore& store, const QString& item, bool inBatch);
// Removes the like of the file name, when it has one; its copy goes to the Trash while unchanged.
Status removeLike(SelectionStore& store, const QString& name, bool inBatch);

// Moves the items into the folder under their names, creating the folder when nothing is there;
// gives whether it did. A failed move returns the items moved so far, last first, and removes a
// folder it created.
Result<bool> moveIn(const QString& folder, const QStringList& items);
// Moves the items from the folder back to their places; a failed move returns the items moved
// back so far into the folder, last first.
Status moveBack(const QString& folder, const QStringList& items);
// Likes each moved item in the target store when its former store has a like of it, and gives
// the names whose like this made there (a like the store had already is not one). Never fails:
// an item that cannot be liked there simply arrives without a like.
QStringList carryLikes(const QStringList& items,
                       const QList<std::shared_ptr<SelectionStore>>& formerStores,
                       SelectionStore& target, const QString& folder);
// Takes back the likes the store holds under the names; stops at the first failure.
Status takeBackLikes(const QStringList& names, SelectionStore& store);
// The folder's like and clip records in the destination, read from disk through a store of its
// own, so that they are as the changes before left them. Records that can't be read are none.
FolderRecords readRecords(const QString& folder, const QString& destination);

// Creates the folder and copies the items into it under their names, then takes each copy's
// fingerprint. A failed copy deletes the copies made and the folder.
Result<QList<CopiedGroup::Copy>> copyIn(const QString& folder, const QStringList& items);
// Trashes the copies that are still as they were made, keeps the others and removes the folder
// when that leaves it empty. Gives the number of changed copies kept.
Result<int> removeUnchangedCopies(const QList<CopiedGroup::Copy>& copies, const QString& folder);
// The folder goes only when it is empty; anything else leaves it in place.
void removeEmptyFolder(const QString& folder);

// The two names differ only in letter case.
bool isCaseOnly(const QString& from, const QString& to);
// A rename may go ahead unless the target name is taken. A case-only rename onto a name that a
// case-insensitive file system reports as taken by the very same file is allowed; a different file
// that differs only in case is a taken name like any other.
Status checkRenameTarget(const QString& from, const QString& to);
// A case-only rename passes through a hidden temporary name in the same folder.
Status renameOnDisk(const QString& from, const QString& to, bool caseOnly);
// Rewrites the source name in the like and clip records of the folder in the destination, through
// a store of its own. The destination is always named: a store's own default folder need not be
// the one the model chose.
Status renameInRecords(const QString& folder, const QString& destination, const QString& fromName,
                       const QString& toName);

// Trashes a video the application wrote, only while its digest is the one recorded.
Status removeWrittenVideo(const QString& output, const QString& digest);

} // namespace ChangeFiles
