/*
 * Paints what floats above the segment track: during a reorder the dragged block or a copy's
 * ghost, otherwise the selected block's trim handles, and a badge that names a jump to either end.
 * paintDrag chooses between them from m_drag.reorder and the layout it is handed, and fades them
 * together by blocksReveal. Block positions and the badge's pointer are content coordinates,
 * turned into widget coordinates by adding track::edgeRoom and taking away m_view.scroll.
 * paintShadow works on finished widget rectangles and goes under the shape drawn next.
 */
#include "platform/symbols.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The lifted block grows a little and casts a soft shadow this far down.
constexpr double liftedScale = 1.03;
constexpr double liftedRaise = 4;
constexpr double liftedShadowDrop = 6;
constexpr double liftedShadowAlpha = 0.45;
constexpr double liftedShadowRadius = 12;
constexpr double cornerRadius = 6;
// A copy ghost or a lifted block may stand out this far beyond either end of the content.
constexpr double standOut = 20;
// The jump badge hangs under the track, beside the pointer.
constexpr double badgeBelowTrack = 10;
constexpr double badgeBeside = 14;
constexpr double badgeReach = 150;
constexpr double badgePadX = 8;
constexpr double badgePadY = 4;
constexpr double badgeSpacing = 4;
constexpr double badgeShadowAlpha = 0.3;
constexpr double badgeShadowDrop = 2;
constexpr double badgeShadowRadius = 4;
constexpr double handleRadius = 4;
constexpr double handleGripWidth = 2;
constexpr double handleGripShare = 0.42;
constexpr double handleShadowAlpha = 0.35;
constexpr double handleShadowRadius = 2;

QColor black(double alpha) {
    QColor colour(Qt::black);
    colour.setAlphaF(float(alpha));
    return colour;
}

// A blurred shadow of a rounded rectangle, drawn as rings that fade outwards.
void paintShadow(QPainter& painter, const QRectF& rect, double corner, double radius,
                 double alpha) {
    // One ring for every two points of radius and at least two: a radius of 12 gives 6 rings, a
    // radius of 2 still gives 2.
    const int rings = std::max(2, int(radius / 2));
    painter.setPen(Qt::NoPen);
    for (int i = rings; i >= 1; --i) {
        const double grow = radius * i / rings;
        // The rings overlap, so alpha builds up towards the middle, and the outer ones are the
        // faintest. With 6 rings and alpha 0.45 the outermost gets 0.025 and the innermost 0.15;
        // stacked, they reach about 0.43.
        painter.setBrush(black(alpha / rings * (1.0 - double(i - 1) / rings) * 2));
        painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), corner + grow,
                                corner + grow);
    }
}

} // namespace

// Each handle is centred on its edge of the block, so half of it lies outside. There are none
// during a reorder, without a selection, or when the selected id has no item in the layout.
std::optional<TrackEditor::TrimHandles> TrackEditor::trimHandles() const {
    const std::optional<QUuid> selected = m_video.selectedSegment();
    if (m_drag.reorder || !selected)
        return std::nullopt;
    for (const track::Item& item : layout().items) {
        if (item.segment.id != *selected)
            continue;
        const double left = track::edgeRoom - m_view.scroll + item.x - track::handleWidth / 2;
        const QRectF leading(left, track::trackTop, track::handleWidth, track::trackHeight);
        return TrimHandles{leading, leading.translated(item.width, 0)};
    }
    return std::nullopt;
}

// Over the blocks and the lane: the lifted block or the copy ghost with the jump badge while a
// reorder runs, else the selected block's trim handles.
void TrackEditor::paintDrag(QPainter& painter, const track::Layout& shown) {
    const double reveal = blocksReveal();
    if (reveal <= 0)
        return;
    painter.save();
    painter.setOpacity(reveal);
    const std::optional<track::Reorder>& reorder = m_drag.reorder;
    // The end iterator stands for no reorder and also for an id that the layout lacks. Both lead
    // to paintTrimHandles, which draws nothing in the second case because trimHandles is empty
    // during a reorder.
    const auto dragged =
        !reorder
            ? shown.items.end()
            : std::find_if(shown.items.begin(), shown.items.end(),
                           [&](const track::Item& item) { return item.segment.id == reorder->id; });
    // Tested apart from the reorder, so the badge does not need a running drag. setOpacity
    // replaces the old value, hence the product here and the plain reveal set again afterwards.
    if (const double badge = jumpBadgeOpacity(); badge > 0) {
        painter.setOpacity(reveal * badge);
        paintJumpBadge(painter, m_jumpBadge);
        painter.setOpacity(reveal);
    }
    if (dragged == shown.items.end()) {
        paintTrimHandles(painter);
    } else {
        // A moved block has its place in the layout; a copy's ghost follows the pointer as the
        // block would.
        const double contentWidth = m_geometry.contentWidth(m_view.zoom);
        // The ghost's left edge is the pointer less the grab offset, held within standOut of the
        // content. With content 600 wide, a block of 100, the pointer at 700 and a grab of 30, 670
        // becomes 520.
        const double x = m_drag.copy
                             ? std::min(contentWidth - dragged->width + standOut,
                                        std::max(reorder->pointer - reorder->grab, -standOut))
                             : dragged->x;
        paintLifted(painter, *dragged, x);
    }
    painter.restore();
}

