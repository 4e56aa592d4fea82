#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The backing of the viewer's heads-up elements (the status message, the zoom badge): a
// translucent fill in a rounded shape of radius 100 (a capsule up to 200 high, a circle for a
// square), a one-point separator line inside its edge and a soft shadow 2 points down.
namespace HudBackground {

// The space around the shape the shadow needs.
inline constexpr int shadowMargin = 10;

void paint(QPainter& painter, const QRectF& shape, const QWidget& widget);
// The shadow alone, black at the opacity where it meets the shape, for shapes that paint their
// own fill.
void paintShadow(QPainter& painter, const QRectF& shape, double opacity);

} // namespace HudBackground
