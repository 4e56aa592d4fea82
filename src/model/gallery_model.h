#pragma once

#include "core/clip_record.h"
#include "core/selection_record.h"
#include "model/browsing_list.h"
#include "model/change.h"
#include "model/change_effects.h"
#include "model/edit_state.h"
#include "model/history_step.h"
#include "model/rename_event.h"
#include "model/rename_state.h"
#include "model/video_editing.h"
#include "platform/published.h"
#include "platform/task_handle.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaWork;
class SelectionStore;
class Changes;
class Projects;
class SidebarLive;
class ViewState;
struct DecodedPhoto;

// The application's one central model: what the window, sidebar, viewer, grid, menus and video
// editor show about the opened folder and its current item. Its operations live in one file per
// concern (gallery_model_*.cpp). Main thread only.
//
// Published properties: every setter sends willChange() before it stores, also for an unchanged
// value; observers collapse a burst of notices into one refresh (Coalescer). Plain properties are
// stored without a notice. Locations are absolute paths.
class GalleryModel final : public QObject {
    Q_OBJECT
    // Tests reach the list upkeep that only the change engine calls, and the selection anchor.
    friend class TestListUpkeep;
    friend class TestSelection;

public:
    explicit GalleryModel(QObject* parent = nullptr);
    ~GalleryModel() override;

    // --- Listing: which items of the opened folder are listed and which one is current.

    const std::optional<QString>& folder() const { return m_folder; }
    void setFolder(std::optional<QString> folder) { publish(this, m_folder, std::move(folder)); }
    // The folder's photos and videos in display order.
    const QStringList& images() const { return m_images; }
    void setImages(QStringList images);
    // The same items as a set, rebuilt with every assignment of images.
    const QSet<QString>& imageSet() const { return m_imageSet; }
    const std::optional<QString>& currentURL() const { return m_currentURL; }
    // Also emits currentURLChanged once the value is stored.
    void setCurrentURL(std::optional<QString> url);
    // Shows only the liked items in the browsing list.
    bool onlySelected() const { return m_onlySelected; }
    void setOnlySelected(bool onlySelected);
    const QSet<QString>& selection() const { return m_selection; }
    // Stores the selection as given; the two-argument setSelection is the user's replacement.
    void setSelection(QSet<QString> selection) { publish(this, m_selection, std::move(selection)); }

    // The browsing list: all items, or the liked ones while onlySelected is on.
    const QStringList& visibleImages() const { return list().visible; }
    // The same with the items and likes it follows from, for views that show it row by row.
    const BrowsingList& browsingList() const { return list(); }
    // How many items of the whole listing are liked, whatever the filter.
    int selectedCount() const { return list().liked; }
    // 1 + the current item's position in the browsing list; 0 without one or while it is hidden.
    int currentPosition() const;
    // The current item is liked, whether the filter shows it or not.
    bool isCurrentSelected() const;
    bool isMultiSelection() const { return m_selection.size() > 1; }
    // What a command acts on: the selected items in list order while several are selected, else
    // the current item when it is listed.
    QStringList selectedItems() const;

    // --- Commands: enabled states and titles that menus and toolbar show, and the commands that
    // only read the state.

    bool canEdit() const;
    bool canUndoAllSelections() const;

    // Opens the destination folder in the file manager; before the first like, says where likes
    // will collect instead.
    void revealSelections();
    // Shows the items a command acts on, selected, in the file manager.
    void revealCurrent();

    // --- Opening and showing.

    // Browses the folder of a photo or video, or the folder itself, and shows the opened item
    // (the first for a folder). The scan and record reads run on the read queue; a later open
    // supersedes this one at any wait, and the superseded one then writes nothing.
    void open(const QString& url, HistoryStep history = HistoryStep::newStep);
    // Makes the item current: a photo from the display cache at once, else the cached thumbnail
    // as a placeholder until the display image is decoded, then the neighbours are decoded
    // ahead; a video gets a controller in single view.
    void show(QString url, bool keepSelection = false);

    // --- Navigation.

    // Steps within the browsing list; beeps past either end or when the current item is hidden.
    void navigate(int offset);
    // Shows the item, opening its folder when it is not listed and turning the liked-only filter
    // off when it hides the item.
    void showItem(const QString& url);
    // The folder enclosing the open one; none at "/".
    std::optional<QString> parentFolder() const;
    void goUp();
    // One step through the folder history, or to the last occurrence of the target.
    void goBack(const std::optional<QString>& target = std::nullopt);
    void goForward(const std::optional<QString>& target = std::nullopt);
    // The open panel for one photo or a folder.
    void chooseFile();
    void forgetRecent(const QString& folder);
    // Keeps only the open folder, when it is listed.
    void clearRecents();

