#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

// Where the parts of the playback bar go, in the bar's own coordinates: the track, the hover and
// progress fills, the knob on the playhead, and the bubble over the pointer with its still frame
// and time. The bubble is centred on the pointer, not kept between the bar's ends, and rises
// above the bar: whoever draws it must not clip it to the bar.
struct PlaybackBarLayout {
    static constexpr double height = 22;
    static constexpr double restingTrack = 5;
    static constexpr double activeTrack = 8;
    static constexpr double knobSide = 14;
    static constexpr double bubbleSpacing = 6;
    static constexpr double narrowestBubble = 60;

    struct Input {
        double width = 0;
        // The playhead's share of the video, 0 to 1.
        double progress = 0;
        std::optional<double> hoverX = std::nullopt;
        bool dragging = false;
        // How far the bar has turned active (hovered or dragged): 0 resting, 1 active, between
        // while it animates.
        double active = 0;
        // The pixel size of the still frame in the bubble.
        std::optional<QSize> preview = std::nullopt;
        // The size of the time label's text.
        QSizeF labelText = {};
    };

    struct Bubble {
        QRectF bounds;
        // Inside bounds: the still frame (only with a preview) and the label's capsule.
        std::optional<QRectF> frame;
        QRectF label;
    };

    QRectF track;
    std::optional<QRectF> hoverFill;
    QRectF progress;
    // At full size; it grows from half and fades in with active.
    std::optional<QRectF> knob;
    std::optional<Bubble> bubble;

    static PlaybackBarLayout of(const Input& input);
    // The area the still frame takes: 160 wide for a landscape frame, 120 high for a portrait one.
    static QSizeF frameArea(std::optional<QSize> preview);
};
