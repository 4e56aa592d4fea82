/*
 * Computes where the picture and the three circles lie for a canvas size, and which of them a
 * point hits. of() makes the rectangles first, and the hit tests then measure distances from their
 * centres, with hit radii kept apart from the drawn sizes. It holds no state beyond those
 * rectangles.
 */
#include "ui/editor/video_canvas_layout.h"

#include <QLineF>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<qint64, 6> numberedSkips{5, 10, 15, 30, 45, 60};

QRectF circleAt(QPointF centre, double diameter) {
    return {centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter};
}

// A point exactly on the radius counts as inside.
bool within(QPointF point, QPointF centre, double radius) {
    return QLineF(point, centre).length() <= radius;
}

} // namespace

VideoCanvasLayout VideoCanvasLayout::of(QSizeF size) {
    VideoCanvasLayout layout;
    layout.centre = QPointF(size.width() / 2, size.height() / 2);
    layout.picture =
        QRectF(QPointF(), size).adjusted(pictureInset, pictureInset, -pictureInset, -pictureInset);
    const QPointF offset(skipOffset, 0);
    layout.back = circleAt(layout.centre - offset, skipButtonSize);
    layout.play = circleAt(layout.centre, playButtonSize);
    layout.forward = circleAt(layout.centre + offset, skipButtonSize);
    return layout;
}

std::optional<bool> VideoCanvasLayout::skipButtonAt(QPointF point) const {
    // The back circle is tested first, so it would win where the two hit areas overlap on some
    // choice of sizes.
    if (within(point, back.center(), skipHitRadius))
        return false;
    if (within(point, forward.center(), skipHitRadius))
        return true;
    return std::nullopt;
}

VideoCanvasLayout::Hover VideoCanvasLayout::hoverAt(QPointF point, bool circlesShown) const {
    // Hidden skip circles cannot be hit, but the play region is reported either way. Skip circles
    // come first where their hit areas meet the play area.
    if (circlesShown) {
        if (const std::optional<bool> skip = skipButtonAt(point))
            return *skip ? Hover::forward : Hover::back;
    }
    return within(point, centre, playHitRadius) ? Hover::play : Hover::video;
}

QPointF VideoCanvasLayout::badgeCentre(bool forward) const {
    // y grows downwards, so the negative rise puts the badge above the line of the circles, over
    // the skip circle on its side.
    return centre + QPointF(forward ? skipOffset : -skipOffset, -badgeRise);
}

QString VideoCanvasLayout::skipSymbol(bool forward, qint64 seconds) {
    const QString base = forward ? QStringLiteral("goforward") : QStringLiteral("gobackward");
    // Only listed lengths get a number: 15 forward gives "goforward.15", while 20 gives plain
    // "goforward".
    if (std::find(numberedSkips.begin(), numberedSkips.end(), seconds) == numberedSkips.end())
        return base;
    return base + u'.' + QString::number(seconds);
}
