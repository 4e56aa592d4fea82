#include "ui/editor/timeline_background.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace TimelineBackground {
namespace {

constexpr int shadowRadius = 20;
constexpr int shadowOffset = 8;
constexpr double shadowOpacity = 0.25;
constexpr double floatingFillOpacity = 0.82;
constexpr double hairlineOpacity = 0.15;

QPainterPath panel(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A soft shadow without an offscreen blur: rings of falling opacity around the panel. The ring's
// share of the total falls off like the tail of a blur, so the edge has no visible step.
void paintShadow(QPainter& painter, const QRectF& bounds, const QRectF& shape) {
    // Kept out from under the translucent panel, which it would darken.
    QPainterPath outside;
    outside.addRect(bounds);
    painter.setClipPath(outside.subtracted(panel(shape, floatingRadius)));
    const QRectF base = shape.translated(0, shadowOffset);
    for (int spread = shadowRadius; spread >= 1; --spread) {
        const double fall = 1 - double(spread) / (shadowRadius + 1);
        const double alpha = shadowOpacity * fall * fall * 2 / shadowRadius;
        painter.fillPath(
            panel(base.adjusted(-spread, -spread, spread, spread), floatingRadius + spread),
            QColor::fromRgbF(0, 0, 0, float(alpha)));
    }
    painter.setClipping(false);
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace

QMargins shadowMargins(bool floating) {
    if (!floating)
        return {};
    return {shadowRadius, shadowRadius - shadowOffset, shadowRadius, shadowRadius + shadowOffset};
}

void paint(QPainter& painter, const QWidget& widget, bool floating) {
    const QPalette& palette = widget.palette();
    const QColor hairline = withAlpha(palette.color(QPalette::WindowText), hairlineOpacity);
    painter.save();
    if (!floating) {
        painter.fillRect(widget.rect(), palette.color(QPalette::Window));
        painter.fillRect(QRect(0, 0, widget.width(), 1), hairline);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(widget.rect()).marginsRemoved(shadowMargins(true).toMarginsF());
    paintShadow(painter, QRectF(widget.rect()), shape);
    painter.fillPath(panel(shape, floatingRadius),
                     withAlpha(palette.color(QPalette::Window), floatingFillOpacity));
    painter.setPen(QPen(hairline, 1));
    painter.drawPath(panel(shape.adjusted(0.5, 0.5, -0.5, -0.5), floatingRadius - 0.5));
    painter.restore();
}

} // namespace TimelineBackground
