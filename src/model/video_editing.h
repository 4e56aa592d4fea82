#pragma once

#include "core/clip_record.h"
#include "core/time_range.h"
#include "model/change_effects.h"
#include "model/edit_state.h"
#include "model/media_reader.h"
#include "model/music_preview.h"
#include "model/open_video.h"
#include "model/timeline_zoom_request.h"
#include "platform/clock.h"
#include "platform/coalescer.h"
#include "platform/published.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EditStore;
class GalleryModel;
struct Change;

// The model's part for the video editor: the open video, each video's edit, the clip records of
// the open folder and the editor's own values. The record of sequences is the one owner of every
// video's edit; the open video plays what this part hands it. Each video's edit is also kept in
// the user defaults, so that it comes back in a later run. Main thread only.
//
// Published values send willChange() first, which the model passes on as its own.
class VideoEditing final : public QObject {
    Q_OBJECT
public:
    // The largest timeline zoom factor; the timeline view applies it.
    static constexpr double maxTimelineZoom = 24;

    // Makes the open video of a file, not playing, at the given speed, playing the given edit
    // (none: the whole file). The video layer provides it; until then a video shows without one.
    using VideoMaker = std::function<std::shared_ptr<OpenVideo>(
        const QString& url, float speed, const std::optional<EditState>& edit)>;

    // Makes the player of the music preview; called on the first preview.
    using PreviewMaker = std::function<std::unique_ptr<MusicPreview>()>;

    explicit VideoEditing(GalleryModel& model);
    ~VideoEditing() override;

    void setVideoMaker(VideoMaker maker) { m_makeVideo = std::move(maker); }
    void setPreviewMaker(PreviewMaker maker) { m_makePreview = std::move(maker); }
    // How files are read before they join the timeline; without one, nothing can be inserted.
    void setMediaReader(std::shared_ptr<MediaReader> reader) { m_reader = std::move(reader); }

    // --- The open video.

    OpenVideo* video() const { return m_video.get(); }
    // What belonged to the shown video goes: its cut start marks in the history, the video
    // itself, the selected clip and the editor.
    void leaveVideo();
    // Makes the open video inert and drops it.
    void closeVideo();
    // Opens the video through the maker, with the edit made earlier in the run, else with the one
    // kept from an earlier run once its file is known to be the one that edit was made on.
    void openVideo(const QString& url);
    // The playhead of the open video; 0 without one. Views hear of it through playheadChanged.
    double playhead() const { return m_video ? m_video->playhead() : 0; }

    // --- Each video's edit.

    // The edit recorded for the video; none while it was never edited in this run.
    std::optional<EditState> sequence(const QString& url) const;
    // Records the video's edit; the open video, when it is that one, plays it from now on. Undo
    // and redo of a sequence entry come here.
    void applyEdit(const EditState& state, const QString& url);
    // Makes a new edit of the open video one undoable step: recorded, played and put on the
    // history. An edit that changes nothing or leaves no segment only beeps.
    void commitEdit(const EditState& after, const QString& name);
    // The open video's edit can be changed: it has loaded, a folder is open and not scanning.
    bool canEditSequence() const;
    // A clip can be cut or a piece split: the open video has not failed, a folder is open and not
    // scanning.
    bool canCut() const;
    // Changes the open video's edit by the transform as one step called name. Refused silently
    // while the edit can't be changed; with a beep when the transform gives nothing, or an edit
    // that plays the same as now or plays nothing. True when the step was recorded.
    bool editState(const QString& name,
                   const std::function<std::optional<EditState>(const EditState&)>& transform);
    // The same for the segments alone; afterwards the segment select is selected, also when the
    // edit was refused.
    void editSequence(
        const QString& name, const std::optional<QUuid>& select,
        const std::function<std::optional<QList<Segment>>(const QList<Segment>&)>& transform);
    // The open video's selected segment; none when nothing is selected or it is gone.
    std::optional<Segment> selectedSegment() const;
    void selectSegment(const std::optional<QUuid>& id);
    void selectAudio(const std::optional<QUuid>& id);
    // The segment Copy kept, for Paste.
    const std::optional<Segment>& copiedSegment() const { return m_copiedSegment; }
    void setCopiedSegment(std::optional<Segment> segment) { m_copiedSegment = std::move(segment); }
    bool canPasteSegment() const { return m_copiedSegment && canEditSequence(); }
    // Back to the whole file as one piece, its sound as it was: one step.
    void revertEdits();

    // --- Segment operations. An id of none means the selected segment.

