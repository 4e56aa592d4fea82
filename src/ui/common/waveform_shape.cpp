/*
 * Turns peaks into bar rectangles: each x on the grid becomes a time in range, and that time an
 * index into peaks. path rounds the same bars for painting.
 */
#include "ui/common/waveform_shape.h"

#include <algorithm>
#include <cmath>

QList<QRectF> WaveformShape::bars(const QRectF& rect) const {
    const double width = rect.width();
    if (peaks.isEmpty() || duration <= 0 || width <= 0)
        return {};
    // With low at 10 the first bar stands at 9, the grid place before it.
    const double low = visible ? visible->low : 0;
    const double high = visible ? std::min(width, visible->high) : width;
    const qsizetype count = peaks.size();
    QList<QRectF> made;
    // Bars keep their places on the grid whatever part is visible.
    for (double x = std::max(0.0, std::floor(low / pitch) * pitch); x < high; x += pitch) {
        const double seconds = range.start + x / width * (range.end - range.start);
        // With 100 peaks over 50 seconds, second 12.3 gives 24.6 and so peak 24.
        const double at = std::trunc(seconds / duration * double(count));
        // Clamped while still a double, as casting one too large for the integer is undefined.
        const qsizetype index =
            std::clamp<qsizetype>(qsizetype(std::clamp(at, -1.0, double(count))), 0, count - 1);
        const double height = std::max(double(peaks[index]) * rect.height(), 1.0);
        made.append(QRectF(rect.left() + x, rect.center().y() - height / 2, barWidth, height));
    }
    return made;
}

QPainterPath WaveformShape::path(const QRectF& rect) const {
    QPainterPath path;
    for (const QRectF& bar : bars(rect))
        path.addRoundedRect(bar, 1, 1);
    return path;
}
