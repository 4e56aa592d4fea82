/*
 * Keeps the video's timeline widget in step with the model and the controller, and routes the
 * pointer to scrubbing or to one gesture at a time. refresh() compares a new Look with the last
 * one and acts on the differences. The layout is a cache that is dropped on a change and rebuilt
 * by the next layout(), which also starts the blocks' glide. Zoom and scroll exist twice: m_view
 * is what shows now, m_motionTo is where it is heading, and new moves are reckoned from the latter
 * so that quick ones add up.
 */
#include "ui/editor/track_editor.h"

#include "core/motion.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "ui/common/clock_tween.h"
#include "ui/editor/audio_lane_gesture.h"
#include "ui/editor/block_glide.h"
#include "ui/editor/external_frames.h"
#include "ui/editor/mute_column.h"
#include "ui/editor/overview_bar.h"
#include "ui/editor/segment_menu.h"
#include "ui/editor/segment_track_gesture.h"
#include "ui/editor/timeline_zoom_filter.h"
#include "ui/editor/track_editor_accessible.h"
#include "ui/editor/track_gesture.h"
#include "video/video_controller.h"
#include "video/video_frames.h"
#include "video/waveforms.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The layers of the reveal: each fades (and the blocks grow) with its motion after its delay.
constexpr int rulerRevealDelay = 140;
constexpr int laneRevealDelay = 100;
// The blocks have no delay, so the layers start in the order blocks 0, lane 100, ruler 140, then
// playhead and mute column at 220 ms.
constexpr int playheadRevealDelay = 220;

// A frame tile: a 16:9 picture of the track's height.
constexpr QSizeF tileSize(16 * track::trackHeight / 9, track::trackHeight);

} // namespace

TrackEditor::TrackEditor(GalleryModel& model, VideoController& video, VideoFrames& frames,
                         const EditorServices& services, QWidget* parent)
    : QWidget(parent), m_model(model), m_video(video), m_frames(frames), m_services(services),
      m_tiles(frames, tileSize.width(), tileSize.height()), m_view{model.editing().timelineZoom(),
                                                                   0},
      m_glide(new BlockGlide(this)), m_jumpBadgeShown(new ClockTween(0, this)),
      m_viewMotion(new QVariantAnimation(this)),
      m_overview(new OverviewBar([this](double scroll) { setScroll(scroll); }, this)),
      m_zoomFilter(new TimelineZoomFilter(*this)),
      m_external(new ExternalFrames(services.pipeline, tileSize, this)),
      m_caretShown(new ClockTween(0, this)), m_muteColumn(new MuteColumn(model, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Its keys are the application's commands; taking the focus would only keep them from there.
    setFocusPolicy(Qt::NoFocus);
    TrackEditorAccessibility::install();
    setAccessibleName(tr("Timeline"));
    m_overview->hide();
    // Gestures are asked in the order they are added, and the first to take a press, menu, cursor
    // or tip wins: this one, then SegmentMenu, then AudioLaneGesture.
    addGesture(std::make_unique<SegmentTrackGesture>(*this));
    m_motionTo = m_view;
    // A request already standing when the editor is built counts as answered; one with another id
    // is needed to zoom.
    if (const auto& request = model.editing().timelineZoomRequest())
        m_answeredRequest = request->id;
    // The motion runs from 0 to 1 and its handler mixes zoom and scroll from it, so both arrive
    // together: at 0.25, a scroll from 0 to 200 stands at 50.
    m_viewMotion->setStartValue(0.0);
    m_viewMotion->setEndValue(1.0);
    connect(m_viewMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double at = value.toDouble();
        const track_scroll::View before = m_view;
        m_view = {m_motionFrom.zoom + (m_motionTo.zoom - m_motionFrom.zoom) * at,
                  m_motionFrom.scroll + (m_motionTo.scroll - m_motionFrom.scroll) * at};
        viewChanged(before);
    });
    connect(m_glide, &BlockGlide::moved, this, [this] { update(blockBand()); });
    connect(m_jumpBadgeShown, &ClockTween::moved, this, qOverload<>(&QWidget::update));
    connect(m_caretShown, &ClockTween::moved, this, qOverload<>(&QWidget::update));
    connect(&model, &GalleryModel::willChange, &m_refresh, &Coalescer::trigger);
    connect(&video, &OpenVideo::willChange, &m_refresh, &Coalescer::trigger);
    connect(&video, &OpenVideo::playheadMoved, &m_playhead, &Coalescer::trigger);
    connect(m_external, &ExternalFrames::arrived, this, [this] {
        // m_tiles is built on VideoFrames and stays; a change of VideoFrames itself, below, clears
        // both.
        m_pictures.clear();
        update();
    });
    addGesture(std::make_unique<SegmentMenu>(*this));
    connect(&frames, &VideoFrames::willChange, this, [this] {
        m_tiles.clear();
        m_pictures.clear();
        update();
    });
    // A wave is kept right after this, before the lane is painted again.
    connect(&services.waveforms, &Waveforms::willChange, this,
            [this] { update(laneRect().toAlignedRect()); });
    addGesture(std::make_unique<AudioLaneGesture>(*this));
    refresh();
}

