#pragma once

#include "media/keyframe_times.h"
#include "media/mpv_client.h"
#include "media/player.h"
#include "platform/allocator.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct mpv_event;
struct mpv_event_property;

// The player on libmpv. It plays on the process's one mpv core (MpvClient), made on a worker when
// the first video is opened, through a client handle of its own; the newest player to open a
// file owns the core, and one that lost it sends nothing more. The core's events about other
// files (the one this file replaced, or the one that replaced it) are told apart by the playlist
// entry its load made. Every call to mpv from here is asynchronous; mpv's events are taken on the
// main thread, which its wakeup call only asks to look. The picture goes nowhere yet (null video
// output).
//
// Only local regular files are opened, each with references to other files forbidden, so a file
// named like a video that holds a playlist or an edit list opens nothing else and fails.
//
// mpv turns every piece of an edit as it turned the piece it last loaded or sought into: playing
// on into a piece whose file says another rotation, it seeks exactly to that piece's start, which
// turns it as its file says. Where the core's picture is drawn by mpv's software renderer, which
// can't turn frames, the player turns them with a filter instead, chosen the same way.
class MpvPlayer final : public Player {
    Q_OBJECT
public:
    using Sound = MpvClient::Sound;

    // How long a load waits at most for a picture widget to attach, in milliseconds.
    static constexpr int pictureWait = 2000;

    explicit MpvPlayer(Sound sound = Sound::system, QObject* parent = nullptr);
    ~MpvPlayer() override;

    void open(const QString& path) override;
    void replace(const std::optional<PlayerEdit>& edit, double at, bool running) override;
    void start(float rate) override;
    void pause() override;
    void setRate(float rate) override;
    void seek(double seconds, double tolerance) override;
    void setEnd(std::optional<double> seconds) override;
    void setMuted(bool muted) override;
    double position() const override { return m_position; }
    bool isRunning() const override { return m_running; }
    bool isAtEnd() const override { return m_atEnd && !m_seeking; }

    // The frame shown once the seeks asked for so far have arrived (null when there is none).
    void takeFrame(std::function<void(QImage)> done);
    // An edit replaced the file and shows its first frame.
    bool isShowingEdit() const { return m_showingEdit; }
    // How many edits have replaced what played and shown their first frame.
    int editsShown() const { return m_editsShown; }
    // The rate mpv reports it plays at.
    double reportedRate() const { return m_reportedRate; }
    // The audio track mpv reports it plays, counted from 1; 0 for none.
    int64_t reportedAudioTrack() const { return m_reportedAudioTrack; }

signals:
    // The first frame after an open or a seek is ready.
    void settled();

private:
    void opened(std::shared_ptr<MpvClient> handle, const QString& path);
    void headerRead(const VideoHeader& header);
    bool ownsCore() const;
    bool isCurrent() const { return m_entry && m_startedEntry == *m_entry; }
    void loadOnceDrawn(const QString& path);
    void load(const QString& path);
    void loadSource(const QByteArray& source, const QByteArray& options);
    QByteArray turning(int rotation);
    void turnFor(double seconds);
    void applyState();
    void drain();
    void handle(const mpv_event& event);
    void fileLoaded();
    void restarted();
    void askShownTime();
    void shownAt(const mpv_event_property& reply);
    void replied(const mpv_event& event);
    void property(const mpv_event& event);
    void reachedEnd(bool reached);
    void moved(double seconds);
    void reportLoaded();
    void fail();
    void setFlag(const char* name, bool value, quint64 reply = 0);
    void command(std::initializer_list<const char*> arguments, quint64 reply = 0);
    void grabFrame();

    Sound m_sound;
    // The heaps keep the decoder's buffers for this file and the next one opened soon after.
    HeapTrimHold m_trimHold;
    std::shared_ptr<MpvClient> m_handle;
    // The playlist entry this player's load made, and the one the core started last.
    std::optional<int64_t> m_entry;
    QString m_path;
    // The edit loaded last, none while the file itself plays.
    std::optional<PlayerEdit> m_edit;
    // A new source is loading; seeks asked for meanwhile wait for it.
    bool m_reloading = false;
    bool m_loadingEdit = false;
    bool m_showingEdit = false;
    int m_editsShown = 0;
    std::optional<std::pair<double, double>> m_pendingSeek;
    int64_t m_startedEntry = -1;
    std::atomic<bool> m_wakeupPosted = false;
    bool m_opening = false;
    bool m_loaded = false;
    std::optional<double> m_duration;
    // The first frame after the open is ready.
    bool m_shown = false;
    bool m_failed = false;
    // What was asked for; applied when the handle arrives.
    bool m_running = false;
    float m_rate = 1;
    bool m_muted = false;
    std::optional<double> m_end;
    // Pause requests mpv has not answered; its reports of the pause are stale until it has.
    int m_pauseRequests = 0;
    // mpv says it reached the end of what it plays, or the end set.
    bool m_atEnd = false;
    double m_position = 0;
    bool m_seeking = false;
    // Seeks mpv has not taken yet.
    int m_seekRequests = 0;
    double m_reportedRate = 1;
    int64_t m_reportedAudioTrack = 0;
    std::vector<double> m_keyframes;
    // The clockwise degrees the file says to turn its picture by, once its header is read.
    std::optional<int> m_fileRotation;
    bool m_loadWaitsForHeader = false;
    // The clockwise degrees the filter of what plays turns its picture by; none while the core's
    // picture turns frames itself.
    std::optional<int> m_turnedBy;
    // Where the edit's picture changes rotation.
    std::vector<double> m_turns;
    std::vector<std::function<void(QImage)>> m_frameWaiters;
    bool m_grabbing = false;
};
