#pragma once

#include "ui/editor/track_layout.h"

#include <QList>

// The time ruler over the segment track: labels at a step that keeps them at least 56 apart.
namespace ruler {

inline constexpr double narrowestStep = 56;
// Ticks are made this far beyond each side of the visible window.
inline constexpr double overscan = 60;
// A tick this close to the end of the content has no room for its label.
inline constexpr double endRoom = 30;

// The step between labels, in seconds, for a scale in points per second.
double step(double pointsPerSecond);

// The times to label for the visible window scroll … scroll + visibleWidth of content
// contentWidth wide.
QList<double> ticks(const track::Layout& layout, const QList<Segment>& segments, double scroll,
                    double visibleWidth, double contentWidth);

} // namespace ruler
