#pragma once

#include "core/motion.h"
#include "platform/clock.h"
#include "ui/editor/track_layout.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <optional>

class ClockTween;

// How the segment blocks move when the arrangement of the track changes: each block glides from
// where it was drawn to its new place, a block new to the track fades in at its place, one gone
// from it fades out where it was, and the reorder slot glides with the blocks and fades in and
// out. A glide that is overtaken by another starts from where the block is drawn at that moment.
// Everything runs on the application's Clock, once a frame while something moves. Main thread
// only.
class BlockGlide final : public QObject {
    Q_OBJECT
public:
    explicit BlockGlide(QObject* parent = nullptr);

    // The arrangement went from before to after along the motion (resolved already). still names
    // the block that follows the pointer: it goes to its place at once.
    void follow(const track::Layout& before, const track::Layout& after, const Animation& motion,
                const std::optional<QUuid>& still);

    // Where and how strongly a block or the slot is drawn now.
    struct Look {
        double x = 0;
        double width = 0;
        double opacity = 1;
        bool operator==(const Look&) const = default;
    };
    Look look(const track::Item& item) const;
    // The slot as drawn now, also while it fades out after the drag; none once it is gone.
    std::optional<Look> slot(const track::Layout& layout) const;
    // Blocks that left the track, each as it is drawn while it fades.
    struct Leaving {
        track::Item item;
        double opacity = 0;
    };
    QList<Leaving> leaving() const;

    bool isMoving() const;
    // Every block at its place at once, as for another timeline.
    void clear();

signals:
    // Once a frame while something moves, and once more when it all stands.
    void moved();

private:
    // A block on its way: how far from its place it was drawn when the glide began.
    struct Run {
        double dx = 0;
        double dw = 0;
        bool appearing = false;
        Clock::TimePoint start;
        Animation animation;
    };
    struct Gone {
        track::Item item;
        double opacity = 1;
        Clock::TimePoint start;
        Animation animation;
    };

    static Look lookOf(const Run* run, double x, double width, Clock::TimePoint now);
    void followSlot(const track::Layout& before, const track::Layout& after,
                    const Animation& motion, Clock::TimePoint now);
    void scheduleFrame();
    void frame();

    QHash<QUuid, Run> m_runs;
    QList<Gone> m_gone;
    std::optional<Run> m_slotRun;
    // The slot as last laid out, kept while it fades out.
    std::optional<track::Slot> m_slot;
    ClockTween* m_slotPresence;
    bool m_frameDue = false;
};
