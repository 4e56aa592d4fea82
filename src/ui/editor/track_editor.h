#pragma once

#include "core/motion.h"
#include "model/edit_state.h"
#include "platform/coalescer.h"
#include "ui/editor/audio_lane_layout.h"
#include "ui/editor/block_pictures.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/frame_tiles.h"
#include "ui/editor/track_layout.h"
#include "ui/editor/track_scroll.h"

#include <QBrush>
#include <QHash>
#include <QPixmap>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class BlockGlide;
class ClockTween;
class ExternalFrames;
class GalleryModel;
class MuteColumn;
class OverviewBar;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QVariantAnimation;
class TimelineZoomFilter;
class TrackGesture;
class VideoController;
class VideoFrames;

// The track editor under the controls row while the user edits the video: a time ruler, the
// segments as blocks of the video's frames, the audio lane's place and the playhead over them,
// zoomed and scrolled with the wheel, a pinch, the toolbar's zoom and an overview bar that hangs
// under the timeline while it is zoomed in.
//
// One painted widget: it paints from one cached layout, made again only when the segments, the
// zoom, the width or a drag change. The clock moves only the playhead, which repaints its own
// strip. It keeps presentation state only; the edit belongs to the model and the controller.
class TrackEditor final : public QWidget {
    Q_OBJECT
public:
    // The overview bar hangs this far below the timeline; the editor's geometry holds it, but a
    // press there belongs to what lies under it.
    static constexpr QMargins overhang{0, 0, 0, 11};
    // The playhead repaints this wide a strip around its x, from this far above its knob: the knob
    // with its dark rim and a pixel of antialiasing, whatever the fraction of its x.
    static constexpr int playheadStrip = 16;
    static constexpr int playheadRise = 3;
    // The wheel and a pinch count over the timeline's window grown this far up and down.
    static constexpr double wheelReach = 4;

    TrackEditor(GalleryModel& model, VideoController& video, VideoFrames& frames,
                const EditorServices& services, QWidget* parent = nullptr);
    ~TrackEditor() override;

    // The zoom and scroll shown now, which may be on their way to the model's zoom.
    track_scroll::View view() const { return m_view; }
    // The timeline's sizes; a track width of 0 until the editor has been laid out.
    const track::Geometry& trackGeometry() const { return m_geometry; }
    const track::Layout& layout() const;
    // The running drag, which the gestures on the track set and the layout follows.
    const track::Drag& drag() const { return m_drag; }
    void setDrag(const track::Drag& drag);
    OverviewBar* overviewBar() const { return m_overview; }
    // The clipped window of the timeline, in the editor's coordinates.
    QRectF trackWindow() const;
    // The content x of a point in the editor.
    double contentX(double editorX) const { return editorX - track::edgeRoom + m_view.scroll; }
    // The playhead's strip as last painted.
    QRect playheadRect() const { return m_playheadRect; }
    // The reveal that plays each time the editor appears is under way.
    bool isRevealing() const;
    VideoController& video() const { return m_video; }
    GalleryModel& model() const { return m_model; }
    const EditorServices& services() const { return m_services; }
    // A segment's block in the editor's coordinates; none when it has no block.
    std::optional<QRectF> blockRect(const QUuid& segment) const;
    // How the blocks and the slot are drawn while they glide to a new arrangement.
    const BlockGlide& glide() const { return *m_glide; }
    // How strongly the jump badge and the file drop caret are drawn, as they fade in and out.
    double jumpBadgeOpacity() const;
    double dropCaretOpacity() const;

    // Zooms keeping the content point under anchor (from the track's left edge) in place.
    void zoomTo(double zoom, double anchor, bool animated);
    void setScroll(double scroll, bool animated = false);
    // A wheel turn or a pinch over the editor; false when it passes on.
    bool wheel(QPointF delta, bool precise);
    void pinch(double magnification, double editorX);

    // Adds a kind of pointer work; presses are offered to gestures in the order they were added.
    void addGesture(std::unique_ptr<TrackGesture> gesture);

    // --- The segment track's drag (segment_track_gesture.*, track_editor_drag_paint.cpp).
    struct TrimHandles {
        QRectF leading;
        QRectF trailing;
    };
    // The selected block's trim handles in the editor's coordinates; none while a reorder runs or
    // no block is selected.
    std::optional<TrimHandles> trimHandles() const;

    // --- The audio lane.

