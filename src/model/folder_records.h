#pragma once

#include "core/clip_record.h"
#include "core/selection_record.h"

#include <QList>
#include <QString>

// A folder's like and clip records in a destination, as read from disk; records that can't be
// read are none.
struct FolderRecords {
    QString folder;
    QString destination;
    QList<SelectionRecord> likes;
    QList<ClipRecord> clips;
};
