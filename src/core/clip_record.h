/*
 * Describes a clip by its source, its time range and its file, with equality over every field and
 * a matching hash.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// One clip file cut from a video, identified by its file name.
struct ClipRecord {
    QString sourceName;
    double start = 0;
    double end = 0;
    QString fileName;
    QString digest;
    std::optional<QString> sourceFolder;

    const QString& id() const { return fileName; }
    double duration() const { return end - start; }

    bool operator==(const ClipRecord&) const = default;
};

inline size_t qHash(const ClipRecord& clip, size_t seed = 0) {
    // A missing folder and an empty one are unequal, so has_value() goes into the hash to tell
    // them apart.
    return qHashMulti(seed, clip.sourceName, clip.start, clip.end, clip.fileName, clip.digest,
                      clip.sourceFolder.value_or(QString()), clip.sourceFolder.has_value());
}