    // Recently opened folders, newest first.
    const QStringList& recentFolders() const { return m_recentFolders; }
    void setRecentFolders(QStringList folders) {
        publish(this, m_recentFolders, std::move(folders));
    }
    // The folders behind and ahead of the open one, oldest first; each keeps its newest 20.
    const QStringList& backHistory() const { return m_backHistory; }
    void setBackHistory(QStringList folders);
    const QStringList& forwardHistory() const { return m_forwardHistory; }
    void setForwardHistory(QStringList folders);

    // --- Selection: which items an action applies to.

    // A click in the grid: Ctrl toggles the item, Shift adds the range from the anchor.
    void click(const QString& url, Qt::KeyboardModifiers modifiers);
    // Replaces the selection with the listed ones of urls and shows current (when among them) or
    // another of them; a liked-only filter that would hide one of them turns off.
    void setSelection(const QSet<QString>& urls, const std::optional<QString>& current);
    void selectAll();
    // Keeps only the current item selected.
    void clearMultiSelection();

    // --- View: what the window shows and how.

    const std::shared_ptr<const DecodedPhoto>& photo() const { return m_photo; }
    void setPhoto(std::shared_ptr<const DecodedPhoto> photo) {
        publish(this, m_photo, std::move(photo));
    }
    bool isScanning() const { return m_isScanning; }
    void setScanning(bool scanning) { publish(this, m_isScanning, scanning); }
    bool isLoadingImage() const { return m_isLoadingImage; }
    void setLoadingImage(bool loading) { publish(this, m_isLoadingImage, loading); }
    bool imageFailed() const { return m_imageFailed; }
    void setImageFailed(bool failed) { publish(this, m_imageFailed, failed); }

    // The parts, each with its own state.
    ViewState& view() { return *m_view; }
    const ViewState& view() const { return *m_view; }
    Changes& changes() { return *m_changes; }
    const Changes& changes() const { return *m_changes; }
    Projects& projects() { return *m_projects; }
    const Projects& projects() const { return *m_projects; }

    // The sidebar's live state, made on the first call.
    SidebarLive& sidebarLive();

    // The cached thumbnail shown while the full image loads; null for none.
    const QImage& placeholder() const { return m_placeholder; }
    void setPlaceholder(QImage image) { publish(this, m_placeholder, std::move(image)); }

    bool isVideo() const;

    // Raised to make the sidebar tree reload; folderContentsChanged and folderOrderChanged say
    // which folders.
    int treeChanges() const { return m_treeChanges; }
    void setTreeChanges(int changes) { publish(this, m_treeChanges, changes); }

    // --- Changes: the history, the busy flags and what the last changes left.

    // File names of the folder's items liked in the current destination.
    const QSet<QString>& selectedNames() const { return m_selectedNames; }
    void setSelectedNames(QSet<QString> names);
    bool isUndoingAll() const { return m_isUndoingAll; }
    void setUndoingAll(bool undoing) { publish(this, m_isUndoingAll, undoing); }
    int likePulse() const { return m_likePulse; }
    void setLikePulse(int pulse) { publish(this, m_likePulse, pulse); }
    // Items waiting for the name prompt of a new folder made from them.
    const std::optional<QStringList>& groupPrompt() const { return m_groupPrompt; }
    void setGroupPrompt(std::optional<QStringList> items) {
        publish(this, m_groupPrompt, std::move(items));
    }
    RenameState& renameState() { return m_renameState; }
    const std::optional<RenameEvent>& lastRename() const { return m_lastRename; }
    void setLastRename(std::optional<RenameEvent> event) {
        publish(this, m_lastRename, std::move(event));
    }

    // --- Likes: the commands mark at once and queue the file work; a failed run takes the mark
    // back while its folder is still open.

    // Unlikes the current item when it is liked, else likes it; with several items selected,
    // likes those not liked yet, or unlikes all when every one is liked, as one batch.
    void toggleLike();
    // Likes the current item; with advance, moves on to the next while the like runs.
    void selectCurrent(bool advance = false);
    void unlikeCurrent();
    // Shows only the liked items, or all; leaves a shown project page first.
    void setFilter(bool on);
    // Turning the filter on with nothing liked only says so.
    void toggleFilter();

    // --- The Trash.

    // Moves the item, or the current one, to the Trash as one undoable change; an item of a
    // selection of several takes the whole selection along as one batch. Refused while changes
    // are saving or queued, while scanning, and for items the folder does not list.
    void trash(const std::optional<QString>& url = std::nullopt);
    bool canTrash() const;
    // Opens the user's Trash in the file manager, else its files folder.
    static void showTrash();

