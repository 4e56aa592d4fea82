#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// What one thumbnail cell shows, as plain values: the marks its owner reads from the model and
// what the image pipeline told about the file.
struct ThumbnailCell {
    bool active = false;
    // In a multi-selection of two or more.
    bool chosen = false;
    // Liked.
    bool selected = false;
    double size = 56;
    bool isVideo = false;
    // A video's duration in seconds, once its thumbnail came.
    std::optional<double> duration;

    bool operator==(const ThumbnailCell&) const = default;
};

// Where and how strongly each layer of a cell is painted, relative to the cell's outer square.
struct ThumbnailCellLayout {
    enum class Badge { none, duration, videoSymbol };

    static constexpr double padding = 3;
    static constexpr double ringWidth = 2.5;
    static constexpr double badgeInset = 4;

    // The outer square: the picture plus its padding.
    double outerSize = 0;
    QRectF picture;
    double radius = 0;
    double ringRadius = 0;
    double ringOpacity = 0;
    double tintOpacity = 0;
    Badge badge = Badge::none;
    QString badgeText;
    bool heart = false;

    static ThumbnailCellLayout of(const ThumbnailCell& cell);
};
