#pragma once

#include "ui/editor/track_layout.h"

#include <QList>

#include <functional>

// The time ruler over the segment track: labels at a step that keeps them at least 56 apart.
namespace ruler {

inline constexpr double narrowestStep = 56;
// Ticks are made this far beyond each side of the visible window.
inline constexpr double overscan = 60;
// A tick this close to the end of the content has no room for its label.
inline constexpr double endRoom = 30;
// The least room between one label's end and the next one's start.
inline constexpr double labelSpacing = 6;

// The step between labels, in seconds, for a scale in points per second.
double step(double pointsPerSecond);

// The times to label for the visible window scroll … scroll + visibleWidth of content
// contentWidth wide; during a reorder, those of the timeline the drop will leave.
QList<double> ticks(const track::Layout& layout, const QList<Segment>& segments, double scroll,
                    double visibleWidth, double contentWidth);

// The part of the content the ruler is seen through.
struct Window {
    double scroll = 0;
    double visibleWidth = 0;
    double contentWidth = 0;
};

// One tick as drawn: its time, its x over the blocks, and whether its label reads beside it.
struct Mark {
    double time = 0;
    double x = 0;
    bool labelled = false;
    bool operator==(const Mark&) const = default;
};

// The ruler's ticks in x order, each over the place its time has on the timeline. While a
// reorder runs that is the place the drop will leave it (Layout::landedX), as for the audio
// clips: the ruler stays the timeline's while the dragged block and the others move. Whole
// seconds are labelled, each label labelWidth(time) wide from its tick, where it keeps
// labelSpacing from the label before it: no two labels ever cover each other, during a drag or
// at any scale.
QList<Mark> marks(const track::Layout& layout, const QList<Segment>& segments, const Window& window,
                  const std::function<double(double time)>& labelWidth);

} // namespace ruler
