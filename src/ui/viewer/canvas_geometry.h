#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <chrono>
#include <deque>

// Where the photo canvas draws: pure functions of the image, the canvas size, zoom and pan.
namespace CanvasGeometry {

// The space kept free around the fitted photo on each side.
inline constexpr double margin = 20;
// The zoom badge's distance from the canvas's top right corner.
inline constexpr double badgeInset = 12;

// The canvas less the margins, at least one point each way: where a photo is fitted.
QSizeF fitBox(QSizeF canvas);
// The fit box in whole device pixels (rounded down): what a photo's copy for the screen is
// scaled to fit, with ImageGeometry::fittedInto.
QSize screenBox(QSizeF canvas, double ratio);
// Where, in device pixels, the canvas draws an image of `image` pixels at fit from its copy for
// the screen: the copy's size, centred on whole pixels. Within a pixel of photoRect at zoom 1.
QRect screenFrame(QSize image, QSizeF canvas, double ratio);
// The image fitted with its aspect ratio into the canvas less the margins (at least one point
// each way), scaled by zoom about its centre and moved by pan. Empty for an empty image.
QRectF photoRect(QSizeF image, QSizeF canvas, double zoom, QSizeF pan);
// The zoom badge of the given size in the canvas's top right corner.
QRectF badgeRect(QSizeF badge, QSizeF canvas);

} // namespace CanvasGeometry

// The pointer's speed over the last moves of a drag, in points per second, from which the drag's
// predicted end point follows. Moves older than the window before the latest one are forgotten.
class DragVelocity {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds window{100};

    void reset();
    void add(QPointF position, Clock::time_point time);
    QPointF velocity() const;

private:
    struct Sample {
        QPointF position;
        Clock::time_point time;
    };
    std::deque<Sample> m_samples;
};
