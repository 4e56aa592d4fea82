#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// How the sidebar shows where dragged files would land, in the accent colour: a line with a
// ring at its head in a gap between rows, and a filled, outlined highlight on a row that the
// files would go into.
namespace DropFeedback {

// The ring's side, which is also the line's height.
inline constexpr qreal ringSide = 9;

// place: the line's rect, ringSide high (RowDropZone::lineRect).
void paintLine(QPainter& painter, const QRectF& place, const QColor& accent);
// area: the highlight's rect (RowDropZone::targetRect).
void paintTarget(QPainter& painter, const QRectF& area, const QColor& accent);

} // namespace DropFeedback
