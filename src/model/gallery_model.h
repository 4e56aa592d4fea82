#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Browsing;
class ChangeEffects;
class Changes;
class Files;
class Likes;
class MediaWork;
class Projects;
class SidebarLive;
class VideoEditing;
class ViewState;

// The application's one central model: what the window, sidebar, viewer, grid, menus and video
// editor show about the opened folder and its current item. Its state lives in parts, each a
// class of its own that the model owns (browsing, likes, files, view, changes, projects,
// editing); the model is the one object views observe and the place of the commands that cross
// parts. Main thread only.
//
// Published properties: every setter sends willChange() before it stores, also for an unchanged
// value; observers collapse a burst of notices into one refresh (Coalescer). Plain properties are
// stored without a notice. Locations are absolute paths.
class GalleryModel final : public QObject {
    Q_OBJECT

public:
    explicit GalleryModel(QObject* parent = nullptr);
    ~GalleryModel() override;

    // --- The parts, each with its own state.

    Browsing& browsing() { return *m_browsing; }
    const Browsing& browsing() const { return *m_browsing; }
    Likes& likes() { return *m_likes; }
    const Likes& likes() const { return *m_likes; }
    Files& files() { return *m_files; }
    const Files& files() const { return *m_files; }
    ViewState& view() { return *m_view; }
    const ViewState& view() const { return *m_view; }
    Changes& changes() { return *m_changes; }
    const Changes& changes() const { return *m_changes; }
    Projects& projects() { return *m_projects; }
    const Projects& projects() const { return *m_projects; }
    // The open video, each video's edit, clip records and the editor's values.
    VideoEditing& editing() { return *m_editing; }
    const VideoEditing& editing() const { return *m_editing; }

    // The sidebar's live state, made on the first call.
    SidebarLive& sidebarLive();

    // --- Commands that cross parts.

    // The current item can be edited: one is shown and no folder is being scanned.
    bool canEdit() const;
    // Shows the items a command acts on, selected, in the file manager.
    void revealCurrent();
    // Moves the item, or the current one, to the Trash as one undoable change; an item of a
    // selection of several takes the whole selection along as one batch. Refused while changes
    // are saving or queued, while scanning, and for items the folder does not list.
    void trash(const std::optional<QString>& url = std::nullopt);
    bool canTrash() const;

    // Changes are saving or queued, or a folder is being scanned: the file commands refuse then.
    bool isBusy() const;
    // isBusy, and while a video is being written, which keeps the queue busy for minutes, the
    // refusal beeps and says why.
    bool refusedWhileBusy();

    // How the change engine cuts clips and writes edited videos; the video layer provides it.
    void setMediaWork(std::shared_ptr<MediaWork> media);

signals:
    void willChange();
    void currentURLChanged(const std::optional<QString>& url);
    // The sidebar tree lists the folder's children again (standardized path).
    void folderContentsChanged(const QString& folder);
    // The folder's own order of files changed; the tree rebuilds the children it has loaded.
    void folderOrderChanged(const QString& folder);
    // A change renamed or moved the file or folder: what shows it by its path follows it.
    void itemMoved(const QString& from, const QString& to);
    // A change moved the item to the Trash (inTrash), or put it back.
    void itemTrashed(const QString& url, bool inTrash);

private:
    // The model's side of the change engine: what the engine asks and what its runs report.
    class EngineEffects;
    // The model as the engine sees it; made once, before the engine.
    static std::unique_ptr<ChangeEffects> engineEffects(GalleryModel& model);

    // In the order the model sets them up, so user defaults are read in a fixed order.
    std::unique_ptr<ViewState> m_view;
    std::unique_ptr<Browsing> m_browsing;
    std::unique_ptr<Projects> m_projects;
    std::unique_ptr<Likes> m_likes;
    std::unique_ptr<Files> m_files;
    SidebarLive* m_sidebarLive = nullptr;
    std::unique_ptr<VideoEditing> m_editing;
    // Last, so the changes part with its engine goes first and its effects after it.
    std::unique_ptr<ChangeEffects> m_engineEffects;
    std::unique_ptr<Changes> m_changes;
};