TrackEditor::~TrackEditor() {
    // The filter is a child and outlives this body, so it must stop watching before events can
    // reach a half-destroyed editor.
    m_zoomFilter->setInstalled(false);
}

QSize TrackEditor::sizeHint() const {
    return {400, timelineHeight() + overhang.bottom()};
}

QSize TrackEditor::minimumSizeHint() const {
    return {int(track::Geometry::of(0).windowWidth + track::muteColumn), sizeHint().height()};
}

QRectF TrackEditor::trackWindow() const {
    return QRectF(0, 0, m_geometry.windowWidth, timelineHeight());
}

const track::Layout& TrackEditor::layout() const {
    // The width is the one input checked here. Whoever changes the segments or m_drag must drop
    // the layout, or the old one is returned. The reference holds until the next rebuild or reset,
    // so don't keep it.
    const double width = m_geometry.contentWidth(m_view.zoom);
    if (!m_layout || m_layoutWidth != width) {
        m_layout = track::layout(m_video.segments(), width, m_drag);
        m_layoutWidth = width;
        arranged();
    }
    return *m_layout;
}

// The change that invalidates the layout tells how the blocks go to their new places: inside a
// withMotion() scope along its motion, else along the one of an earlier change not laid out yet.
void TrackEditor::invalidateLayout() {
    // Taken now because the layout is rebuilt later, when the withMotion() scope may have ended.
    if (const std::optional<Animation> motion = Motion::current())
        m_arrangeMotion = motion;
    m_layout.reset();
    update();
}

// The blocks glide whenever their arrangement changes, with the snappy spring unless the change
// said otherwise. The block under the pointer keeps to it.
void TrackEditor::arranged() const {
    // The first layout has nothing to glide from, and a hidden editor just records the
    // arrangement. In a copying drag no block is lifted, so the original glides like its
    // neighbours.
    if (m_arranged && m_arranged->signature != m_layout->signature && isVisible()) {
        const std::optional<QUuid> lifted =
            m_drag.reorder && !m_drag.copy ? std::optional(m_drag.reorder->id) : std::nullopt;
        m_glide->follow(*m_arranged, *m_layout,
                        m_arrangeMotion.value_or(Motion::resolved(Motion::snappy())), lifted);
    }
    // Recorded even without a glide, so the next one starts from here. The motion is dropped
    // because it was meant for this arrangement alone.
    m_arranged = m_layout;
    m_arrangeMotion.reset();
}

// The segment track with what hangs under it: the strip a glide repaints.
QRect TrackEditor::blockBand() const {
    return QRectF(0, track::trackTop - 2, m_geometry.windowWidth, track::trackHeight + 4)
        .toAlignedRect();
}

void TrackEditor::setDrag(const track::Drag& drag) {
    // A pointer move that changes nothing in the drag costs no new layout.
    if (drag == m_drag)
        return;
    m_drag = drag;
    followJumpBadge();
    invalidateLayout();
}

