/*
 * Measures and paints the capsule from one size computation, so that a caller can place it by
 * size() and paint() then fills the same rectangle.
 */
#include "ui/editor/capsule_label.h"

#include "ui/editor/tabular_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The caption size against the body text.
constexpr double captionScale = 0.85;

} // namespace

namespace CapsuleLabel {

QFont font(const QFont& base) {
    QFont caption = base;
    caption.setPointSizeF(base.pointSizeF() * captionScale);
    caption.setWeight(QFont::DemiBold);
    return caption;
}

QSizeF size(const QFont& font, const QString& text, QMarginsF padding) {
    const QFontMetricsF metrics(font);
    // Text 23.2 wide with 5 of padding on either side gives 24 + 10 = 34; rounding up leaves the
    // text at least its measured room.
    return {std::ceil(TabularText::width(metrics, text)) + padding.left() + padding.right(),
            std::ceil(metrics.height()) + padding.top() + padding.bottom()};
}

void paint(QPainter& painter, QPointF topLeft, const QFont& font, const QString& text,
           QMarginsF padding, const QColor& fill) {
    const QRectF capsule(topLeft, size(font, text, padding));
    // Half the height as radius makes both ends half circles.
    const double radius = capsule.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setFont(font);
    painter.setPen(Qt::white);
    TabularText::draw(painter, capsule.marginsRemoved(padding), Qt::AlignLeft, text);
    painter.restore();
}

} // namespace CapsuleLabel
