// "New Folder with Selection": the items a menu acts on, the name prompt, and the check that
// queues copying the items into a new folder beside them.
#include "model/files.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"

#include "model/changes.h"
#include "model/view_state.h"

#include "model/item_names.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Undo trusts a copy by its fingerprint, which tells nothing of a folder's contents: an edit
// inside a copied folder would go to the Trash with it. Only files are copied.
bool allFiles(const QStringList& items) {
    return std::all_of(items.cbegin(), items.cend(),
                       [](const QString& item) { return QFileInfo(item).isFile(); });
}

} // namespace

QStringList Files::menuItems(const QString& url) const {
    if (model().browsing().selection().size() >= 2 && model().browsing().selection().contains(url))
        return model().browsing().selectedItems();
    return {url};
}

void Files::groupSelection() {
    const QStringList items = model().browsing().selectedItems();
    if (!items.isEmpty())
        setGroupPrompt(items);
}

void Files::groupIntoNewFolder(const QString& name, const QStringList& items) {
    const QString trimmed = ItemNames::trimmed(name);
    if (!model().browsing().folder() || items.isEmpty() || model().refusedWhileBusy())
        return;
    if (!ItemNames::usable(trimmed)) {
        model().view().setErrorMessage(
            tr("Folder names can\u2019t be empty or contain \u201c/\u201d."));
        return;
    }
    const QString folder = paths::appending(paths::parent(items.first()), trimmed);
    if (fileops::occupied(folder)) {
        model().view().setErrorMessage(
            tr("There\u2019s already an item named \u201c%1\u201d here. Choose another name.")
                .arg(trimmed));
        return;
    }
    if (!allFiles(items)) {
        model().view().setErrorMessage(tr("Only files can be copied into a new folder."));
        return;
    }
    Change change;
    change.kind = Change::CopyGroup{folder, items, std::nullopt};
    change.folder = *model().browsing().folder();
    change.source = items.first();
    change.destination = model().likes().selectionFolder();
    model().changes().perform(change);
}