    // The C key: splits the selected audio clip at the playhead, else the segment under it.
    void cut();
    // Splits the segment under the playhead; beeps within 0.1 s of its ends.
    void splitAtPlayhead();
    void deleteSegment(const std::optional<QUuid>& id = std::nullopt);
    void duplicateSegment(const std::optional<QUuid>& id = std::nullopt);
    // Moves the segment, or a copy of it, to index among the others.
    void moveSegment(const QUuid& id, int index, bool copy);
    void placeSegment(const std::optional<QUuid>& id, bool atStart, bool copy);
    // Sets the segment's source range, kept within its file; false when refused as too short.
    bool trimSegment(const QUuid& id, const TimeRange& range);
    void copySegment();
    void cutSegment();
    // Puts a copy of the copied segment at the playhead.
    void pasteSegment();

    // --- Audio lane operations. An id of none means the selected audio clip.

    // Splits the selected audio clip at the playhead; false when no clip is selected.
    bool splitSelectedAudio();
    // Adds the sound of an audio or video file at the time (none: the playhead) once it is read.
    void addAudio(const QString& url, std::optional<double> at = std::nullopt);
    void moveAudio(const QUuid& id, double start);
    void setAudioVolume(const QUuid& id, float volume);
    void setAudioFade(const QUuid& id, std::optional<double> fadeIn, std::optional<double> fadeOut);
    // Takes the volume and fades of clip.
    void setAudioEnvelope(const QUuid& id, const AudioClip& clip);
    void deleteAudio(const std::optional<QUuid>& id = std::nullopt);
    void toggleVideoSound();
    void toggleAudioTrack();
    // Moves the video's own sound onto the lane, one clip per segment.
    void detachAudio();
    void restoreVideoAudio();

    // --- Inserting media.

    // A video, or a photo as its still movie, into the timeline at the time (none: the end).
    void insertMedia(const QString& url, std::optional<double> at = std::nullopt);
    void insertVideo(const QString& url, std::optional<double> at, bool remember);
    // The video's edit goes: the open video plays the whole file again, and the history forgets
    // the video's edit steps.
    void forgetEdit(const QString& url);
    // A moved or renamed file: the edits follow it, and the open video plays its edit again when
    // that changed.
    void remapSequences(const QString& from, const QString& to);

    // --- Clip records and the editor's values.

    const QList<ClipRecord>& clipRecords() const { return m_clipRecords; }
    void setClipRecords(QList<ClipRecord> records) {
        publish(this, m_clipRecords, std::move(records));
    }
    const std::optional<QString>& selectedClipID() const { return m_selectedClipID; }
    void setSelectedClipID(std::optional<QString> id) {
        publish(this, m_selectedClipID, std::move(id));
    }
    // The clip records of the open folder cut from the video, in list order.
    QList<ClipRecord> clips(const QString& video) const;
    // Selects the clip, or none.
    void selectClip(const std::optional<ClipRecord>& clip);
    // After a clip run: while the model still shows the run's folder and destination, the records
    // removed leave the list, the new ones join it and the first of them is selected.
    void clipsChanged(const ChangeEffects::ClipsChange& change);
    // Every clip change in the history names the replacement of a clip cut again.
    void remapClips(const QHash<QString, ClipRecord>& replacements);

    // --- Clips and the edited video written as files, each one undoable change.

    // Saves the segment's range of the open video (by default the selected segment's) as a clip
    // in the destination. A piece of another file only beeps.
    void saveSegmentAsClip(const std::optional<QUuid>& id = std::nullopt);
    // Saves a range of the open video as a clip in the folder; without one, the user picks it
    // first. Clears the video's clip range when that is the range saved.
    void saveToFolder(const TimeRange& range, const std::optional<QString>& folder = std::nullopt);
    // Writes the open video's edit, when it is edited, as a new video in the destination.
    void exportEdits();
    // Writes the edit of the open video as it is now, whatever is edited after, under the title.
    void render(const EditState& state, const QString& name);

    // The audio file being previewed.
    const std::optional<QString>& previewingAudio() const { return m_previewingAudio; }
    void setPreviewingAudio(std::optional<QString> url) {
        publish(this, m_previewingAudio, std::move(url));
    }
    // Plays the music file, or stops it when it is the one playing.
    void togglePreview(const QString& url);
    void stopPreview();

    // --- Playback commands.

