#pragma once

#include "core/clip_record.h"
#include "core/time_range.h"

#include <QList>
#include <QString>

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
