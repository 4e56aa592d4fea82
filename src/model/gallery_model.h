#pragma once

#include "core/canvas_transform.h"
#include "core/clip_record.h"
#include "core/selection_record.h"
#include "model/browsing_list.h"
#include "model/change.h"
#include "model/change_effects.h"
#include "model/change_engine.h"
#include "model/edit_project.h"
#include "model/edit_state.h"
#include "model/history_step.h"
#include "model/rename_event.h"
#include "model/rename_state.h"
#include "model/toast.h"
#include "model/video_editing.h"
#include "model/view_mode.h"
#include "platform/published.h"
#include "platform/task_handle.h"
#include "platform/work_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
class SelectionStore;
class SidebarLive;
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
    // The largest photo zoom factor.
    static constexpr double maxZoom = 5;
    // The grid cell size that the zoom commands keep to, in points.
    static constexpr double minGridSize = 90;
    static constexpr double maxGridSize = 320;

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
    // Plain: the grid's column count as laid out, written by the grid view.
    int gridColumns() const { return m_gridColumns; }
    void setGridColumns(int columns) { m_gridColumns = columns; }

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
    bool canUndo() const;
    bool canRedo() const;
    QString undoTitle() const;
    QString redoTitle() const;
    // The step name of a change as the history titles show it.
    static QString name(const Change::Kind& kind);

    void toggleInspector();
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
    // With false, leaves the project page the way an open does.
    void showProject(bool show = true);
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

    // Zoom and pan of the photo canvas; the same object for the model's life.
    CanvasTransform& canvas() { return m_canvas; }
    // The sidebar's live state, made on the first call.
    SidebarLive& sidebarLive();
    // Forwards to the canvas and keeps isZoomed, which notifies only when it flips.
    double zoom() const { return m_canvas.zoom(); }
    void setZoom(double zoom);
    QSizeF pan() const { return m_canvas.pan(); }
    void setPan(QSizeF pan) { m_canvas.setPan(pan); }
    bool isZoomed() const { return m_isZoomed; }
    // Zooms the photo to zoom, kept within 1...maxZoom, so that the photo point under anchor (in
    // canvas coordinates, top-left origin; the centre when absent) stays where it is.
    void setZoom(double zoom, std::optional<QPointF> anchor);
    // Steps the photo's zoom, animated; only while a photo is shown.
    void changeZoom(double step);
    // Back to the fitted photo, animated.
    void resetZoom();
    // The pan kept within panLimits at the current zoom.
    QSizeF clampedPan(QSizeF pan) const;
    // The largest pan per axis that keeps the photo's edges out of the canvas, at the given or the
    // current zoom; zero without a photo or a laid-out canvas.
    QSizeF panLimits(std::optional<double> zoom = std::nullopt) const;
    // Moves a zoomed photo by a scroll wheel's deltas.
    void scrollPan(double dx, double dy);

    // The cached thumbnail shown while the full image loads; null for none.
    const QImage& placeholder() const { return m_placeholder; }
    void setPlaceholder(QImage image) { publish(this, m_placeholder, std::move(image)); }
    bool isFullScreen() const { return m_isFullScreen; }
    void setFullScreen(bool fullScreen) { publish(this, m_isFullScreen, fullScreen); }
    // Plain: the photo canvas' size and its frame in the window's content area, in points.
    QSizeF canvasSize() const { return m_canvasSize; }
    void setCanvasSize(QSizeF size) { m_canvasSize = size; }
    QRectF canvasFrame() const { return m_canvasFrame; }
    void setCanvasFrame(QRectF frame) { m_canvasFrame = frame; }

    // The status message on screen.
    const std::optional<Toast>& toast() const { return m_toast; }
    void setToast(std::optional<Toast> toast) { publish(this, m_toast, std::move(toast)); }
    // Posts a status message. Unless persistent it hides after 1.8 s, or 5.0 s when it offers a
    // button; every new message restarts that time.
    void notify(const QString& message, const QString& systemImage, bool persistent,
                std::optional<Toast::Action> action);
    // Text of the window's alert.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<QString> message) {
        publish(this, m_errorMessage, std::move(message));
    }
    bool showingHelp() const { return m_showingHelp; }
    void setShowingHelp(bool showing) { publish(this, m_showingHelp, showing); }
    bool showingInspector() const { return m_showingInspector; }
    void setShowingInspector(bool showing) { publish(this, m_showingInspector, showing); }

    // The filmstrip under photos and under videos; both are saved on every assignment.
    bool showFilmstrip() const { return m_showFilmstrip; }
    void setShowFilmstrip(bool show);
    bool showFilmstripInVideo() const { return m_showFilmstripInVideo; }
    void setShowFilmstripInVideo(bool show);
    bool isVideo() const;
    bool filmstripVisible() const { return isVideo() ? m_showFilmstripInVideo : m_showFilmstrip; }
    // Flips the flag filmstripVisible reads, animated.
    void toggleFilmstrip();

    // Both are saved on every assignment.
    ViewMode viewMode() const { return m_viewMode; }
    // Switches the view, animated, and shows the current item again for it.
    void setViewMode(ViewMode mode);
    double gridSize() const { return m_gridSize; }
    void setGridSize(double size);
    // Adds delta to gridSize, animated, within minGridSize...maxGridSize.
    void changeGridSize(double delta);
    // The zoom commands act on the timeline while the video editor is open, else on the grid in
    // grid view, else on the shown photo.
    void zoomIn();
    void zoomOut();
    bool canZoomIn() const;
    bool canZoomOut() const;
    // Raised to make the sidebar tree reload; folderContentsChanged and folderOrderChanged say
    // which folders.
    int treeChanges() const { return m_treeChanges; }
    void setTreeChanges(int changes) { publish(this, m_treeChanges, changes); }

    // Plain, held weakly: the main window and the dialogs it shows for the model.
    QObject* window() const { return m_window; }
    Dialogs* dialogs() const { return m_window ? m_dialogs : nullptr; }
    void setWindow(QObject* window, Dialogs* dialogs);
    // Plain: the last mouse-down in the window landed in the sidebar's list.
    bool sidebarFocused() const { return m_sidebarFocused; }
    void setSidebarFocused(bool focused) { m_sidebarFocused = focused; }
    // Plain, written by the sidebar: its single selected tree row (file and row identifier) and
    // its single selected project row.
    const std::optional<QString>& sidebarSelectedFile() const { return m_sidebarSelectedFile; }
    void setSidebarSelectedFile(std::optional<QString> url) {
        m_sidebarSelectedFile = std::move(url);
    }
    const std::optional<QString>& sidebarSelectedRow() const { return m_sidebarSelectedRow; }
    void setSidebarSelectedRow(std::optional<QString> row) {
        m_sidebarSelectedRow = std::move(row);
    }
    const std::optional<QString>& sidebarSelectedProject() const {
        return m_sidebarSelectedProject;
    }
    void setSidebarSelectedProject(std::optional<QString> project) {
        m_sidebarSelectedProject = std::move(project);
    }

    // --- Disk work.

    // The two serial queues of the model's disk work; only the model's own operations use them.
    // readWork serves the scan and record reads of an open, fileWork everything else, so a long
    // copy never delays opening a folder. The body runs on the queue's thread, must not touch the
    // model, and returns Result<T>; the awaiting step resumes on the main thread with it, errors
    // unchanged; a step still waiting when the model goes is never resumed. Make the returned
    // awaiter a named local before co_await (see work_queue.h).
    template <class F> auto fileWork(F&& body) { return m_fileQueue.run(std::forward<F>(body)); }
    template <class F> auto readWork(F&& body) { return m_readQueue.run(std::forward<F>(body)); }

    // --- Changes: the history, the busy flags and what the last changes left.

    // File names of the folder's items liked in the current destination.
    const QSet<QString>& selectedNames() const { return m_selectedNames; }
    void setSelectedNames(QSet<QString> names);
    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving) { publish(this, m_isSaving, saving); }
    bool isUndoingAll() const { return m_isUndoingAll; }
    void setUndoingAll(bool undoing) { publish(this, m_isUndoingAll, undoing); }
    int likePulse() const { return m_likePulse; }
    void setLikePulse(int pulse) { publish(this, m_likePulse, pulse); }
    const QList<Change>& undoStack() const { return m_undoStack; }
    void setUndoStack(QList<Change> stack) { publish(this, m_undoStack, std::move(stack)); }
    const QList<Change>& redoStack() const { return m_redoStack; }
    void setRedoStack(QList<Change> stack) { publish(this, m_redoStack, std::move(stack)); }
    // Items waiting for the name prompt of a new folder made from them.
    const std::optional<QStringList>& groupPrompt() const { return m_groupPrompt; }
    void setGroupPrompt(std::optional<QStringList> items) {
        publish(this, m_groupPrompt, std::move(items));
    }
    // Items this run moved to the Trash and did not put back.
    int trashedCount() const { return m_trashedCount; }
    void setTrashedCount(int count) { publish(this, m_trashedCount, count); }
    RenameState& renameState() { return m_renameState; }
    const std::optional<RenameEvent>& lastRename() const { return m_lastRename; }
    void setLastRename(std::optional<RenameEvent> event) {
        publish(this, m_lastRename, std::move(event));
    }

    // --- The change engine: every undoable change to files runs through one serial queue.

    // The engine's step bodies, change producers and completions (change_engine.h).
    using StepBody = ChangeEngine::StepBody;
    using ChangeProducer = ChangeEngine::ChangeProducer;
    using ChangeCompletion = ChangeEngine::ChangeCompletion;

    // Appends a step and returns at once. Steps run one at a time in the order appended, each to
    // its end before the next begins; isSaving rises once work has been pending for 0.15 s.
    void enqueue(StepBody body);
    // Steps appended and not finished, the running one included.
    int pendingSteps() const { return m_engine.pendingSteps(); }
    // Queues the change; when it succeeds the redo stack is emptied, the finished change goes
    // onto the undo stack and then is called. When it fails, onFailure runs before the alert.
    void perform(Change change, std::function<void()> onFailure = {},
                 std::function<void()> then = {});
    // Queues one run of the change the producer gives, in the direction given. On success the
    // completion decides what the history keeps; on failure onFailure runs, the status message
    // goes and the alert shows the error.
    void run(ChangeProducer producer, bool forward, std::function<void()> onFailure,
             ChangeCompletion completion);

    // The record store of a folder's likes in a destination, one object per pair for the run.
    std::shared_ptr<SelectionStore> selectionStore(const QString& folder,
                                                   const std::optional<QString>& destination);
    // The store holding the likes of the folder's files, in their likeDestination.
    std::shared_ptr<SelectionStore> likeStore(const QString& folder);

    // Undoes the newest history entry, or redoes the newest undone one: a video edit at once,
    // anything else as a step of the change queue that takes the entry when its turn comes.
    void undo();
    void redo();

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

    // --- Video: the editing part, and projects.

    // The open video, each video's edit, clip records and the editor's values.
    VideoEditing& editing() { return m_editing; }
    const VideoEditing& editing() const { return m_editing; }
    // How the change engine cuts clips and writes edited videos; the video layer provides it.
    void setMediaWork(std::shared_ptr<MediaWork> media) { m_engine.setMediaWork(std::move(media)); }
    // The project page shown in place of the folder.
    const std::optional<ProjectPage>& projectPage() const { return m_projectPage; }
    void setProjectPage(std::optional<ProjectPage> page) {
        publish(this, m_projectPage, std::move(page));
    }
    const QList<EditProject>& projects() const { return m_projects; }
    void setProjects(QList<EditProject> projects) {
        publish(this, m_projects, std::move(projects));
    }

    // "Project 1", "Project 2", …: one more than the largest number among the projects' names.
    static QString nextProjectName(const QList<EditProject>& projects);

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
    void saveProjects();

    // Takes the newest entry of one history stack through a queued run onto the other.
    void stepHistory(bool forward);
    // Brings the item of a finished undo or redo into view.
    void reveal(const QString& url);

    void storeViewMode(ViewMode mode);
    bool zoomsTimeline() const;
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
    QCoro::Task<> hideToast(std::chrono::milliseconds after, TaskHandle handle);
    static QList<EditProject> savedProjects();

    // In the order the model sets them up, so user defaults are read in a fixed order.
    std::optional<QString> m_folder;
    QStringList m_images;
    QSet<QString> m_imageSet;
    mutable std::optional<BrowsingList> m_listCache;
    std::optional<QString> m_currentURL;
    QSet<QString> m_selectedNames;
    std::shared_ptr<const DecodedPhoto> m_photo;
    bool m_isScanning = false;
    bool m_isLoadingImage = false;
    bool m_isSaving = false;
    bool m_isUndoingAll = false;
    bool m_imageFailed = false;
    bool m_onlySelected = false;
    CanvasTransform m_canvas;
    SidebarLive* m_sidebarLive = nullptr;
    bool m_isZoomed = false;
    QImage m_placeholder;
    int m_likePulse = 0;
    bool m_isFullScreen = false;
    QSizeF m_canvasSize{0, 0};
    QRectF m_canvasFrame;
    std::optional<Toast> m_toast;
    std::optional<QString> m_errorMessage;
    bool m_showingHelp = false;
    bool m_showingInspector = false;
    bool m_showFilmstrip;
    bool m_showFilmstripInVideo;
    std::optional<ClipRecord> m_copiedClip;
    QStringList m_recentFolders;
    QList<Change> m_undoStack;
    QList<Change> m_redoStack;
    QPointer<QObject> m_window;
    Dialogs* m_dialogs = nullptr;
    bool m_sidebarFocused = false;
    WorkQueue m_fileQueue{QStringLiteral("app.morvane.files")};
    std::optional<TaskHandle> m_openTask;
    std::optional<TaskHandle> m_imageTask;
    std::optional<TaskHandle> m_toastTask;
    QUuid m_scanID = QUuid::createUuid();
    WorkQueue m_readQueue{QStringLiteral("app.morvane.reads")};
    QStringList m_backHistory;
    QStringList m_forwardHistory;
    std::optional<ProjectPage> m_projectPage;
    std::optional<QStringList> m_groupPrompt;
    int m_trashedCount = 0;
    QSet<QString> m_selection;
    std::optional<QString> m_selectionAnchor;
    ViewMode m_viewMode;
    double m_gridSize;
    int m_gridColumns = 1;
    QList<EditProject> m_projects;
    int m_treeChanges = 0;
    RenameState m_renameState;
    std::optional<QString> m_sidebarSelectedFile;
    std::optional<QString> m_sidebarSelectedRow;
    std::optional<QString> m_sidebarSelectedProject;
    std::optional<RenameEvent> m_lastRename;
    QStringList m_recentDestinations;
    std::optional<QString> m_destination;
    VideoEditing m_editing{*this};
    // Last, so the engine goes first and after it the queue its runs wait on.
    std::unique_ptr<ChangeEffects> m_engineEffects = engineEffects(*this);
    ChangeEngine m_engine{*m_engineEffects, m_fileQueue};
};