void TrackEditor::paintLifted(QPainter& painter, const track::Item& item, double x) {
    const QRectF block(track::edgeRoom - m_view.scroll + x,
                       track::trackTop + m_drag.lift - liftedRaise, item.width, track::trackHeight);
    painter.save();
    // Scaling works from the origin, so the block's centre is moved there and back; otherwise the
    // block would also slide away from its place. A block 200 wide gains 3 on each side.
    const QPointF centre = block.center();
    painter.translate(centre);
    painter.scale(liftedScale, liftedScale);
    painter.translate(-centre);
    paintShadow(painter, block.translated(0, liftedShadowDrop), cornerRadius, liftedShadowRadius,
                liftedShadowAlpha);
    track::Item placed = item;
    placed.x = x;
    paintBlock(painter, placed, block, true, QRectF(rect()));
    painter.restore();
}

// "Move to End" and the like on an accent capsule under the track, beside the pointer.
void TrackEditor::paintJumpBadge(QPainter& painter, const JumpBadge& shown) const {
    const bool toEnd = shown.toEnd;
    const QString label = shown.copy ? (toEnd ? tr("Copy to End") : tr("Copy to Start"))
                                     : (toEnd ? tr("Move to End") : tr("Move to Start"));
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double side = std::round(metrics.height() * 0.9);
    const QSizeF size(badgePadX * 2 + side + badgeSpacing + metrics.horizontalAdvance(label),
                      badgePadY * 2 + std::max(side, metrics.height()));
    const double pointer = shown.pointer;
    const double contentWidth = m_geometry.contentWidth(m_view.zoom);
    // With content 600 wide, a jump to the end puts the badge at 314 for a pointer at 300 but at
    // 450 for one at 500; a jump to the start puts it at 250 for 400 and at 0 for 100.
    const double x = toEnd
                         ? std::max(0.0, std::min(contentWidth - badgeReach, pointer + badgeBeside))
                         : std::max(0.0, pointer - badgeReach);
    const QRectF badge(QPointF(track::edgeRoom - m_view.scroll + x,
                               track::trackTop + track::trackHeight + badgeBelowTrack),
                       size);
    const double capsule = badge.height() / 2;
    paintShadow(painter, badge.translated(0, badgeShadowDrop), capsule, badgeShadowRadius,
                badgeShadowAlpha);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(badge, capsule, capsule);
    const QString symbol =
        toEnd ? QStringLiteral("arrow.right.to.line") : QStringLiteral("arrow.left.to.line");
    const QRectF icon(badge.left() + badgePadX, badge.center().y() - side / 2, side, side);
    painter.drawPixmap(icon.topLeft(),
                       Symbols::tinted(symbol, int(side), devicePixelRatioF(), Qt::white));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge.adjusted(badgePadX + side + badgeSpacing, 0, -badgePadX, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
}

// An accent tab on each edge of the selected block with a white grip in its middle.
void TrackEditor::paintTrimHandles(QPainter& painter) const {
    const std::optional<TrimHandles> handles = trimHandles();
    if (!handles)
        return;
    const QColor accent = palette().color(QPalette::Highlight);
    for (const QRectF& handle : {handles->leading, handles->trailing}) {
        // paintShadow leaves the pen switched off, so the tab and its grip are filled without an
        // outline.
        paintShadow(painter, handle, handleRadius, handleShadowRadius, handleShadowAlpha);
        painter.setBrush(accent);
        painter.drawRoundedRect(handle, handleRadius, handleRadius);
        const double gripHeight = handleGripShare * track::trackHeight;
        const QRectF grip(handle.center().x() - handleGripWidth / 2,
                          handle.center().y() - gripHeight / 2, handleGripWidth, gripHeight);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(grip, handleGripWidth / 2, handleGripWidth / 2);
    }
}
