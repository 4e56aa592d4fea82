#pragma once

#include "platform/error.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Files' sound decoded once and kept: each file's sound is cut into stretches of ten seconds of
// its own time, decoded and resampled to one rate in stereo float samples, so that mixing a
// stretch again reads memory instead of the file. A stretch is known by the file's path, size and
// modification time and its place in the file, so a file replaced at its path is decoded anew.
// The least recently used stretches go once they pass a size. Safe from any thread; blocks while
// it decodes: on a worker only.
class SoundStretches {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int64_t stretchFrames = int64_t(10) * sampleRate;

    // Left and right samples one after another, stretchFrames of each.
    using Samples = std::shared_ptr<const std::vector<float>>;

    explicit SoundStretches(int64_t byteLimit = int64_t(320) << 20);

    // The index-th stretch of the file's sound: silence where the file has none, before its sound
    // starts and past its end. An error when the file can't be opened.
    Result<Samples> stretch(const QString& file, int64_t index);

    // Lets go of the stretches of every file but these.
    void keepOnly(const QSet<QString>& files);

    // How many stretches were decoded rather than found kept.
    int decodes() const;

private:
    struct Kept {
        QString file;
        Samples samples;
        std::list<QString>::iterator use;
    };

    void keep(const QString& key, const QString& file, const Samples& samples);
    void forget(const QString& key);

    const int64_t m_byteLimit;
    mutable std::mutex m_mutex;
    QHash<QString, Kept> m_kept;
    // Most recently used first.
    std::list<QString> m_uses;
    QHash<QString, std::shared_future<Result<Samples>>> m_decoding;
    int64_t m_bytes = 0;
    int m_decodes = 0;
};
