#include "ui/editor/segment_track_gesture.h"

#include "core/motion.h"
#include "model/edit_timeline.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// A trim handle takes presses this far around it.
constexpr double handleReach = 4;
// A scroll step smaller than this is no step.
constexpr double scrollEpsilon = 0.01;
// Smaller horizontal movements do not change the drag's heading.
constexpr double headingTravel = 0.5;

qsizetype indexOf(const QList<Segment>& segments, const QUuid& id) {
    const auto found = std::find_if(segments.begin(), segments.end(),
                                    [&](const Segment& segment) { return segment.id == id; });
    return found == segments.end() ? -1 : found - segments.begin();
}

// Ctrl stands beside Alt, which window managers often keep for moving windows.
bool copying(const QMouseEvent& event) {
    return event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
}

// Which handle of the selected block is under at: true for the leading one. The trailing one lies
// over the leading one when a block is narrower than both.
std::optional<bool> handleAt(const TrackEditor& editor, QPointF at) {
    if (at.x() < 0 || at.x() >= editor.trackGeometry().windowWidth)
        return std::nullopt;
    const auto handles = editor.trimHandles();
    if (!handles)
        return std::nullopt;
    const QMarginsF reach(handleReach, handleReach, handleReach, handleReach);
    if (handles->trailing.marginsAdded(reach).contains(at))
        return false;
    if (handles->leading.marginsAdded(reach).contains(at))
        return true;
    return std::nullopt;
}

} // namespace

SegmentTrackGesture::SegmentTrackGesture(TrackEditor& editor)
    : m_editor(editor), m_autoScroll(new QTimer(&editor)) {
    m_autoScroll->setObjectName(autoScrollName);
    m_autoScroll->setInterval(autoScrollTick);
    QObject::connect(m_autoScroll, &QTimer::timeout, &editor, [this] { autoScroll(); });
}

// --- Where the pointer is.

QPointF SegmentTrackGesture::trackPoint(QPointF editorPoint) const {
    return {m_editor.contentX(editorPoint.x()), editorPoint.y() - track::trackTop};
}

bool SegmentTrackGesture::onTrack(QPointF editorPoint) const {
    const double y = editorPoint.y() - track::trackTop;
    return editorPoint.x() >= 0 && editorPoint.x() < m_editor.trackGeometry().windowWidth &&
           y >= 0 && y < track::trackHeight;
}

// --- The gesture's course.

bool SegmentTrackGesture::press(QMouseEvent& event) {
    if (m_state != State::idle)
        return false;
    const QPointF at = event.position();
    if (beginTrim(at))
        return true;
    if (!onTrack(at))
        return false;
    const QPointF point = trackPoint(at);
    const std::optional<track::Item> item = track::itemAt(point.x(), m_editor.layout());
    m_press = Press{point, item ? std::optional(item->segment.id) : std::nullopt, at.x()};
    m_state = State::pressed;
    return true;
}

void SegmentTrackGesture::move(QMouseEvent& event) {
    const QPointF at = trackPoint(event.position());
    switch (m_state) {
    case State::pressed:
        pressedMove(at, copying(event));
        break;
    case State::reordering:
    case State::jumping:
        reorderMove(at, copying(event));
        break;
    case State::trimming:
        trimMove(event.position().x());
        break;
    case State::idle:
        break;
    }
}

void SegmentTrackGesture::release(QMouseEvent& event) {
    switch (m_state) {
    case State::pressed:
        click(trackPoint(event.position()).x());
        break;
    case State::reordering:
    case State::jumping:
        endReorder();
        break;
    case State::trimming:
        endTrim(event.position().x());
        break;
    case State::idle:
        break;
    }
    reset();
}

void SegmentTrackGesture::cancel() {
    track::Drag drag = m_editor.drag();
    drag.reorder.reset();
    drag.jump.reset();
    drag.lift = 0;
    drag.copy = false;
    drag.trim.reset();
    drag.frozenPointsPerSecond.reset();
    m_editor.setDrag(drag);
    reset();
}

