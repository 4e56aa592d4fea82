/*
 * Works out how each cell looks at a given moment from the transitions held for its path. The view
 * announces changes with the expect calls and then paints; look() compares a cell's marks with
 * those of its last paint, starts what differs and records where the cell was drawn, and painted()
 * closes the round. appear(), travel() and vanish() start transitions without waiting for a paint.
 * As long as m_running or m_vanishing holds anything, frame() comes back from the clock, has the
 * affected areas repainted and drops what has ended.
 */
#include "ui/common/cell_motion.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using namespace std::chrono_literals;

constexpr auto frameInterval = 16ms;
// Far more cells than any screen shows.
constexpr qsizetype memoryGeneration = 4096;

Transition starting(const Animation& animation, double from, double to) {
    return {Clock::current().now(), Motion::resolved(animation), from, to};
}

// Sets the transition on its way from what shows to target, unless it is there or going there.
void retarget(std::optional<Transition>& transition, double shown, double target,
              const Animation& animation) {
    // A transition under way is judged by where it is heading, not by what shows. With a ring at
    // 0.4 on its way to 1, a target of 1 leaves it alone, while a target of 0 starts a new one
    // from 0.4, so nothing jumps.
    if (transition ? transition->to == target : shown == target)
        return;
    transition = starting(animation, shown, target);
}

// Forgets a transition at its end, so that the cell then shows its own values.
bool stillRunning(std::optional<Transition>& transition, Clock::TimePoint now) {
    if (transition && transition->progressAt(now) >= 1)
        transition.reset();
    return transition.has_value();
}

} // namespace

