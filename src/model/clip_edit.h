#pragma once

#include "core/clip_record.h"

#include <QList>
#include <QString>

// A closed range of seconds in a video.
struct TimeRange {
    double start = 0;
    double end = 0;

    bool operator==(const TimeRange&) const = default;
};

// A change to the clip records of the open video: forwards it makes the clips of add and removes
// those of remove, backwards the reverse.
struct ClipEdit {
    QList<ClipRecord> remove;
    QList<TimeRange> add;
    // The records made, filled in when the edit runs.
    QList<ClipRecord> added;
    // The history title of the step.
    QString name;

    bool operator==(const ClipEdit&) const = default;
};
