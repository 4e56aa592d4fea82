/*
 * Turns the bar's width, progress, pointer and animation state into rectangles and keeps nothing
 * between calls. The work starts in of(), which limits active and progress to 0 to 1, places the
 * track, fills and knob, and passes a present hoverX to bubbleAt; that sizes the still through
 * frameArea and stacks it over the label. Negative y lies above the bar. hoverX is used as given,
 * so a caller who wants it inside the bar must limit it first.
 */
#include "ui/editor/playback_bar_layout.h"

#include <algorithm>

namespace {

constexpr double landscapeWidth = 160;
constexpr double portraitHeight = 120;
// Around the time label's text.
constexpr double labelPadX = 8;
constexpr double labelPadY = 3;
// How far the bubble rises: its foot sits this far above the bar's middle.
constexpr double bubbleLift = 14;
constexpr double bareLabelLift = 20;

PlaybackBarLayout::Bubble bubbleAt(const PlaybackBarLayout::Input& input, double hoverX) {
    const QSizeF label(input.labelText.width() + 2 * labelPadX,
                       input.labelText.height() + 2 * labelPadY);
    const QSizeF area = PlaybackBarLayout::frameArea(input.preview);
    const bool framed = input.preview.has_value();
    // Without a preview the area is still 160 wide, and so are a bare label's bounds; the minimum
    // matters for tall stills, such as one of 30 by 120.
    const double width = std::max(area.width(), PlaybackBarLayout::narrowestBubble);
    const double stackHeight =
        (framed ? area.height() + PlaybackBarLayout::bubbleSpacing : 0) + label.height();
    // A frame 90 high gives a lift of 58 + 14 = 72 and a centre at 11 - 72 = -61. With a label 20
    // high the stack is 116, so it runs from -119 to -3.
    const double lift = framed ? (area.height() + 26) / 2 + bubbleLift : bareLabelLift;
    const double centreY = PlaybackBarLayout::height / 2 - lift;
    PlaybackBarLayout::Bubble bubble;
    bubble.bounds = QRectF(hoverX - width / 2, centreY - stackHeight / 2, width, stackHeight);
    const double middle = bubble.bounds.center().x();
    double y = bubble.bounds.top();
    if (framed) {
        bubble.frame = QRectF(middle - area.width() / 2, y, area.width(), area.height());
        y += area.height() + PlaybackBarLayout::bubbleSpacing;
    }
    bubble.label = QRectF(middle - label.width() / 2, y, label.width(), label.height());
    return bubble;
}

} // namespace

QSizeF PlaybackBarLayout::frameArea(std::optional<QSize> preview) {
    if (!preview || preview->width() <= 0)
        return {landscapeWidth, 90};
    const double aspect = double(preview->height()) / preview->width();
    if (aspect > 1)
        return {portraitHeight / aspect, portraitHeight};
    return {landscapeWidth, landscapeWidth * aspect};
}

PlaybackBarLayout PlaybackBarLayout::of(const Input& input) {
    const double active = std::clamp(input.active, 0.0, 1.0);
    const double thickness = restingTrack + (activeTrack - restingTrack) * active;
    const double top = (height - thickness) / 2;
    const double playheadX = std::clamp(input.progress, 0.0, 1.0) * input.width;
    PlaybackBarLayout layout;
    layout.track = QRectF(0, top, input.width, thickness);
    if (input.hoverX && !input.dragging)
        layout.hoverFill = QRectF(0, top, std::max(*input.hoverX, thickness), thickness);
    layout.progress = QRectF(0, top, std::max(playheadX, thickness), thickness);
    if (active > 0) {
        // On a bar 200 wide the knob's left edge stays within 0 to 186. On one narrower than the
        // knob the upper limit is negative and wins, a case std::clamp leaves undefined.
        const double left =
            std::min(input.width - knobSide, std::max(0.0, playheadX - knobSide / 2));
        layout.knob = QRectF(left, (height - knobSide) / 2, knobSide, knobSide);
    }
    if (input.hoverX)
        layout.bubble = bubbleAt(input, *input.hoverX);
    return layout;
}
