/*
 * Paints a backing in three layers, back to front: shadow, translucent palette fill, then
 * separator line. They share one rounded outline, and the painter's state is restored afterwards.
 */
#include "ui/common/hud_background.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace HudBackground {
namespace {

constexpr double cornerRadius = 100;
// This plus shadowOffset is the reach below the shape, 8 + 2 = 10, which must fit in the header's
// shadowMargin.
constexpr double shadowRadius = 8;
constexpr double shadowOffset = 2;
constexpr double shadowOpacity = 0.12;
constexpr double fillOpacity = 0.86;

QPainterPath shapePath(const QRectF& rect) {
    // Half the shorter side caps the radius: 60 by 30 gets min(100, 30, 15) = 15, a capsule.
    const double radius = std::min({cornerRadius, rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// A soft shadow without an offscreen blur: rings of falling opacity around the shape.
void paintShadow(QPainter& painter, const QRectF& shape, double opacity) {
    const QRectF base = shape.translated(0, shadowOffset);
    const int steps = static_cast<int>(shadowRadius);
    for (int step = steps; step >= 1; --step) {
        const double spread = step;
        // The rings overlap, so their alphas add up towards the shape. At 0.12 they run from about
        // 0.003 (step 8) to 0.027 (step 1) and sum to 0.12; the factor 2 makes up for the falloff
        // averaging one half.
        const double alpha = opacity * (1 - spread / (shadowRadius + 1)) / steps * 2;
        painter.fillPath(shapePath(base.adjusted(-spread, -spread, spread, spread)),
                         QColor::fromRgbF(0, 0, 0, alpha));
    }
}

void paint(QPainter& painter, const QRectF& shape, const QWidget& widget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter, shape, shadowOpacity);
    QColor fill = widget.palette().color(QPalette::Window);
    fill.setAlphaF(fillOpacity);
    painter.fillPath(shapePath(shape), fill);
    QColor separator = widget.palette().color(QPalette::WindowText);
    separator.setAlphaF(0.15);
    painter.setPen(QPen(separator, 1));
    // A pen is centred on its path, so the half-point inset keeps the line inside the fill.
    painter.drawPath(shapePath(shape.adjusted(0.5, 0.5, -0.5, -0.5)));
    painter.restore();
}

} // namespace HudBackground