void SegmentTrackGesture::reset() {
    m_autoScroll->stop();
    m_state = State::idle;
    m_press.reset();
    m_trim.reset();
    m_heading = 0;
    m_lastX.reset();
}

bool SegmentTrackGesture::contextMenu(QContextMenuEvent&) {
    return false;
}

std::optional<Qt::CursorShape> SegmentTrackGesture::cursor(QPointF at) const {
    if (handleAt(m_editor, at))
        return Qt::SizeHorCursor;
    return std::nullopt;
}

std::optional<QString> SegmentTrackGesture::toolTip(QPointF at) const {
    if (handleAt(m_editor, at))
        return QCoreApplication::translate("SegmentTrackGesture", "Drag to trim");
    return std::nullopt;
}

// --- Clicks and reordering.

// A press on a block that travels far enough picks the block up; one on empty track stays a
// press however far it goes.
void SegmentTrackGesture::pressedMove(QPointF at, bool copy) {
    const QPointF travel = at - m_press->at;
    if (!m_press->segment ||
        (std::abs(travel.x()) <= track::clickTravel && std::abs(travel.y()) <= track::clickTravel))
        return;
    const track::Layout& layout = m_editor.layout();
    const auto item = std::find_if(layout.items.begin(), layout.items.end(), [&](const auto& it) {
        return it.segment.id == *m_press->segment;
    });
    if (item == layout.items.end())
        return;
    track::Drag drag = m_editor.drag();
    drag.reorder = track::Reorder{item->segment.id, at.x(), m_press->at.x() - item->x};
    drag.copy = copy;
    withMotion(Motion::snappy(), [&] { m_editor.setDrag(drag); });
    m_state = State::reordering;
}

void SegmentTrackGesture::reorderMove(QPointF at, bool copy) {
    if (m_lastX && std::abs(at.x() - *m_lastX) > headingTravel)
        m_heading = at.x() > *m_lastX ? 1 : -1;
    m_lastX = at.x();
    track::Drag drag = m_editor.drag();
    drag.reorder->pointer = at.x();
    drag.copy = copy;
    drag.jump = track::jump(at.y(), at.x() - m_press->at.x());
    drag.lift = track::lift(at.y() - m_press->at.y());
    withMotion(Motion::snappy(), [&] { m_editor.setDrag(drag); });
    m_state = drag.jump ? State::jumping : State::reordering;
    if (!m_autoScroll->isActive() && autoScrollSpeed() != 0)
        m_autoScroll->start();
}

// The destination is the one the last layout showed; a move back onto its own place only
// selects the segment, so that it records nothing. The dropped block settles into its place.
void SegmentTrackGesture::endReorder() {
    withMotion(Motion::settle(), [this] { drop(); });
}

void SegmentTrackGesture::drop() {
    const track::Drag drag = m_editor.drag();
    const std::optional<int> destination = m_editor.layout().destination;
    track::Drag ended = drag;
    ended.reorder.reset();
    ended.jump.reset();
    ended.lift = 0;
    ended.copy = false;
    m_editor.setDrag(ended);
    if (!drag.reorder || !destination)
        return;
    const QUuid id = drag.reorder->id;
    VideoController& video = m_editor.video();
    const qsizetype index = indexOf(video.segments(), id);
    if (index < 0)
        return;
    if (!drag.copy && index == *destination) {
        if (video.selectedSegment() != id)
            m_editor.model().editing().selectSegment(id);
        return;
    }
    m_editor.model().editing().moveSegment(id, *destination, drag.copy);
}

void SegmentTrackGesture::click(double x) {
    VideoController& video = m_editor.video();
    const track::Click made = track::click(x, m_editor.layout(), video.selectedSegment());
    if (made.select)
        m_editor.model().editing().selectSegment(*made.select);
    if (made.seek)
        video.seek(*made.seek, true);
}

// --- Edge auto-scroll.

double SegmentTrackGesture::autoScrollSpeed() const {
    const track::Drag& drag = m_editor.drag();
    const track_scroll::View view = m_editor.view();
    if (!drag.reorder || view.zoom <= 1)
        return 0;
    return track::autoScrollSpeed(drag.reorder->pointer - view.scroll,
                                  m_editor.trackGeometry().trackWidth, m_heading, drag.jump);
}

