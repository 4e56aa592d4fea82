#pragma once

#include <QImage>

#include <optional>

// An image ready to draw: upright, at most the size it was asked for, with the source's own pixel
// size as the file states it (before orientation), and a video's duration for a video thumbnail.
// A display image may come with a copy scaled to fit the viewer's box, drawn at fit in its place.
struct DecodedPhoto {
    QImage image;
    int width = 0;
    int height = 0;
    std::optional<double> duration;
    QImage screen{};
};
