#pragma once

#include "core/clip_record.h"
#include "core/selection_record.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The byte layouts of the two record files. Likes: one line, keys sorted, no added spaces.
// Clips: pretty-printed with two-space indents and " : ", keys sorted, times in their shortest
// exact form. Both escape "/" as "\/"; the readers take either form, match keys by name, ignore
// unknown keys and read a null "sourceFolder" as absent. A reader answers nothing for any text
// that is not an array of records of the right shape; it does not check names or digests.
namespace RecordJson {

QByteArray encodeLikes(const QList<SelectionRecord>& records);
std::optional<QList<SelectionRecord>> decodeLikes(const QByteArray& bytes);

// Nothing when a time is not a finite number, which JSON cannot hold.
std::optional<QByteArray> encodeClips(const QList<ClipRecord>& clips);
std::optional<QList<ClipRecord>> decodeClips(const QByteArray& bytes);

} // namespace RecordJson