// One tick: the content moves under the pointer and the dragged block moves with it, so that it
// stays under the pointer. The timer stops once there is nothing to scroll.
void SegmentTrackGesture::autoScroll() {
    const track_scroll::View before = m_editor.view();
    const double width = m_editor.trackGeometry().trackWidth;
    const double farthest = std::max(0.0, before.zoom * width - width);
    const double next = std::min(farthest, std::max(0.0, before.scroll + autoScrollSpeed()));
    if (std::abs(next - before.scroll) <= scrollEpsilon) {
        m_autoScroll->stop();
        return;
    }
    m_editor.setScroll(next);
    track::Drag drag = m_editor.drag();
    drag.reorder->pointer += m_editor.view().scroll - before.scroll;
    m_editor.setDrag(drag);
}

// --- Trimming.

bool SegmentTrackGesture::beginTrim(QPointF editorPoint) {
    const std::optional<bool> leading = handleAt(m_editor, editorPoint);
    const std::optional<QUuid> selected = m_editor.video().selectedSegment();
    if (!leading || !selected)
        return false;
    if (indexOf(m_editor.video().segments(), *selected) < 0)
        return false;
    m_trim.emplace();
    m_trim->segment = *selected;
    m_trim->leading = *leading;
    m_press = Press{trackPoint(editorPoint), *selected, editorPoint.x()};
    m_state = State::trimming;
    return true;
}

// An edit that landed during the drag (an undo) is what the drag goes on from.
bool SegmentTrackGesture::editChangedUnderTrim() const {
    return m_trim->start && m_trim->captured != m_editor.video().segments();
}

// The first move captures the segment, the playhead and the scale, which stays frozen for the
// whole drag although the edit's length changes with every step; a changed edit is captured again.
void SegmentTrackGesture::trimMove(double editorX) {
    if (editChangedUnderTrim())
        m_trim->start.reset();
    track::Drag drag = m_editor.drag();
    if (!m_trim->start) {
        // The scale and the segments of the edit as it stands, not of what the drag showed.
        drag.trim.reset();
        drag.frozenPointsPerSecond.reset();
        m_editor.setDrag(drag);
        const QList<Segment>& segments = m_editor.video().segments();
        const qsizetype index = indexOf(segments, m_trim->segment);
        if (index < 0)
            return;
        const double pointsPerSecond = m_editor.layout().pointsPerSecond;
        m_trim->bound = segments[index].limit.value_or(m_editor.video().sourceDuration());
        m_trim->start = track::TrimStart{segments[index].source, 1 / pointsPerSecond,
                                         timeline::startOfSegment(segments, int(index)),
                                         m_editor.video().playhead()};
        m_trim->captured = segments;
        drag.frozenPointsPerSecond = pointsPerSecond;
    }
    const track::Trimmed made =
        track::trim(*m_trim->start, m_trim->leading, editorX - m_press->editorX, m_trim->bound);
    drag.trim = track::TrimPreview{m_trim->segment, made.source};
    m_editor.setDrag(drag);
}

// An accepted trim keeps its preview until the new segments reach the editor, so that the block
// never springs back in between; an unchanged or refused one ends it at once.
void SegmentTrackGesture::endTrim(double editorX) {
    if (editChangedUnderTrim())
        trimMove(editorX);
    track::Drag drag = m_editor.drag();
    drag.frozenPointsPerSecond.reset();
    const std::optional<track::TrimPreview> preview = drag.trim;
    m_editor.setDrag(drag);
    if (!preview || preview->id != m_trim->segment)
        return;
    const QList<Segment>& segments = m_editor.video().segments();
    const qsizetype index = indexOf(segments, preview->id);
    const bool changed = index < 0 || segments[index].source != preview->source;
    if (changed && m_editor.model().editing().trimSegment(preview->id, preview->source))
        return;
    drag.trim.reset();
    m_editor.setDrag(drag);
}