    // What a drag on the lane shows before it lands: a clip at its proposed start, or a clip
    // with the volume and fades its handles propose.
    struct LaneDrag {
        std::optional<lane::Move> move = std::nullopt;
        std::optional<AudioClip> envelope = std::nullopt;
        bool operator==(const LaneDrag&) const = default;
    };
    // One clip's block on the lane, in the editor's coordinates.
    struct LaneBlock {
        AudioClip clip;
        lane::Span span;
        QRectF rect;
    };
    const LaneDrag& laneDrag() const { return m_laneDrag; }
    void setLaneDrag(const LaneDrag& drag);
    // The lane's rows as packed now, the moving clip at its proposed start.
    const lane::Rows& laneRows() const { return m_laneRows; }
    // The lane under the segment track, as wide as the content, in the editor's coordinates.
    QRectF laneRect() const;
    // The clips' blocks in the lane's order, which is also the order they are painted in.
    QList<LaneBlock> laneBlocks() const;
    // The centres of the selected clip's fade-in and fade-out handles.
    std::pair<QPointF, QPointF> laneHandles(const LaneBlock& block) const;
    // The clip as its handles show it: the proposed envelope while one is dragged.
    AudioClip envelopeShown(const AudioClip& clip) const;
    // A clip's label: the symbol, then the name and the volume where they fit, and the room they
    // take, through which the volume line does not run. On the selected clip it keeps between the
    // handles. None when not even the symbol fits.
    struct LaneLabel {
        QPointF symbol;
        QString name;
        QRectF nameRect;
        QString volume;
        QRectF volumeRect;
        QRectF room;
    };
    std::optional<LaneLabel> laneLabel(const LaneBlock& block) const;
    MuteColumn* muteColumn() const { return m_muteColumn; }
    // The text an empty lane shows; none while it has clips.
    std::optional<QString> lanePlaceholder() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // --- File drops, in track_editor_drops.cpp.
    // Where a file dragged over the timeline would land: on the segment track, the snapped
    // content x where it would be inserted; on the audio lane, the content x where its sound
    // would start. None while no file drag hovers there.
    std::optional<double> trackDropX() const;
    std::optional<double> laneDropX() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // File drops, in track_editor_drops.cpp.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A file drag over the timeline: on the audio lane or else on the segment track, at a
    // content x as the pointer gives it.
    struct FileDrag {
        bool lane = false;
        double x = 0;
        bool operator==(const FileDrag&) const = default;
    };

    // What the editor shows of the model and the controller, compared before anything is touched.
    struct Look {
        QList<Segment> segments;
        std::optional<QUuid> selected;
        double zoom = 1;
        std::optional<QUuid> zoomRequest;
        double sourceDuration = 0;
        bool operator==(const Look&) const = default;
    };

    Look look() const;
    void refresh();
    void showEditError();
    void followZoom(double zoom);
    void answerZoomRequest();
    void playheadMoved();
    void setView(track_scroll::View view, bool animated);
    void viewChanged(const track_scroll::View& before);
    void placeOverview();
    void invalidateLayout();
    void arranged() const;
    QRect blockBand() const;
    QRect playheadStripAt(double time) const;
    // The editor's x of a timeline time on the ruler: while a reorder runs, where the drop will
    // leave it, so that the playhead holds still as the blocks move.
    double rulerX(double time) const;
    void reveal();
    void revealFrame();
    double revealProgress(int delayMs, const Animation& motion) const;
    double rulerReveal() const;
    double laneReveal() const;
    double playheadReveal() const;
    double blocksReveal() const;
    bool inRuler(QPointF at) const;
    void scrubTo(double editorX);
    void endPointerWork();
    void hover(QPointF at);