// The badge fades in as a drag is pulled out of the track and out, where it was, as it comes back
// or ends.
void TrackEditor::followJumpBadge() {
    // Written just while the drag is out of the track; afterwards the old place and kind stay for
    // the fade-out to draw.
    if (m_drag.reorder && m_drag.jump)
        m_jumpBadge = {*m_drag.jump, m_drag.copy, m_drag.reorder->pointer};
    m_jumpBadgeShown->moveTo(m_drag.reorder && m_drag.jump ? 1 : 0, Motion::fade());
}

double TrackEditor::jumpBadgeOpacity() const {
    return m_jumpBadgeShown->value();
}

// --- Following the model and the controller.

TrackEditor::Look TrackEditor::look() const {
    const auto& request = m_model.editing().timelineZoomRequest();
    return Look{m_video.segments(), m_video.selectedSegment(), m_model.editing().timelineZoom(),
                request ? std::optional(request->id) : std::nullopt, m_video.sourceDuration()};
}

void TrackEditor::refresh() {
    // The edit error and the lane are not compared in Look, so they are handled before the early
    // return below.
    showEditError();
    refreshLane();
    const Look now = look();
    if (m_shown == now)
        return;
    const std::optional<Look> before = std::exchange(m_shown, now);
    if (!before || before->segments != now.segments) {
        // A landed edit ends what a trim drag previewed.
        m_drag.trim.reset();
        m_drag.frozenPointsPerSecond.reset();
        // Called directly because new segments need a new layout even when no drag was on, a case
        // in which setDrag() would return early.
        invalidateLayout();
        if (QAccessible::isActive()) {
            QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reordered);
        }
    }
    // The selection is no input of the layout, so a repaint is enough.
    if (!before || before->selected != now.selected)
        update();
    if (before && before->sourceDuration != now.sourceDuration && isVisible())
        m_frames.loadFramesIfNeeded();
    if (before && before->zoom != now.zoom)
        followZoom(now.zoom);
    // Compared with the answered id, not with the previous Look, so a request is not answered
    // twice.
    if (now.zoomRequest != m_answeredRequest)
        answerZoomRequest();
}

// A failed composition is told once; clearing it lets the same failure be told again.
void TrackEditor::showEditError() {
    const std::optional<QString> error = m_video.editError();
    if (!error)
        return;
    m_model.view().notify(tr("The edit can’t play: ") + *error,
                          QStringLiteral("exclamationmark.triangle"), false, std::nullopt);
    m_video.setEditError(std::nullopt);
}

// A zoom set from elsewhere than this editor is shown at once.
void TrackEditor::followZoom(double zoom) {
    // The editor's own zoom also comes back through the model. It already equals m_motionTo, and
    // setting the view again would cut its animation short.
    if (zoom == m_motionTo.zoom)
        return;
    setView({zoom, track_scroll::clamp(m_motionTo.scroll, m_geometry.trackWidth, zoom)}, false);
}

// Each controls bar has an editor of its own: only the one on screen answers, or a request would
// zoom once for each.
void TrackEditor::answerZoomRequest() {
    const auto& request = m_model.editing().timelineZoomRequest();
    // Marked as answered even while hidden, so that an old request does not zoom the editor when
    // it is shown later.
    m_answeredRequest = request ? std::optional(request->id) : std::nullopt;
    if (!request || !isVisible())
        return;
    const double anchor = track_scroll::playheadAnchor(m_video.playhead(), m_video.duration(),
                                                       m_motionTo, m_geometry.trackWidth);
    // The factor applies to the target: while a zoom to 2 is still under way, a factor of 1.5 asks
    // for 3.
    zoomTo(m_motionTo.zoom * request->factor, anchor, true);
}

void TrackEditor::playheadMoved() {
    if (const auto scroll =
            track_scroll::follow(m_video.playhead(), m_video.duration(), m_video.isPlaying(),
                                 m_motionTo, m_geometry.trackWidth))
        setScroll(*scroll, true);
    // Measured after the scroll above, which may have moved the view. If the playhead still covers
    // the same pixels, nothing is painted; otherwise the old strip is repainted to erase it and
    // the new one to draw it.
    const QRect strip = playheadStripAt(m_video.playhead());
    if (strip == m_playheadRect)
        return;
    update(m_playheadRect);
    update(strip);
    m_playheadRect = strip;
}

