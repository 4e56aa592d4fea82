#pragma once

#include "model/edit_state.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One video's edit as the "edits" value of the user defaults keeps it, with what tells whether
// the video file is still the one the edit was made on. Each piece and clip of another file keeps
// that file's stamp beside it.
struct StoredEdit {
    EditState edit;
    // The video file as it was when its edit was made; none while the file has not been looked at
    // yet, and such an edit is not stored.
    std::optional<FileStamp> stamp;
    // The video's own length, which tells its edit apart from the whole file; 0 when unknown.
    double duration = 0;
    // When the video was last opened or edited, in milliseconds since the epoch.
    qint64 used = 0;

    // Files are written as plain absolute paths; ids are left out, since each read makes new ones.
    QJsonObject toJson() const;
    // None when a field is missing, of the wrong type or out of range, or a file is not an
    // absolute path within the root.
    static std::optional<StoredEdit> fromJson(const QJsonValue& value);
    // A stored path, lexically cleaned; none for anything but an absolute path that stays within
    // the root once cleaned.
    static std::optional<QString> pathOf(const QString& text);
};