    // Painting, in track_editor_paint.cpp.
    void paintRuler(QPainter& painter, const track::Layout& layout);
    QPixmap rulerLabel(const QString& text, const QColor& colour);
    void paintBlocks(QPainter& painter, const track::Layout& layout, const QRectF& dirty);
    bool paintKept(QPainter& painter, const track::Item& item, const QRectF& block, bool selected);
    void paintBlock(QPainter& painter, const track::Item& item, const QRectF& block, bool selected,
                    const QRectF& dirty);
    void paintFace(QPainter& painter, const Segment& segment, const QRectF& block,
                   const track::Tiles& tiles, bool selected, const QRectF& dirty);
    QBrush tileFill(const Segment& segment, int index, const track::Tiles& tiles,
                    const QRectF& tile);
    void paintTile(QPainter& painter, const QRectF& block, const QRectF& tile,
                   const QBrush& fill) const;
    void paintSlot(QPainter& painter, const track::Slot& slot) const;
    // The audio lane, in track_editor_lane.cpp and track_editor_lane_paint.cpp.
    void refreshLane();
    int timelineHeight() const;
    void paintAudioLane(QPainter& painter, const QRectF& dirty);
    void paintLanePlaceholder(QPainter& painter, const QRectF& lane) const;
    void paintAudioClip(QPainter& painter, const LaneBlock& block);
    void paintClipLabel(QPainter& painter, const LaneLabel& label, const AudioClip& clip) const;
    void paintClipWave(QPainter& painter, const LaneBlock& block);
    void paintClipFades(QPainter& painter, const LaneBlock& block) const;
    void paintEnvelope(QPainter& painter, const LaneBlock& block, bool selected,
                       const std::optional<LaneLabel>& label) const;
    void paintLaneHandles(QPainter& painter, const LaneBlock& block) const;
    void paintPlayhead(QPainter& painter) const;
    // The segment track's drag, in track_editor_drag_paint.cpp.
    void paintDrag(QPainter& painter, const track::Layout& layout);
    void paintLifted(QPainter& painter, const track::Item& item, double x);
    // The jump badge as last shown, kept while it fades out.
    struct JumpBadge {
        bool toEnd = false;
        bool copy = false;
        double pointer = 0;
    };
    void followJumpBadge();
    void paintJumpBadge(QPainter& painter, const JumpBadge& badge) const;
    void paintTrimHandles(QPainter& painter) const;

    // File drops, in track_editor_drops.cpp.
    std::optional<FileDrag> fileDragAt(QPointF at) const;
    void setFileDrag(std::optional<FileDrag> drag);
    void dropFile(const QString& path, const FileDrag& drop);
    void paintFileDrag(QPainter& painter);

    GalleryModel& m_model;
    VideoController& m_video;
    VideoFrames& m_frames;
    EditorServices m_services;
    FrameTiles m_tiles;
    // Whole blocks as drawn, copied while they scroll and glide.
    BlockPictures m_pictures;
    // The ruler's labels as drawn, for the palette and scale they were drawn with.
    QHash<QString, QPixmap> m_labels;
    qint64 m_labelsPalette = 0;
    double m_labelsRatio = 0;
    track::Geometry m_geometry;
    track_scroll::View m_view;
    track::Drag m_drag;
    mutable std::optional<track::Layout> m_layout;
    // The content width the cached layout was made for.
    mutable double m_layoutWidth = 0;
    // The arrangement last laid out, and the motion of the change that will make the next one.
    mutable std::optional<track::Layout> m_arranged;
    mutable std::optional<Animation> m_arrangeMotion;
    BlockGlide* m_glide;
    JumpBadge m_jumpBadge;
    ClockTween* m_jumpBadgeShown;
    std::optional<Look> m_shown;
    std::optional<QUuid> m_answeredRequest;
    QRect m_playheadRect;
    bool m_scrubbing = false;
    std::vector<std::unique_ptr<TrackGesture>> m_gestures;
    // The gesture that took the press in progress.
    TrackGesture* m_pressed = nullptr;
    QVariantAnimation* m_viewMotion;
    track_scroll::View m_motionFrom;
    track_scroll::View m_motionTo;
    // When the reveal began, on the Clock; none once it has ended.
    std::optional<std::chrono::steady_clock::time_point> m_revealStart;
    bool m_revealFrameDue = false;
    OverviewBar* m_overview;
    TimelineZoomFilter* m_zoomFilter;
    // Segment blocks' contents: the pictures of segments from other files.
    ExternalFrames* m_external;
    // File drops: the file drag hovering over the timeline.
    std::optional<FileDrag> m_fileDrag;
    // The caret as last shown, kept while it fades out.
    FileDrag m_caretDrag;
    ClockTween* m_caretShown;
    MuteColumn* m_muteColumn;
    // The audio lane.
    LaneDrag m_laneDrag;
    lane::Rows m_laneRows;
    // The lane's clips, sound flags and selected clip as last shown.
    struct LaneLook {
        EditState edit;
        std::optional<QUuid> selected;
        bool operator==(const LaneLook&) const = default;
    };
    std::optional<LaneLook> m_laneShown;
    Coalescer m_refresh{[this] { refresh(); }};
    Coalescer m_playhead{[this] { playheadMoved(); }};
};