double Transition::valueAt(double progress) const {
    // Only the progress is clamped, not the result: a curve that overshoots may give a value
    // beyond from and to.
    return from + (to - from) * animation.easing.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

double Transition::progressAt(Clock::TimePoint now) const {
    return animation.shareAt(start, now);
}

CellMotion::CellMotion(QWidget* viewport, std::function<QPoint()> scrolled)
    : QObject(viewport), m_viewport(viewport), m_scrolled(std::move(scrolled)) {}

void CellMotion::expectMarks(const QString& path) {
    m_expectedMarks.insert(path);
}

void CellMotion::expectAllMarks() {
    m_allMarksExpected = true;
}

void CellMotion::expectPicture(const QString& path) {
    m_expectedPictures.insert(path);
}

CellLook CellMotion::look(const QString& path, const QRect& rect, const CellMarks& marks,
                          bool pictured) {
    const bool marksExpected = m_allMarksExpected || m_expectedMarks.contains(path);
    const bool pictureExpected = pictured && m_expectedPictures.contains(path);
    // A cell at rest gets no entry in m_running, but its marks are still remembered: a later
    // change animates from them.
    if (!marksExpected && !pictureExpected && !m_running.contains(path)) {
        remember(path, marks);
        return CellLook::resting(marks);
    }
    const Clock::TimePoint now = Clock::current().now();
    // Has to come before remember(), which overwrites the last marks that startMarks() compares
    // with.
    if (marksExpected)
        startMarks(path, marks, now);
    if (pictureExpected)
        run(path).picture = starting(Motion::fade(), 0, 1);
    remember(path, marks);
    // There may still be no entry: expected marks that equal the last ones start nothing.
    const auto running = m_running.find(path);
    if (running == m_running.end())
        return CellLook::resting(marks);
    const CellLook look = lookOf(&*running, marks, now);
    // Kept in content coordinates; frame() takes off the scroll offset of its own time. A cell at
    // y 50 in a view scrolled by 200 is kept at 250, and after scrolling on to 230 it is repainted
    // at 20.
    running->laidOut = rect.translated(m_scrolled());
    running->drawn = running->laidOut.translated(look.offset.toPoint());
    scheduleFrame();
    return look;
}

CellLook CellMotion::peek(const QString& path, const CellMarks& marks) const {
    const auto running = m_running.constFind(path);
    return lookOf(running == m_running.cend() ? nullptr : &*running, marks, Clock::current().now());
}

// look() leaves the expectations standing, so this call is what ends them. Without it a cell that
// scrolls into view later would animate a change long past.
void CellMotion::painted() {
    m_expectedMarks.clear();
    m_expectedPictures.clear();
    m_allMarksExpected = false;
}

// A cell seen for the first time has nothing to animate from.
void CellMotion::startMarks(const QString& path, const CellMarks& marks, Clock::TimePoint now) {
    const std::optional<CellMarks> last = lastMarks(path);
    if (!last || *last == marks)
        return;
    const auto found = m_running.constFind(path);
    // Worked out from the last marks, not the new ones, because a mark without a transition still
    // shows its last value.
    const CellMarks shown = lookOf(found == m_running.cend() ? nullptr : &*found, *last, now).marks;
    // Comes after the last use of found: adding an entry can rehash the table and invalidate the
    // iterator.
    Running& running = run(path);
    retarget(running.ring, shown.ring, marks.ring, Motion::fade());
    retarget(running.tint, shown.tint, marks.tint, Motion::fade());
    retarget(running.heart, shown.heart, marks.heart, Motion::snappy());
}

// Starts from the resting look and replaces only the values that have a transition, so one that
// has ended falls back to the given marks, a full picture and a presence of 1. A null running
// means a cell at rest.
CellLook CellMotion::lookOf(const Running* running, const CellMarks& marks, Clock::TimePoint now) {
    CellLook look = CellLook::resting(marks);
    if (!running)
        return look;
    const auto at = [now](const std::optional<Transition>& transition, double& value) {
        if (transition)
            value = transition->value(now);
    };
    at(running->ring, look.marks.ring);
    at(running->tint, look.marks.tint);
    at(running->heart, look.marks.heart);
    at(running->picture, look.picture);
    at(running->presence, look.presence);
    // The travel's value is the share of the way covered: from (40, 0), a value of 0.25 leaves an
    // offset of (30, 0).
    if (running->travel)
        look.offset = CellLook::offsetAt(running->travelFrom, running->travel->value(now));
    return look;
}

std::optional<CellMarks> CellMotion::lastMarks(const QString& path) const {
    // The newer generation is asked first, since the older one may hold outdated marks of the same
    // cell.
    if (const auto found = m_recent.constFind(path); found != m_recent.cend())
        return *found;
    if (const auto found = m_older.constFind(path); found != m_older.cend())
        return *found;
    return std::nullopt;
}

void CellMotion::remember(const QString& path, const CellMarks& marks) {
    m_recent.insert(path, marks);
    // At 4096 entries the newer table replaces the older one and starts again empty, so at most
    // 4096 + 4095 entries are held.
    if (m_recent.size() >= memoryGeneration)
        m_older = std::exchange(m_recent, {});
}

// Adds an empty entry when there is none. Callers give it a transition at once, and the reference
// holds only until the table changes again.
CellMotion::Running& CellMotion::run(const QString& path) {
    return m_running[path];
}

void CellMotion::appear(const QString& path) {
    run(path).presence = starting(Motion::snappy(), 0, 1);
    scheduleFrame();
}

// Replaces a travel under way without carrying over its remaining distance, which offset() tells.
// A cell's place is known only from look(), so its first paint has to come from the view.
void CellMotion::travel(const QString& path, QPointF from) {
    Running& running = run(path);
    running.travel = starting(Motion::snappy(), 0, 1);
    running.travelFrom = from;
    scheduleFrame();
}

QPointF CellMotion::offset(const QString& path) const {
    const auto running = m_running.constFind(path);
    if (running == m_running.cend())
        return {};
    return lookOf(&*running, {}, Clock::current().now()).offset;
}

void CellMotion::vanish(const QString& path, const QPixmap& image, const QRect& place) {
    // Presence runs from 1 down to 0, and a second call for the same path replaces the first.
    m_vanishing.insert(path, {image, place, starting(Motion::snappy(), 1, 0)});
    scheduleFrame();
}

void CellMotion::dropVanishing(const QString& path) {
    m_vanishing.remove(path);
}

void CellMotion::paintVanishing(QPainter& painter) {
    paintVanishing(
        painter, [](QPainter& painter, const QPixmap& image, const QRectF& place, double presence) {
            const double scale = CellLook::scaleAt(presence);
            painter.save();
            painter.setOpacity(presence);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Moving to the centre, scaling and moving back keeps the centre fixed. At presence
            // 0.5 the image is drawn at 0.9 of its size.
            painter.translate(place.center());
            painter.scale(scale, scale);
            painter.translate(-place.center());
            painter.drawPixmap(place.topLeft(), image);
            painter.restore();
        });
}

void CellMotion::paintVanishing(QPainter& painter, const VanishingLook& look) {
    const QPoint scrolled = m_scrolled();
    const Clock::TimePoint now = Clock::current().now();
    for (const Vanishing& vanishing : std::as_const(m_vanishing))
        look(painter, vanishing.image, vanishing.place.translated(-scrolled),
             vanishing.presence.value(now));
}

// Forgets the last marks too, so the next paint of a cell has nothing to animate from. A frame
// already due still comes, finds nothing and schedules no other.
void CellMotion::clear() {
    m_running.clear();
    m_vanishing.clear();
    m_recent.clear();
    m_older.clear();
    painted();
}

void CellMotion::scheduleFrame() {
    // However many animations start between two frames, one call at most is pending.
    if (m_frameDue || !animating())
        return;
    m_frameDue = true;
    Clock::current().callAfter(frameInterval, this, [this] { frame(); });
}

// Repaints where each animating cell was drawn and where it is drawn now; a transition that
// ended gets this last repaint, then is forgotten.
void CellMotion::frame() {
    // Cleared first, or scheduleFrame() at the end would return at once and the ticks would stop.
    m_frameDue = false;
    const Clock::TimePoint now = Clock::current().now();
    const QPoint scrolled = m_scrolled();
    for (auto running = m_running.begin(); running != m_running.end();) {
        const QPoint offset = lookOf(&*running, {}, now).offset.toPoint();
        const QRect area = running->drawn.united(running->laidOut.translated(offset));
        // update() only queues the paint, which comes after ended transitions are dropped below,
        // so the last repaint shows the cell at rest.
        m_viewport->update(area.translated(-scrolled).adjusted(-1, -1, 1, 1));
        bool going = false;
        // stillRunning() stands before going because it also resets what has ended; the other way
        // round, the short circuit would skip the transitions after the first that still runs.
        for (std::optional<Transition>* transition :
             {&running->ring, &running->tint, &running->heart, &running->picture,
              &running->presence, &running->travel})
            going = stillRunning(*transition, now) || going;
        running = going ? std::next(running) : m_running.erase(running);
    }
    for (auto vanishing = m_vanishing.begin(); vanishing != m_vanishing.end();) {
        m_viewport->update(vanishing->place.translated(-scrolled));
        const bool going = vanishing->presence.progressAt(now) < 1;
        vanishing = going ? std::next(vanishing) : m_vanishing.erase(vanishing);
    }
    scheduleFrame();
}