double TrackEditor::rulerX(double time) const {
    // From time to editor x: with an edge room of 10, a scroll of 50 and a landed x of 200, the
    // result is 160.
    return track::edgeRoom - m_view.scroll + layout().landedX(time, m_video.segments());
}

QRect TrackEditor::playheadStripAt(double time) const {
    const double x = rulerX(time);
    const double top = track::rulerHeight - 6 - playheadRise;
    const QRectF strip(x - playheadStrip / 2.0, top, playheadStrip, timelineHeight() - top);
    // A playhead scrolled out of view gives an empty rectangle, for which update() does nothing.
    return strip.toAlignedRect().intersected(trackWindow().toAlignedRect());
}

// --- Zoom and scroll.

void TrackEditor::zoomTo(double zoom, double anchor, bool animated) {
    const auto next = track_scroll::zoomTo(zoom, anchor, m_motionTo, m_geometry.trackWidth);
    if (!next)
        return;
    // The view goes first, so that m_motionTo already holds the new zoom when the model reports it
    // to followZoom(). The model gets the final zoom, not the steps of the animation.
    setView(*next, animated);
    m_model.editing().setTimelineZoom(next->zoom);
}

void TrackEditor::setScroll(double scroll, bool animated) {
    // Clamped for the target zoom. Without animation, a scroll during an animated zoom also brings
    // that zoom to its end at once.
    const double clamped = track_scroll::clamp(scroll, m_geometry.trackWidth, m_motionTo.zoom);
    setView({m_motionTo.zoom, clamped}, animated);
}

bool TrackEditor::wheel(QPointF delta, bool precise) {
    const auto scroll =
        track_scroll::wheel(delta.x(), delta.y(), precise, m_motionTo, m_geometry.trackWidth);
    // False tells TimelineZoomFilter to let the wheel go on to the views around.
    if (!scroll)
        return false;
    setScroll(*scroll);
    return true;
}

void TrackEditor::pinch(double magnification, double editorX) {
    // At zoom 2, a magnification of 0.1 asks for 2.2 and one of -0.1 for 1.8. The edge room comes
    // off because the anchor counts from the track's start.
    zoomTo((magnification + 1) * m_motionTo.zoom, editorX - track::edgeRoom, false);
}

void TrackEditor::setView(track_scroll::View view, bool animated) {
    // Stopped first, or a running motion would overwrite the view set here. A new motion starts
    // from m_view, where the old one had got to, so a change of target makes no jump.
    m_viewMotion->stop();
    m_motionTo = view;
    if (animated && isVisible() && view != m_view) {
        const Animation smooth = Motion::resolved(Motion::smooth());
        m_motionFrom = m_view;
        m_viewMotion->setDuration(int(smooth.duration.count()));
        m_viewMotion->setEasingCurve(smooth.easing);
        m_viewMotion->start();
        return;
    }
    const track_scroll::View before = std::exchange(m_view, view);
    viewChanged(before);
}

void TrackEditor::viewChanged(const track_scroll::View& before) {
    if (m_view == before)
        return;
    // Zoom changes the content width and so the layout; scroll is just an offset applied to it.
    if (m_view.zoom != before.zoom)
        m_layout.reset();
    placeOverview();
    if (m_view.zoom > track_scroll::overviewZoom)
        m_overview->reveal();
    // The whole widget is repainted below, so the strip is only recorded for playheadMoved() to
    // compare with.
    m_playheadRect = playheadStripAt(m_video.playhead());
    update();
}

