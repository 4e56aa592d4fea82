#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// Where the parts of the video canvas go, in the canvas's own coordinates (origin top left): the
// picture, the three circles across the middle (skip back, play, skip forward) and the skip badge
// above the circle of its direction; and which circle a point is on.
struct VideoCanvasLayout {
    static constexpr double pictureInset = 20;
    static constexpr double skipButtonSize = 60;
    static constexpr double playButtonSize = 76;
    // Between the play circle's edge and a skip circle's edge.
    static constexpr double controlGap = 36;
    // From the middle to a skip circle's centre: 104.
    static constexpr double skipOffset = playButtonSize / 2 + controlGap + skipButtonSize / 2;
    // A skip circle takes clicks a little past its edge; the play circle exactly within it.
    static constexpr double skipHitRadius = skipButtonSize / 2 + 6;
    static constexpr double playHitRadius = playButtonSize / 2;
    static constexpr double skipSymbolSize = 22;
    static constexpr double playSymbolSize = 30;
    // How far above the middle the skip badge's centre sits.
    static constexpr double badgeRise = 72;

    // The region the pointer is over.
    enum class Hover { video, back, play, forward };

    QPointF centre;
    QRectF picture;
    QRectF back;
    QRectF play;
    QRectF forward;

    static VideoCanvasLayout of(QSizeF size);

    // The skip circle at the point, the tests inclusive: false back, true forward, none elsewhere.
    std::optional<bool> skipButtonAt(QPointF point) const;
    // While the circles are hidden only the play circle's area counts, so the movement that
    // shows them never lights a skip circle.
    Hover hoverAt(QPointF point, bool circlesShown) const;
    // The centre of the skip badge of a direction, above that direction's circle.
    QPointF badgeCentre(bool forward) const;

    // "goforward" or "gobackward", numbered for the lengths that have a numbered drawing.
    static QString skipSymbol(bool forward, qint64 seconds);
};