    // --- Destinations: where the open folder's likes go, remembered per folder.

    // Where the open folder's likes go: the chosen destination, else the folder's default.
    std::optional<QString> selectionFolder() const;
    QString destinationName() const;
    QString defaultDestinationName() const;
    // The folder's "Beğenilenler" when that is a folder, else its "Liked" (made on the first
    // like). Chosen once per folder for the life of the process.
    static QString defaultDestination(const QString& folder);
    // The destination remembered for the folder, while something still exists there.
    static std::optional<QString> savedDestination(const QString& folder);

    // Destination folders used lately, newest first.
    const QStringList& recentDestinations() const { return m_recentDestinations; }
    void setRecentDestinations(QStringList folders) {
        publish(this, m_recentDestinations, std::move(folders));
    }
    // The destination folder of the opened folder's likes.
    const std::optional<QString>& destination() const { return m_destination; }
    void setDestination(std::optional<QString> folder) {
        publish(this, m_destination, std::move(folder));
    }

    // Makes the folder (none: the default) the open folder's destination: remembered under
    // "destinations", put first among the recent destinations, published, and its records read
    // again behind the queued changes. Nothing without an open folder.
    void switchDestination(const std::optional<QString>& folder);
    // Remembers the destination of a folder under "destinations"; none forgets it.
    static void rememberDestination(const std::optional<QString>& destination,
                                    const QString& folder);
    // Reads the open folder's like and clip records from its destination in a queued step and
    // shows them, unless the folder or its destination changed meanwhile.
    void reloadDestinationContents();
    // Switches to the folder and copies the open folder's likes there as one undoable batch,
    // queued behind the changes already waiting.
    void useAsDestination(const QString& folder);
    // Asks for a folder with a panel, then uses it as the destination.
    void chooseDestination();
    // The open panel for one folder, starting beside the destination; cancelling calls nothing.
    void pickFolder(const QString& message, const QString& prompt,
                    std::function<void(const QString& folder)> completion);

    // --- Undo All Likes and moving a like: file work beside the history that adjusts it.

    // Asks for confirmation, then undoes every like of the open folder in its destination.
    void requestUndoAllSelections();
    // Queued behind the pending changes: trashes the unchanged copies the application made,
    // removes their records, and takes those likes out of the history and the marks.
    void undoAllSelections();
    // Asks for another folder for the like of the item and moves it there.
    void relocateLike(const QString& item);
    // Likes the item in the new folder, undoes its like in the old one, and makes the new folder
    // the destination; the like's history entry follows. A failure leaves both folders as they
    // were, as far as they can be put back.
    void moveLike(const QString& item, const QString& from, const QString& to);

    // --- Files: renaming, moving and copying items into folders, new folders, the folder tree.

    // Opens the in-place rename field of the file; row names the sidebar row holding the field
    // and is kept only when inSidebar.
    void requestRename(const QString& url, bool inSidebar, const std::optional<QString>& row);
    // Closes the field of that file; a name (none = cancelled) renames it. A field that is no
    // longer the open one changes nothing.
    void finishRename(const QString& url, const std::optional<QString>& name);
    // Checks the new name and queues the rename as an undoable change, or says why it can't be.
    void rename(const QString& url, const QString& name);
    const std::optional<QString>& renaming() const { return m_renameState.url(); }
    bool renamingInSidebar() const { return m_renameState.inSidebar(); }
    const std::optional<QString>& renamingRow() const { return m_renameState.row(); }
    const std::optional<QString>& renamingProject() const { return m_renameState.project(); }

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

    // --- Video: the editing part.

    // The open video, each video's edit, clip records and the editor's values.
    VideoEditing& editing() { return m_editing; }
    const VideoEditing& editing() const { return m_editing; }
    // How the change engine cuts clips and writes edited videos; the video layer provides it.
    void setMediaWork(std::shared_ptr<MediaWork> media);

signals:
    void willChange();
    void currentURLChanged(const std::optional<QString>& url);
    // The sidebar tree lists the folder's children again (standardized path).
    void folderContentsChanged(const QString& folder);
    // The folder's own order of files changed; the tree rebuilds the children it has loaded.
    void folderOrderChanged(const QString& folder);

private:
    // The model's side of the change engine: what the engine asks and what its runs report.
    class EngineEffects;