    // Opens or closes the editor under the open video; opening gives the video a project. A
    // video that failed to load is not opened for editing: that beeps. One still loading opens
    // once it has loaded, or beeps when it fails; pressed again meanwhile, it stays closed.
    void toggleVideoEditing();
    // An arrow key: skips in a video the user has played, and moves to the neighbouring item
    // otherwise or on a second press the same way within the double-click interval. pressed is
    // the key event's own time, on any epoch the same for every press: it tells a double press
    // even when the presses are handled late. Without it the clock tells.
    void arrow(bool forward, std::optional<std::chrono::milliseconds> pressed = std::nullopt);
    // By the seconds the preference gives: the arrow keys', or the skip buttons' on a double
    // click. Less than 2 skips one second.
    void skipVideo(bool forward, bool doubleClick = false);
    void setSpeed(float speed);
    // Steps through the offered speeds; beeps at either end.
    void changeSpeed(int step);
    // Drops the start of a clip cut, with its marks in the history.
    void cancelCut();
    bool isEditingVideo() const { return m_isEditingVideo; }
    void setEditingVideo(bool editing) { publish(this, m_isEditingVideo, editing); }
    // The playback rate given to each new open video.
    float playbackSpeed() const { return m_playbackSpeed; }
    void setPlaybackSpeed(float speed) { publish(this, m_playbackSpeed, speed); }

    // Asks the timeline view to zoom by factor.
    void zoomTimeline(double factor);
    double timelineZoom() const { return m_timelineZoom; }
    void setTimelineZoom(double zoom) { publish(this, m_timelineZoom, zoom); }
    const std::optional<TimelineZoomRequest>& timelineZoomRequest() const {
        return m_timelineZoomRequest;
    }
    void setTimelineZoomRequest(std::optional<TimelineZoomRequest> request) {
        publish(this, m_timelineZoomRequest, std::move(request));
    }

signals:
    void willChange();
    // The open video's playhead, at most once per screen frame.
    void playheadChanged(double seconds);

private:
    // The last arrow-key press on a video, for telling a double press.
    struct ArrowPress {
        bool forward = false;
        Clock::TimePoint time;
        std::optional<std::chrono::milliseconds> pressed;
    };

    // The photo a still movie is made of, as it was when its movie was looked for.
    struct Photo {
        QString path;
        FileStamp stamp;
    };

    void setVideo(std::shared_ptr<OpenVideo> video);
    void startEditing();
    void loadSettled();
    QCoro::Task<> restoreStoredEdit(QString url);
    // Asks the reader for each still movie of the edit, one after the other, which makes those the
    // cache lost again from their photos; then the video takes the edit.
    void remakeStills(const QString& url, EditState edit, QList<Segment> stills);
    // The edit kept from an earlier run, unless one was made in this run meanwhile or another
    // video is shown.
    void restore(const QString& url, const EditState& edit);
    // Records the video's edit, in this run's record and in the stored one.
    void record(const QString& url, const EditState& state);
    // The segment copied: a piece of the open video names its file, so it pastes anywhere.
    Segment portable(const Segment& segment) const;
    // The segment with the id, or the selected one when id is none.
    std::optional<QUuid> segmentOrSelected(const std::optional<QUuid>& id) const;
    // Reads the video, or the still movie of the photo, for the timeline.
    void insertFile(const QString& url, std::optional<double> at,
                    const std::optional<Photo>& photo);
    // A file read for the timeline, put in the open video's edit it was read for.
    void insertRead(const QString& url, double at, const MediaReader::Facts& facts,
                    const std::optional<Photo>& photo);
    void addAudioRead(const QString& url, double at, const MediaReader::Facts& facts);
    // Removes the entries of both history stacks (or the undo stack alone) that match.
    void dropEntries(const std::function<bool(const Change&)>& matches, bool bothStacks = true);
    void dropCutStarts();
    void playheadMoved();
    void sendPlayhead();

    GalleryModel& m_model;
    VideoMaker m_makeVideo;
    PreviewMaker m_makePreview;
    std::shared_ptr<MediaReader> m_reader;
    std::unique_ptr<MusicPreview> m_preview;
    std::shared_ptr<OpenVideo> m_video;
    QHash<QString, EditState> m_sequences;
    std::unique_ptr<EditStore> m_store;
    QList<ClipRecord> m_clipRecords;
    std::optional<QString> m_selectedClipID;
    std::optional<QString> m_previewingAudio;
    bool m_isEditingVideo = false;
    // The editor was asked for while the video loaded; its load's outcome answers.
    bool m_editWhenLoaded = false;
    Coalescer m_loadWatch{[this] { loadSettled(); }};
    float m_playbackSpeed = 1;
    double m_timelineZoom = 1;
    std::optional<TimelineZoomRequest> m_timelineZoomRequest;
    // Plain: the segment Copy keeps for Paste, and the arrow press the double-press rule reads.
    std::optional<Segment> m_copiedSegment;
    std::optional<ArrowPress> m_lastArrow;
    // The playhead's frame gate: when it last reached views, and whether a send is due.
    std::optional<std::chrono::steady_clock::time_point> m_playheadSent;
    bool m_playheadDue = false;
};