void TrackEditor::placeOverview() {
    // The strip lies at the bottom of the overhang that sizeHint() adds under the timeline.
    const int stripTop = timelineHeight() + overhang.bottom() - OverviewBar::stripHeight;
    m_overview->setGeometry(int(track::edgeRoom), stripTop, int(m_geometry.trackWidth),
                            OverviewBar::stripHeight);
    m_overview->follow(m_view, m_geometry.trackWidth);
    if (m_view.zoom > track_scroll::overviewZoom)
        m_overview->show();
    else
        m_overview->withdraw();
}

// --- The widget's life.

void TrackEditor::resizeEvent(QResizeEvent* event) {
    // Must come first: the layout, the scroll limits and the playhead strip all read m_geometry.
    m_geometry = track::Geometry::of(width());
    m_layout.reset();
    setView({m_motionTo.zoom,
             track_scroll::clamp(m_motionTo.scroll, m_geometry.trackWidth, m_motionTo.zoom)},
            false);
    // Repeated here because viewChanged() returns early when zoom and scroll stay the same, though
    // the width did not.
    placeOverview();
    m_playheadRect = playheadStripAt(m_video.playhead());
    QWidget::resizeEvent(event);
}

// Each time editing begins the timeline starts unscrolled and is revealed again.
void TrackEditor::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, as when a minimised window returns; it
    // keeps the scroll and plays no reveal.
    if (!event->spontaneous()) {
        setView({m_model.editing().timelineZoom(), 0}, false);
        reveal();
    }
    m_zoomFilter->setInstalled(true);
    m_frames.loadFramesIfNeeded();
    QWidget::showEvent(event);
}

void TrackEditor::hideEvent(QHideEvent* event) {
    m_zoomFilter->setInstalled(false);
    endPointerWork();
    QWidget::hideEvent(event);
}

// The mute column is widgets of its own: it fades with the playhead through an opacity effect,
// which goes with the reveal.
void TrackEditor::reveal() {
    // Glides left from the last showing would mix with the reveal.
    m_glide->clear();
    m_revealStart = Clock::current().now();
    m_muteColumn->setGraphicsEffect(new QGraphicsOpacityEffect);
    revealFrame();
}

void TrackEditor::revealFrame() {
    // The lane is left out: it has the ruler's motion and starts 40 ms sooner, so it never
    // finishes last.
    const int longest =
        std::max({int(Motion::resolved(Motion::smooth()).duration.count()),
                  rulerRevealDelay + int(Motion::resolved(Motion::snappy()).duration.count()),
                  playheadRevealDelay + int(Motion::resolved(Motion::fade()).duration.count())});
    if (m_revealStart &&
        Clock::current().now() - *m_revealStart >= std::chrono::milliseconds(longest))
        m_revealStart.reset();
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_muteColumn->graphicsEffect()))
        effect->setOpacity(playheadReveal());
    // Removing the effect deletes it, and the column paints directly again.
    if (!m_revealStart)
        m_muteColumn->setGraphicsEffect(nullptr);
    update();
    // A reveal() begun while a frame is pending joins that chain; a second one would double the
    // frames.
    if (!m_revealStart || m_revealFrameDue)
        return;
    m_revealFrameDue = true;
    Clock::current().callAfter(ClockTween::frameInterval, this, [this] {
        m_revealFrameDue = false;
        revealFrame();
    });
}

bool TrackEditor::isRevealing() const {
    return m_revealStart.has_value();
}

// How far a layer of the reveal has come, 0 to 1.
double TrackEditor::revealProgress(int delayMs, const Animation& motion) const {
    if (!m_revealStart)
        return 1;
    const Animation resolved = Motion::resolved(motion);
    // The delay shifts the start and leaves the motion's length alone: the ruler's runs from 140
    // ms after the reveal began.
    return resolved.easedAt(*m_revealStart + std::chrono::milliseconds(delayMs),
                            Clock::current().now());
}

double TrackEditor::rulerReveal() const {
    return revealProgress(rulerRevealDelay, Motion::snappy());
}

double TrackEditor::laneReveal() const {
    return revealProgress(laneRevealDelay, Motion::snappy());
}

double TrackEditor::playheadReveal() const {
    return revealProgress(playheadRevealDelay, Motion::fade());
}

double TrackEditor::blocksReveal() const {
    return revealProgress(0, Motion::smooth());
}

