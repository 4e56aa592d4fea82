/*
 * Lays out the photo and its badge on the canvas, and measures how fast a drag moves. photoRect
 * and screenFrame both start from fitBox, the first staying in points and the second multiplying
 * by ratio to reach device pixels, so the margins agree between them. DragVelocity stands apart
 * and keeps a short queue of timed positions.
 */
#include "ui/viewer/canvas_geometry.h"

#include "core/image_geometry.h"

#include <algorithm>
#include <cmath>

namespace CanvasGeometry {

// A canvas 30 wide would leave 30 - 40 = -10, so the floor of 1 keeps the box from turning empty
// or negative.
QSizeF fitBox(QSizeF canvas) {
    return {std::max(canvas.width() - 2 * margin, 1.0),
            std::max(canvas.height() - 2 * margin, 1.0)};
}

// A canvas 101 wide at ratio 1.25 gives 61 * 1.25 = 76.25, so 76 pixels. Rounding up would let the
// copy reach into the margin.
QSize screenBox(QSizeF canvas, double ratio) {
    const QSizeF box = fitBox(canvas) * ratio;
    return {std::max(1, static_cast<int>(std::floor(box.width()))),
            std::max(1, static_cast<int>(std::floor(box.height())))};
}

QRect screenFrame(QSize image, QSizeF canvas, double ratio) {
    const QSize size = ImageGeometry::fittedInto(image, screenBox(canvas, ratio));
    if (!size.isValid())
        return {};
    // On whole pixels, so that the copy's pixels land on the screen's one for one.
    const auto corner = [](double canvasPixels, int sidePixels) {
        // Halves round up: 101 canvas pixels and a side of 50 leave 25.5, so the corner is at 26.
        return static_cast<int>(std::floor((canvasPixels - sidePixels) / 2 + 0.5));
    };
    return {QPoint(corner(canvas.width() * ratio, size.width()),
                   corner(canvas.height() * ratio, size.height())),
            size};
}

QRectF photoRect(QSizeF image, QSizeF canvas, double zoom, QSizeF pan) {
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    // Zoom applies after fitting, so 1 means fitted. A 400 x 200 image in a 240 x 240 canvas fits
    // at 200 x 100; zoom 2 without pan makes it 400 x 200 with its corner at (-80, 20), beyond the
    // canvas edge.
    const QSizeF shown = image.scaled(fitBox(canvas), Qt::KeepAspectRatio) * zoom;
    const QPointF centre(canvas.width() / 2 + pan.width(), canvas.height() / 2 + pan.height());
    return {centre - QPointF(shown.width() / 2, shown.height() / 2), shown};
}

QRectF badgeRect(QSizeF badge, QSizeF canvas) {
    return {QPointF(canvas.width() - badgeInset - badge.width(), badgeInset), badge};
}

} // namespace CanvasGeometry

void DragVelocity::reset() {
    m_samples.clear();
}

void DragVelocity::add(QPointF position, Clock::time_point time) {
    m_samples.push_back({position, time});
    // The newest two samples stay however old the first is, which lets velocity() see a pause
    // between them.
    while (m_samples.size() > 2 && time - m_samples.front().time > window)
        m_samples.pop_front();
}

QPointF DragVelocity::velocity() const {
    if (m_samples.size() < 2)
        return {};
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const double seconds = std::chrono::duration<double>(last.time - first.time).count();
    // Moves that arrived together, or a pause longer than the window, carry no speed.
    if (seconds <= 0 || last.time - m_samples[m_samples.size() - 2].time > window)
        return {};
    // An average over the kept samples, not the last step alone: 30 points in 60 ms give 500
    // points per second.
    return (last.position - first.position) / seconds;
}
