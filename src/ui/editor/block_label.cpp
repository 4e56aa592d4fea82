#include "ui/editor/block_label.h"

#include "ui/editor/capsule_label.h"

#include <QPainter>

namespace {

constexpr QMarginsF padding{5, 1, 5, 1};
// Room between the capsule and the block's edges.
constexpr double inset = 4;
constexpr double capsuleAlpha = 0.55;

} // namespace

namespace BlockLabel {

std::optional<QString> text(double length, double blockWidth) {
    if (blockWidth <= narrowest)
        return std::nullopt;
    return QString::asprintf("%.1fs", length);
}

void paint(QPainter& painter, const QRectF& block, const QFont& base, double length) {
    const std::optional<QString> label = text(length, block.width());
    if (!label)
        return;
    const QFont font = CapsuleLabel::font(base);
    const QSizeF size = CapsuleLabel::size(font, *label, padding);
    QColor fill(Qt::black);
    fill.setAlphaF(float(capsuleAlpha));
    // A long length on a short block is cut at the block's edge, as the frames are.
    painter.save();
    painter.setClipRect(block, Qt::IntersectClip);
    CapsuleLabel::paint(painter,
                        QPointF(block.left() + inset, block.bottom() - inset - size.height()), font,
                        *label, padding, fill);
    painter.restore();
}

} // namespace BlockLabel
