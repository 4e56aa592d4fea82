#pragma once

#include "core/time_range.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <optional>

// A stretch of a file's sound drawn as a row of thin bars on a fixed 3-point grid: 2 wide with 1
// between, centred on the middle line, at least 1 high. Each bar shows the peak at or just
// before its time; only the bars inside visible (x within the shape) are made.
struct WaveformShape {
    // x positions within the shape.
    struct Visible {
        double low = 0;
        double high = 0;
    };

    QList<float> peaks;
    // The file's length in seconds.
    double duration = 0;
    // The seconds of the file spread across the shape's width.
    TimeRange range;
    std::optional<Visible> visible = std::nullopt;

    static constexpr double pitch = 3;
    static constexpr double barWidth = 2;

    QList<QRectF> bars(const QRectF& rect) const;
    QPainterPath path(const QRectF& rect) const;
};
