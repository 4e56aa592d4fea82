#pragma once

#include "core/frame_set.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The file a storyboard was made of: a file replaced at the same path is another file.
struct StoryboardKey {
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0;

    // Reads the file's size and modification time: a disk access, so never on the main thread.
    static StoryboardKey of(const QString& path);

    bool operator==(const StoryboardKey&) const = default;
};

// The storyboards of the last few videos completed, so that a video opened again has its
// storyboard at once. Main thread only.
class StoryboardCache {
public:
    static constexpr int capacity = 4;

    // The storyboard of the file; finding one does not keep it longer.
    std::optional<FrameSet> find(const StoryboardKey& key) const;
    // Keeps a completed storyboard as the newest, dropping the oldest beyond capacity.
    void store(const StoryboardKey& key, FrameSet storyboard);

private:
    // Oldest first.
    QList<std::pair<StoryboardKey, FrameSet>> m_entries;
};
