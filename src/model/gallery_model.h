#pragma once

#include "core/canvas_transform.h"
#include "core/clip_record.h"
#include "model/change.h"
#include "model/edit_project.h"
#include "model/edit_state.h"
#include "model/history_step.h"
#include "model/rename_event.h"
#include "model/rename_state.h"
#include "model/timeline_zoom_request.h"
#include "model/toast.h"
#include "model/view_mode.h"
#include "platform/published.h"
#include "platform/task_handle.h"
#include "platform/work_queue.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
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

class Dialogs;
class SelectionStore;
class SidebarLive;
class VideoController;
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
public:
    // The largest photo zoom factor.
    static constexpr double maxZoom = 5;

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
    void setSelection(QSet<QString> selection) { publish(this, m_selection, std::move(selection)); }
    // Plain: the grid's column count as laid out, written by the grid view.
    int gridColumns() const { return m_gridColumns; }
    void setGridColumns(int columns) { m_gridColumns = columns; }

    // The browsing list: all items, or the liked ones while onlySelected is on.
    const QStringList& visibleImages() const { return list().visible; }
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

    // Where the open folder's likes go: the chosen destination, else the folder's default.
    std::optional<QString> selectionFolder() const;
    QString destinationName() const;
    QString defaultDestinationName() const;
    // The folder's "Beğenilenler" when that is a folder, else its "Liked" (made on the first
    // like). Chosen once per folder for the life of the process.
    static QString defaultDestination(const QString& folder);
    // The destination remembered for the folder, while something still exists there.
    static std::optional<QString> savedDestination(const QString& folder);

    // Enabled states and titles of the commands that menus and toolbar offer.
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

    // The video controller lives in the video library above the model, which hands over how to
    // make one and how to stop one. Until it does, a video is shown without a controller.
    struct VideoSupport {
        // A controller of the video at the given speed, not playing, with the edit made earlier
        // in the run when there is one; it reports each later edit to onEditChange.
        std::function<std::shared_ptr<VideoController>(
            const QString& url, float speed, const std::optional<EditState>& edit,
            std::function<void(const EditState&)> onEditChange)>
            make;
        // Makes a controller inert before the model drops it.
        std::function<void(VideoController&)> tearDown;
    };
    void setVideoSupport(VideoSupport support) { m_videoSupport = std::move(support); }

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

    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode) { publish(this, m_viewMode, mode); }
    double gridSize() const { return m_gridSize; }
    void setGridSize(double size) { publish(this, m_gridSize, size); }
    double timelineZoom() const { return m_timelineZoom; }
    void setTimelineZoom(double zoom) { publish(this, m_timelineZoom, zoom); }
    const std::optional<TimelineZoomRequest>& timelineZoomRequest() const {
        return m_timelineZoomRequest;
    }
    void setTimelineZoomRequest(std::optional<TimelineZoomRequest> request) {
        publish(this, m_timelineZoomRequest, std::move(request));
    }
    // Raised to make the sidebar tree reload.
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

    // --- Navigation: history, recents and the work queues.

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

    // The two serial queues of the model's disk work; only the model's own operations use them.
    // readWork serves the scan and record reads of an open, fileWork everything else, so a long
    // copy never delays opening a folder. The body runs on the queue's thread, must not touch the
    // model, and returns Result<T>; the awaiting step resumes on the main thread with it, errors
    // unchanged. Make the returned awaiter a named local before co_await (see work_queue.h).
    template <class F> auto fileWork(F&& body) { return m_fileQueue.run(std::forward<F>(body)); }
    template <class F> auto readWork(F&& body) { return m_readQueue.run(std::forward<F>(body)); }

    // --- Changes: likes, the history and its bookkeeping.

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

    // --- Video: the open video, its clips and edits, and projects.

    const std::shared_ptr<VideoController>& video() const { return m_video; }
    void setVideo(std::shared_ptr<VideoController> video) {
        publish(this, m_video, std::move(video));
    }
    const QList<ClipRecord>& clipRecords() const { return m_clipRecords; }
    void setClipRecords(QList<ClipRecord> records) {
        publish(this, m_clipRecords, std::move(records));
    }
    const std::optional<QString>& selectedClipID() const { return m_selectedClipID; }
    void setSelectedClipID(std::optional<QString> id) {
        publish(this, m_selectedClipID, std::move(id));
    }
    // The project page shown in place of the folder.
    const std::optional<ProjectPage>& projectPage() const { return m_projectPage; }
    void setProjectPage(std::optional<ProjectPage> page) {
        publish(this, m_projectPage, std::move(page));
    }
    const QList<EditProject>& projects() const { return m_projects; }
    void setProjects(QList<EditProject> projects) {
        publish(this, m_projects, std::move(projects));
    }
    // The audio file being previewed.
    const std::optional<QString>& previewingAudio() const { return m_previewingAudio; }
    void setPreviewingAudio(std::optional<QString> url) {
        publish(this, m_previewingAudio, std::move(url));
    }
    bool isEditingVideo() const { return m_isEditingVideo; }
    void setEditingVideo(bool editing) { publish(this, m_isEditingVideo, editing); }
    // The playback rate given to each new video controller.
    float playbackSpeed() const { return m_playbackSpeed; }
    void setPlaybackSpeed(float speed) { publish(this, m_playbackSpeed, speed); }

    // "Project 1", "Project 2", …: one more than the largest number among the projects' names.
    static QString nextProjectName(const QList<EditProject>& projects);

