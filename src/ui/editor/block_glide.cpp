/*
 * Turns a change of the track's arrangement into timed offsets that shrink to nothing. follow()
 * reads where the blocks are drawn now, keeps the distances to their new places as runs and puts
 * departed blocks in a list of their own. Painting then asks look(), slot() and leaving(), which
 * work out the state from the clock and change nothing. A chain of single frames drops what has
 * ended and emits moved() until nothing moves. The old runs must stay until follow() has read
 * them, since they say where the blocks stand.
 */
#include "ui/editor/block_glide.h"

#include "ui/common/clock_tween.h"

#include <algorithm>
#include <cmath>

namespace {

// Closer than this to its place, a block is there.
constexpr double arrived = 0.25;

bool running(const Animation& animation, Clock::TimePoint start, Clock::TimePoint now) {
    return animation.shareAt(start, now) < 1;
}

} // namespace

BlockGlide::BlockGlide(QObject* parent) : QObject(parent), m_slotPresence(new ClockTween(0, this)) {
    connect(m_slotPresence, &ClockTween::moved, this, [this] {
        // At zero and at rest the fade-out is over, so the kept place is forgotten and slot()
        // gives none.
        if (!m_slotPresence->isMoving() && m_slotPresence->value() == 0)
            m_slot.reset();
        // A frame already due will emit moved() itself; staying silent here spares a second
        // repaint.
        if (!m_frameDue)
            emit moved();
    });
}

BlockGlide::Look BlockGlide::lookOf(const Run* run, double x, double width, Clock::TimePoint now) {
    if (!run)
        return {x, width, 1};
    const double eased = run->animation.easedAt(run->start, now);
    // The share of the way still to go: a block drawn at 100 whose new place is 160 has dx -60,
    // and at an eased value of 0.25 it is drawn at 160 - 45 = 115.
    const double left = 1 - eased;
    return {x + run->dx * left, width + run->dw * left, run->appearing ? eased : 1};
}

BlockGlide::Look BlockGlide::look(const track::Item& item) const {
    const auto run = m_runs.constFind(item.segment.id);
    return lookOf(run == m_runs.cend() ? nullptr : &*run, item.x, item.width,
                  Clock::current().now());
}

std::optional<BlockGlide::Look> BlockGlide::slot(const track::Layout& layout) const {
    const std::optional<track::Slot> shown = layout.slot ? layout.slot : m_slot;
    if (!shown)
        return std::nullopt;
    Look look =
        lookOf(m_slotRun ? &*m_slotRun : nullptr, shown->x, shown->width, Clock::current().now());
    look.opacity = m_slotPresence->value();
    return look;
}

QList<BlockGlide::Leaving> BlockGlide::leaving() const {
    const Clock::TimePoint now = Clock::current().now();
    QList<Leaving> shown;
    for (const Gone& gone : m_gone) {
        // An ended fade that frame() has not yet removed is left out.
        if (running(gone.animation, gone.start, now))
            shown.append({gone.item, gone.opacity * (1 - gone.animation.easedAt(gone.start, now))});
    }
    return shown;
}

bool BlockGlide::isMoving() const {
    return !m_runs.isEmpty() || !m_gone.isEmpty() || m_slotPresence->isMoving() ||
           m_slotRun.has_value();
}

void BlockGlide::follow(const track::Layout& before, const track::Layout& after,
                        const Animation& motion, const std::optional<QUuid>& still) {
    const Clock::TimePoint now = Clock::current().now();
    QHash<QUuid, Look> shown;
    for (const track::Item& item : before.items)
        shown.insert(item.segment.id, look(item));
    QHash<QUuid, Run> runs;
    for (const track::Item& item : after.items) {
        const QUuid& id = item.segment.id;
        // An empty still equals no id. A block without a run is drawn at its place.
        if (id == still)
            continue;
        const auto was = shown.constFind(id);
        if (was == shown.cend()) {
            runs.insert(id, Run{0, 0, true, now, motion});
            continue;
        }
        const Run run{was->x - item.x, was->width - item.width, false, now, motion};
        if (std::abs(run.dx) > arrived || std::abs(run.dw) > arrived)
            runs.insert(id, run);
    }
    for (const track::Item& item : before.items) {
        const bool stays =
            std::any_of(after.items.begin(), after.items.end(),
                        [&](const auto& one) { return one.segment.id == item.segment.id; });
        if (stays)
            continue;
        const Look look = shown.value(item.segment.id);
        track::Item drawn = item;
        drawn.x = look.x;
        drawn.width = look.width;
        m_gone.append({drawn, look.opacity, now, motion});
    }
    // Only now may the old runs go: look() read them above to find where the blocks were drawn.
    m_runs = std::move(runs);
    followSlot(before, after, motion, now);
    scheduleFrame();
}

// The slot glides while it moves between destinations; it fades in as a drag opens it and out,
// where it stood, as the drag ends.
void BlockGlide::followSlot(const track::Layout& before, const track::Layout& after,
                            const Animation& motion, Clock::TimePoint now) {
    if (before.slot && after.slot) {
        // This must be read while m_slotRun still holds the old glide, or an overtaken slot would
        // jump.
        const Look was = *slot(before);
        m_slotRun = Run{was.x - after.slot->x, was.width - after.slot->width, false, now, motion};
    } else {
        m_slotRun.reset();
    }
    if (after.slot)
        m_slot = after.slot;
    else if (const std::optional<Look> was = before.slot ? slot(before) : std::nullopt)
        m_slot = track::Slot{was->x, was->width};
    m_slotPresence->moveTo(after.slot ? 1 : 0, Motion::fade());
}

void BlockGlide::clear() {
    m_runs.clear();
    m_gone.clear();
    m_slotRun.reset();
    m_slot.reset();
    m_slotPresence->jumpTo(0);
}

void BlockGlide::scheduleFrame() {
    if (m_frameDue || !isMoving())
        return;
    m_frameDue = true;
    Clock::current().callAfter(ClockTween::frameInterval, this, [this] { frame(); });
}

// A glide that ended is drawn once more at its place, then forgotten.
void BlockGlide::frame() {
    m_frameDue = false;
    const Clock::TimePoint now = Clock::current().now();
    for (auto run = m_runs.begin(); run != m_runs.end();)
        run = running(run->animation, run->start, now) ? std::next(run) : m_runs.erase(run);
    m_gone.removeIf([&](const Gone& gone) { return !running(gone.animation, gone.start, now); });
    if (m_slotRun && !running(m_slotRun->animation, m_slotRun->start, now))
        m_slotRun.reset();
    // m_frameDue is already false here, so a follow() called by a receiver can schedule the next
    // frame, and the call below then does nothing.
    emit moved();
    scheduleFrame();
}
