/*
 * Paints the two drop cues without keeping anything between calls. Each function saves the
 * painter, sets its own pen and brush and restores it, so the caller's settings survive. Qt
 * centres a stroke on its path, so outlines are inset by half their width.
 */
#include "ui/sidebar/drop_feedback.h"

#include <QPainter>

namespace {

constexpr qreal ringWidth = 2.5;
constexpr qreal barHeight = 3;
constexpr qreal targetRadius = 6;
constexpr qreal targetWidth = 2;
constexpr double targetFill = 0.22;

} // namespace

namespace DropFeedback {

void paintLine(QPainter& painter, const QRectF& place, const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(place.left(), place.center().y() - ringSide / 2, ringSide, ringSide);
    // Stroked inside its edge, like the bar it heads.
    painter.setPen(QPen(accent, ringWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal half = ringWidth / 2;
    painter.drawEllipse(ring.adjusted(half, half, -half, -half));
    // The bar starts where the ring ends; in a place narrower than ringSide its width is 0, not
    // negative.
    const QRectF bar(ring.right(), place.center().y() - barHeight / 2,
                     std::max<qreal>(0, place.right() - ring.right()), barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
    painter.restore();
}

void paintTarget(QPainter& painter, const QRectF& area, const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = accent;
    // Scales the accent's own alpha: an accent at 0.5 fills at 0.11.
    fill.setAlphaF(fill.alphaF() * targetFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, targetRadius, targetRadius);
    const qreal half = targetWidth / 2;
    painter.setPen(QPen(accent, targetWidth));
    painter.setBrush(Qt::NoBrush);
    // The inset of 1 also comes off the radius, 6 to 5, so the outline's outer edge follows the
    // fill's corners.
    painter.drawRoundedRect(area.adjusted(half, half, -half, -half), targetRadius - half,
                            targetRadius - half);
    painter.restore();
}

} // namespace DropFeedback
