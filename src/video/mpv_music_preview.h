#pragma once

#include "model/music_preview.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

struct mpv_event;

// The music preview on a libmpv core of its own: sound only, nothing drawn, no video decoded,
// made on the first play. A file is played only when it is a local regular file, and nothing it
// names is followed. Only the file last asked for reports its end or its failure. Main thread.
class MpvMusicPreview final : public MusicPreview {
    Q_OBJECT
public:
    // The system's sound output, or none (which still plays, in real time).
    enum class Sound { system, none };

    explicit MpvMusicPreview(Sound sound = Sound::system, QObject* parent = nullptr);
    ~MpvMusicPreview() override;

    void play(const QString& path) override;
    void stop() override;
    // The file last asked for has loaded and has not ended or been stopped.
    bool isPlaying() const { return m_active && m_loaded; }

private:
    class Core;

    void made(std::shared_ptr<Core> core);
    void startWanted();
    void load(const QString& path);
    void drain();
    void handle(const mpv_event& event);
    void endLater();

    Sound m_sound;
    std::shared_ptr<Core> m_core;
    bool m_making = false;
    // Counts every play and stop, so that a late answer about an earlier file is dropped.
    std::uint64_t m_ticket = 0;
    // A checked file waiting for the core.
    std::optional<QString> m_wanted;
    // Loads sent whose start mpv has not reported yet, and the playlist entry playing since.
    int m_loads = 0;
    std::int64_t m_entry = -1;
    bool m_active = false;
    bool m_loaded = false;
    std::atomic<bool> m_wakeupPosted = false;
};
