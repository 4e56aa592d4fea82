// Renaming a file in place: the rename field's state, the check of the new name, and what follows
// the file to its new name once the rename has run.
#include "model/files.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"

#include "model/changes.h"
#include "model/view_state.h"

#include "core/display_names.h"
#include "core/folder_order.h"
#include "core/gallery_scanner.h"
#include "core/image_pipeline.h"
#include "model/dialogs.h"
#include "model/item_names.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

#include <QDir>
#include <QPointer>

namespace {

// The folder's entries as the folder itself names them; an unreadable folder lists nothing.
bool listsExactly(const QString& folder, const QString& name) {
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return QDir(folder).entryList(all).contains(name);
}

QString dotted(const QString& extension) {
    return extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
}

// The question before a name removes the extension or changes it to another kind's; stillShown
// tells whether the new name is a photo's or video's too.
Dialogs::Choice extensionChoice(const QString& from, const QString& to, bool stillShown) {
    Dialogs::Choice choice;
    choice.message =
        to.isEmpty()
            ? Files::tr("Are you sure you want to remove the extension \u201c%1\u201d?")
                  .arg(dotted(from))
            : Files::tr("Are you sure you want to change the extension from \u201c%1\u201d "
                        "to \u201c%2\u201d?")
                  .arg(dotted(from), dotted(to));
    choice.informativeText =
        stillShown
            ? Files::tr("If you make this change, the file may be read as another kind.")
            : Files::tr("Without a photo or video extension, the file no longer shows here.");
    choice.firstTitle = Files::tr("Keep \u201c%1\u201d").arg(dotted(from));
    choice.secondTitle =
        to.isEmpty() ? Files::tr("Remove") : Files::tr("Use \u201c%1\u201d").arg(dotted(to));
    return choice;
}

} // namespace

void Files::requestRename(const QString& url, bool inSidebar, const std::optional<QString>& row) {
    m_renameState.setInSidebar(inSidebar);
    m_renameState.setRow(inSidebar ? row : std::nullopt);
    m_renameState.setURL(url);
}

void Files::finishRename(const QString& url, const std::optional<QString>& name) {
    // The commit of a field that another rename replaced comes too late.
    if (m_renameState.url() != url)
        return;
    m_renameState.setURL(std::nullopt);
    if (name)
        rename(url, *name);
}

void Files::rename(const QString& url, const QString& name) {
    const QString trimmed = ItemNames::trimmed(name);
    const QString warning = QStringLiteral("exclamationmark.triangle");
    if (!ItemNames::usable(trimmed)) {
        model().view().notify(tr("That name can\u2019t be used"), warning, false, std::nullopt);
        return;
    }
    // A file whose name begins with a dot is hidden: it would leave the folder at its next open
    // and could only be found again in a file manager.
    if (trimmed.startsWith(QLatin1Char('.'))) {
        model().view().notify(
            tr("That name can\u2019t be used: names that begin with \u201c.\u201d are hidden"),
            warning, false, std::nullopt);
        return;
    }
    if (trimmed == paths::lastComponent(url) || askAboutExtension(url, trimmed))
        return;
    queueRename(url, trimmed);
}

// The extension decides what the file is shown as, so a photo named without one would leave the
// folder at its next open. Keeping the extension puts it back after the typed name, as typed.
// Another spelling of the same kind (jpeg for jpg) changes nothing and asks nothing.
bool Files::askAboutExtension(const QString& url, const QString& name) {
    const QString from = ItemNames::extension(paths::lastComponent(url));
    const QString to = ItemNames::extension(name);
    if (!GalleryScanner::isMedia(url) || ItemNames::sameKind(from, to))
        return false;
    const QString kept = name + QLatin1Char('.') + from;
    Dialogs* asking = model().view().dialogs();
    if (!asking) {
        rename(url, kept);
        return true;
    }
    const bool stillShown = GalleryScanner::isMedia(paths::appending(paths::parent(url), name));
    asking->choose(extensionChoice(from, to, stillShown),
                   [model = QPointer<GalleryModel>(&model()), url, name, kept](bool use) {
                       if (!model)
                           return;
                       if (use)
                           model->files().queueRename(url, name);
                       else
                           model->files().rename(url, kept);
                   });
    return true;
}

// A name that differs only in letter case may be reported as taken by the file itself on a file
// system that ignores case, so only an entry of exactly that name counts as another file.
void Files::queueRename(const QString& url, const QString& name) {
    const QString folder = paths::parent(url);
    const QString target = paths::appending(folder, name);
    const bool caseOnly = name.toLower() == paths::lastComponent(url).toLower();
    const bool taken = caseOnly ? listsExactly(folder, name) : fileops::occupied(target);
    if (taken) {
        model().view().notify(tr("\u201c%1\u201d is already taken in this folder").arg(name),
                              QStringLiteral("exclamationmark.triangle"), false, std::nullopt);
        return;
    }
    Change change;
    change.kind = Change::Rename{target};
    change.folder = folder;
    change.source = url;
    change.destination = model().likes().likeDestination(folder);
    model().changes().perform(change);
}

void Files::renamed(const QString& from, const QString& to) {
    remapReferences(from, to);
    const QString folder = paths::parent(from);
    const QString oldName = paths::lastComponent(from);
    const QString newName = paths::lastComponent(to);
    if (std::optional<QStringList> order = FolderOrder::names(folder)) {
        if (const qsizetype at = order->indexOf(oldName); at >= 0) {
            (*order)[at] = newName;
            FolderOrder::set(*order, folder);
        }
    }
    setLastRename(RenameEvent(from, to));
    if (model().browsing().isOpenFolder(folder))
        model().browsing().keepPlace(from, to);
    if (const qsizetype at = model().browsing().images().indexOf(from); at >= 0) {
        QStringList images = model().browsing().images();
        images[at] = to;
        model().browsing().setImages(std::move(images));
    }
    if (model().browsing().selection().contains(from)) {
        QSet<QString> selection = model().browsing().selection();
        selection.remove(from);
        selection.insert(to);
        model().browsing().setSelection(std::move(selection));
    }
    if (model().browsing().isOpenFolder(folder) &&
        model().likes().selectedNames().contains(oldName)) {
        QSet<QString> names = model().likes().selectedNames();
        names.remove(oldName);
        names.insert(newName);
        model().likes().setSelectedNames(std::move(names));
    }
    refreshFolder(folder);
    DisplayNames::forget(folder);
    ImagePipeline::current().carry(from, to);
    // A photo on screen stays as it is; a video needs a controller for its new name.
    if (model().browsing().currentURL() == from) {
        if (GalleryScanner::isVideo(to))
            model().browsing().show(to);
        else
            model().browsing().setCurrentURL(to);
    }
    followKind(from, to);
}

void Files::followKind(const QString& from, const QString& to) {
    if (!model().browsing().isOpenFolder(paths::parent(to)))
        return;
    if (!GalleryScanner::isMedia(to))
        model().browsing().removeFromList({to});
    else if (!GalleryScanner::isMedia(from))
        model().browsing().insertIntoList({to});
}