// --- The pointer.

bool TrackEditor::inRuler(QPointF at) const {
    return at.y() >= 0 && at.y() < track::rulerHeight && at.x() >= 0 &&
           at.x() < m_geometry.windowWidth;
}

void TrackEditor::addGesture(std::unique_ptr<TrackGesture> gesture) {
    // m_pressed points to a gesture owned here. Growing the list moves the owners, not the
    // gestures, so that pointer stays valid.
    m_gestures.push_back(std::move(gesture));
}

bool TrackEditor::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::optional<QString> tip;
        if (inRuler(help->pos()))
            tip = tr("Drag to scrub");
        for (auto it = m_gestures.begin(); !tip && it != m_gestures.end(); ++it)
            tip = (*it)->toolTip(help->pos());
        // An empty tip ends the search too, but shows nothing: a gesture can claim a place without
        // a text.
        if (tip && !tip->isEmpty())
            QToolTip::showText(help->globalPos(), *tip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TrackEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_scrubbing || m_pressed) {
        event->ignore();
        return;
    }
    // The ruler goes before the gestures. beginScrub() is matched by endScrub() on release or in
    // endPointerWork().
    if (inRuler(event->position())) {
        m_scrubbing = true;
        m_video.beginScrub();
        scrubTo(event->position().x());
        return;
    }
    for (const auto& gesture : m_gestures) {
        if (gesture->press(*event)) {
            m_pressed = gesture.get();
            return;
        }
    }
    event->ignore();
}

void TrackEditor::mouseMoveEvent(QMouseEvent* event) {
    // The release went elsewhere (an alert took the pointer): the press is over.
    if (!(event->buttons() & Qt::LeftButton))
        endPointerWork();
    if (m_scrubbing) {
        scrubTo(event->position().x());
        return;
    }
    if (m_pressed) {
        m_pressed->move(*event);
        return;
    }
    // Mouse tracking brings moves without a button, which end here and set the cursor.
    hover(event->position());
    if (event->position().y() < timelineHeight() && m_view.zoom > track_scroll::overviewZoom &&
        !m_overview->isShown())
        m_overview->reveal();
    event->ignore();
}

void TrackEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (!m_scrubbing && !m_pressed)) {
        event->ignore();
        return;
    }
    if (m_scrubbing) {
        // The release point is scrubbed to before the scrub ends, so the playhead stays where the
        // pointer let go.
        scrubTo(event->position().x());
        m_scrubbing = false;
        m_video.endScrub();
        return;
    }
    // m_pressed is emptied before release() runs, so if that hides the editor, endPointerWork()
    // does not cancel the same gesture as well.
    std::exchange(m_pressed, nullptr)->release(*event);
    hover(event->position());
}

void TrackEditor::contextMenuEvent(QContextMenuEvent* event) {
    if (m_scrubbing || m_pressed)
        return;
    for (const auto& gesture : m_gestures) {
        if (gesture->contextMenu(*event))
            return;
    }
    event->ignore();
}

// A press whose release will never come (the editor hid, or the release went elsewhere) ends
// where it is, changing nothing more.
void TrackEditor::endPointerWork() {
    if (m_scrubbing) {
        m_scrubbing = false;
        m_video.endScrub();
    }
    if (m_pressed)
        std::exchange(m_pressed, nullptr)->cancel();
}

void TrackEditor::hover(QPointF at) {
    std::optional<Qt::CursorShape> shape;
    for (auto it = m_gestures.begin(); !shape && it != m_gestures.end(); ++it)
        shape = (*it)->cursor(at);
    if (shape)
        setCursor(*shape);
    else
        unsetCursor();
}

// Past either end of the ruler the scrub holds at the timeline's start or end.
void TrackEditor::scrubTo(double editorX) {
    // With a content width of 800, an x of -30 becomes 0 and one of 900 becomes 800.
    const double x = std::clamp(contentX(editorX), 0.0, m_geometry.contentWidth(m_view.zoom));
    m_video.scrub(track::timeAt(x, layout()));
}
