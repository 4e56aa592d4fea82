#pragma once

#include "model/model_part.h"
#include "model/rename_event.h"
#include "model/rename_state.h"
#include "platform/published.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

// The items as files: renaming in place, moving and copying them into folders, new folders, the
// folder tree, and the references that follow a file to its new place.
class Files final : public ModelPart {
    Q_DECLARE_TR_FUNCTIONS(Files)

public:
    explicit Files(GalleryModel& model);

    // --- Renaming in place.

    RenameState& renameState() { return m_renameState; }
    const std::optional<QString>& renaming() const { return m_renameState.url(); }
    bool renamingInSidebar() const { return m_renameState.inSidebar(); }
    const std::optional<QString>& renamingRow() const { return m_renameState.row(); }
    const std::optional<QString>& renamingProject() const { return m_renameState.project(); }
    const std::optional<RenameEvent>& lastRename() const { return m_lastRename; }
    void setLastRename(std::optional<RenameEvent> event) {
        publish(this, m_lastRename, std::move(event));
    }

    // Opens the in-place rename field of the file; row names the sidebar row holding the field
    // and is kept only when inSidebar.
    void requestRename(const QString& url, bool inSidebar, const std::optional<QString>& row);
    // Closes the field of that file; a name (none = cancelled) renames it. A field that is no
    // longer the open one changes nothing.
    void finishRename(const QString& url, const std::optional<QString>& name);
    // Checks the new name and queues the rename as an undoable change, or says why it can't be. A
    // name that drops or changes a photo's or video's extension asks first whether to keep it.
    void rename(const QString& url, const QString& name);

    // --- Moving, copying and new folders.

    // Queues an undoable move of the items into the folder. Items already there, the folder
    // itself and folders holding it are left out; nothing happens while busy or without an open
    // folder, and a move across disks is refused as a whole. Tells whether the move was queued.
    bool moveFiles(const QStringList& items, const QString& target);
    // Stores the folder's own order of file names, moves in the items that come from elsewhere
    // and shows the new order. Refused, with nothing stored, when that move is refused or the
    // name of an item from elsewhere is taken in the folder; tells whether it went ahead.
    bool arrange(const QStringList& items, const QString& folder, const QStringList& order);

    // The items a context menu on the item acts on: the selection when it holds the item and
    // more, else the item alone.
    QStringList menuItems(const QString& url) const;
    // Items waiting for the name prompt of a new folder made from them.
    const std::optional<QStringList>& groupPrompt() const { return m_groupPrompt; }
    void setGroupPrompt(std::optional<QStringList> items) {
        publish(this, m_groupPrompt, std::move(items));
    }
    // Asks for the name of a new folder for the selected items.
    void groupSelection();
    // Checks the name and queues copying the items into a new folder of that name beside the
    // first item, with their likes and clips.
    void groupIntoNewFolder(const QString& name, const QStringList& items);

    // Asks for a new folder's name and place; once made it becomes the destination of the open
    // folder's likes.
    void createFolder();
    // Makes a folder of the typed name in the parent and gives it, or says why it can't.
    std::optional<QString> createFolder(const QString& name, const QString& parent);

    // --- The folder tree.

    // Raised to make the sidebar tree reload; the model's folderContentsChanged and
    // folderOrderChanged say which folders.
    int treeChanges() const { return m_treeChanges; }
    void setTreeChanges(int changes) { publish(this, m_treeChanges, changes); }

    // --- What finished changes report.

    // After a rename has run, forwards or backwards: every reference to the file, the list, the
    // selection, its like, its place in the folder's order and its cached images follow it.
    void renamed(const QString& from, const QString& to);
    // Points the references to a moved or renamed file at its new place: edit states, the video
    // edits of both history stacks, projects and the project page.
    void remapReferences(const QString& from, const QString& to);
    // The tree reloads the target and the items' folders.
    void refreshTree(const QString& target, const QStringList& items);
    void refreshFolder(const QString& folder);

private:
    // Asks whether the typed name is to keep the file's extension, when it drops or changes a
    // photo's or video's; the rename follows the answer. False when there is nothing to ask.
    bool askAboutExtension(const QString& url, const QString& name);
    // Queues the rename to the checked name unless the name is taken.
    void queueRename(const QString& url, const QString& name);
    // A name that is no longer a photo's or video's takes the file out of the open folder's list,
    // and the name back brings it in again.
    void followKind(const QString& from, const QString& to);

    RenameState m_renameState;
    std::optional<RenameEvent> m_lastRename;
    std::optional<QStringList> m_groupPrompt;
    int m_treeChanges = 0;
};