signals:
    void willChange();
    void currentURLChanged(const std::optional<QString>& url);

private:
    // The browsing list, cached until images, selectedNames or onlySelected change.
    struct ListCache {
        QStringList visible;
        QHash<QString, int> index;
        int liked = 0;
    };
    // Like marks collected while a batch runs.
    struct PendingLike {
        QString url;
        QString folder;
        bool liked = false;
    };
    // List changes collected while a batch runs.
    struct PendingList {
        QStringList removed;
        QStringList added;
    };
    // The last arrow-key press on a video, for telling a double press.
    struct ArrowPress {
        bool forward = false;
        std::chrono::steady_clock::time_point time;
    };

    const ListCache& list() const;
    static QHash<QString, QString>& knownDestinations();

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
    void dropCutStarts();
    void tearDownVideo();
    std::shared_ptr<VideoController> makeVideo(const QString& url);
    // The empty state of a folder with nothing to show.
    void showEmptyFolder();
    QCoro::Task<> hideToast(std::chrono::milliseconds after, TaskHandle handle);
    static QList<EditProject> savedProjects();

    // In the order the model sets them up, so user defaults are read in a fixed order.
    std::optional<QString> m_folder;
    QStringList m_images;
    QSet<QString> m_imageSet;
    mutable std::optional<ListCache> m_listCache;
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
    std::shared_ptr<VideoController> m_video;
    QList<ClipRecord> m_clipRecords;
    std::optional<QString> m_selectedClipID;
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
    double m_timelineZoom = 1;
    std::optional<TimelineZoomRequest> m_timelineZoomRequest;
    QHash<QString, EditState> m_sequences;
    std::optional<Segment> m_copiedSegment;
    QList<EditProject> m_projects;
    int m_treeChanges = 0;
    RenameState m_renameState;
    std::optional<QString> m_sidebarSelectedFile;
    std::optional<QString> m_sidebarSelectedRow;
    std::optional<QString> m_sidebarSelectedProject;
    std::optional<RenameEvent> m_lastRename;
    std::optional<QString> m_previewingAudio;
    bool m_isEditingVideo = false;
    float m_playbackSpeed = 1;
    std::optional<ArrowPress> m_lastArrow;
    int m_pendingSteps = 0;
    std::optional<PendingList> m_pendingList;
    std::optional<QList<PendingLike>> m_pendingLikes;
    QHash<QString, std::shared_ptr<SelectionStore>> m_selectionStores;
    QList<std::shared_ptr<SelectionStore>> m_deferredStores;
    QStringList m_recentDestinations;
    std::optional<QString> m_destination;
    VideoSupport m_videoSupport;
};
