#pragma once

#include <QUuid>

// A one-shot zoom of the video timeline by a factor (above 1 zooms in). Each request has its own
// id, so asking twice for the same factor is still two requests.
struct TimelineZoomRequest {
    explicit TimelineZoomRequest(double factor) : factor(factor) {}

    double factor;
    QUuid id = QUuid::createUuid();

    bool operator==(const TimelineZoomRequest&) const = default;
};
