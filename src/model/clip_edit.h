#pragma once

#include "core/clip_record.h"
#include "core/time_range.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// A change to the clip records of the open video: forwards it makes the clips of add and removes
// those of remove, backwards the reverse.
struct ClipEdit {
    // The history titles of the two commands that make clip edits; their messages differ.
    static inline const QString cutName = QStringLiteral(QT_TRANSLATE_NOOP("GalleryModel", "Cut"));
    static inline const QString saveToFolderName =
        QStringLiteral(QT_TRANSLATE_NOOP("GalleryModel", "Save to Folder"));

    QList<ClipRecord> remove;
    QList<TimeRange> add;
    // The records made, filled in when the edit runs.
    QList<ClipRecord> added;
    // The history title of the step.
    QString name;

    bool operator==(const ClipEdit&) const = default;
};