    // The browsing list, cached until images, selectedNames or onlySelected change.
    const BrowsingList& list() const;
    // The folder, standardized, is the open one.
    bool isOpenFolder(const QString& folder) const;
    // Changes are saving or queued, or a folder is being scanned: the file commands refuse then.
    bool isBusy() const;
    // isBusy, and while a video is being written, which keeps the queue busy for minutes, the
    // refusal beeps and says why.
    bool refusedWhileBusy();
    // Where the likes of the folder's files go: for the open folder its current destination, else
    // the remembered one, else the default.
    QString likeDestination(const QString& folder) const;

    // The model as the engine sees it; made once, before the engine.
    static std::unique_ptr<ChangeEffects> engineEffects(GalleryModel& model);
    // One undoable batch of one change per (kind, item) of the open folder into its destination;
    // refused while busy, without a folder or without parts.
    void batch(const QList<std::pair<Change::Kind, QString>>& parts, const QString& label);
    // The like command's change of the current item with the rollback of its mark.
    void performLike(Change::Kind kind, const QString& item, bool liked);
    QCoro::Task<> reloadStep(QString folder, QString destination);
    QCoro::Task<> undoAllStep(QString folder, QString destination);
    void finishUndoAll();
    // Takes the folder's likes into the destination out of the history; while the folder is open
    // in that destination, the marks become the remaining records.
    void reconcileSelections(const QList<SelectionRecord>& records, const QString& folder,
                             const QString& destination);
    QCoro::Task<> moveLikeStep(QString folder, QString item, QString from, QString to);
    // The like marks of a finished like or unlike, or of a closed batch.
    void markLike(const ChangeEffects::LikeMark& mark);
    void applyLikes(const QList<ChangeEffects::LikeMark>& likes);
    void dropLike(const QString& url);

    // After a rename has run, forwards or backwards: every reference to the file, the list, the
    // selection, its like, its place in the folder's order and its cached images follow it.
    void renamed(const QString& from, const QString& to);
    // Points the references to a moved or renamed file at its new place: edit states, the video
    // edits of both history stacks, projects and the project page.
    void remapReferences(const QString& from, const QString& to);
    // The tree reloads the target and the items' folders.
    void refreshTree(const QString& target, const QStringList& items);
    void refreshFolder(const QString& folder);

    // The browsing list after files left or joined the opened folder.
    void removeFromList(const QSet<QString>& urls);
    void insertIntoList(const QStringList& urls);

    QCoro::Task<> runOpen(QString url, HistoryStep history, std::optional<QString> previous,
                          QUuid scanID, TaskHandle handle);
    void enter(const QString& folder, const std::optional<QString>& previous, HistoryStep history);
    static bool isFolder(const QString& url);
    void travel(const std::optional<QString>& target, bool back);
    void remember(const QString& folder);
    void saveRecents();

    QCoro::Task<> loadImage(QString url, std::shared_ptr<const DecodedPhoto> cached,
                            TaskHandle handle);
    QStringList prefetchTargets(const QString& url) const;
    // The empty state of a folder with nothing to show.
    void showEmptyFolder();
    // Once per open: how many of the folder's items the listing left out for their names.
    void tellUnreadableNames(int count);

    // In the order the model sets them up, so user defaults are read in a fixed order.
    std::unique_ptr<ViewState> m_view;
    std::optional<QString> m_folder;
    QStringList m_images;
    QSet<QString> m_imageSet;
    mutable std::optional<BrowsingList> m_listCache;
    std::optional<QString> m_currentURL;
    QSet<QString> m_selectedNames;
    std::shared_ptr<const DecodedPhoto> m_photo;
    bool m_isScanning = false;
    bool m_isLoadingImage = false;
    bool m_isUndoingAll = false;
    bool m_imageFailed = false;
    bool m_onlySelected = false;
    SidebarLive* m_sidebarLive = nullptr;
    QImage m_placeholder;
    int m_likePulse = 0;
    QStringList m_recentFolders;
    std::optional<TaskHandle> m_openTask;
    std::optional<TaskHandle> m_imageTask;
    QUuid m_scanID = QUuid::createUuid();
    QStringList m_backHistory;
    QStringList m_forwardHistory;
    std::optional<QStringList> m_groupPrompt;
    QSet<QString> m_selection;
    std::optional<QString> m_selectionAnchor;
    std::unique_ptr<Projects> m_projects;
    int m_treeChanges = 0;
    RenameState m_renameState;
    std::optional<RenameEvent> m_lastRename;
    QStringList m_recentDestinations;
    std::optional<QString> m_destination;
    VideoEditing m_editing{*this};
    // Last, so the changes part with its engine goes first and its effects after it.
    std::unique_ptr<ChangeEffects> m_engineEffects = engineEffects(*this);
    std::unique_ptr<Changes> m_changes;
};
