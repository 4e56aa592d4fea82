#pragma once

#include "core/time_range.h"
#include "media/player.h"
#include "model/open_video.h"

#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class AudioWarmer;
class EditRenderer;
class Player;

// The controller of the one open video: it drives the video's player and keeps what the views
// show of it: the playhead, play and pause with a flash, exact and loose seeks, skips with a
// badge that grows while the user keeps skipping one way, scrubbing, speed, the playing of one
// range, mute, and the edit it was last given.
//
// The playhead is read from the player 30 times a second while it plays and set at once by every
// seek; once the player stands still, it is the start of the frame on screen. It reaches views
// through playheadMoved() alone. Everything else is published through
// willChange(). It holds the audio warm-up from its making to tearDown(). Main thread only.
class VideoController final : public OpenVideo {
    Q_OBJECT
public:
    // The skip badge: the seconds skipped in one direction while the badge stays up. Its id stays
    // while it grows, so that a view can tell a grown badge from a new one.
    struct SeekFeedback {
        bool forward = true;
        int seconds = 0;
        QUuid id = QUuid::createUuid();

        bool operator==(const SeekFeedback&) const = default;
    };

    // A start this close to the end starts over from the beginning.
    static constexpr double restartMargin = 0.05;
    // How far a seek that need not be exact may land from its target, and while scrubbing.
    static constexpr double looseTolerance = 0.25;
    static constexpr double scrubTolerance = 0.1;
    // How long the badge and the flash stay after the latest one was shown.
    static constexpr std::chrono::milliseconds feedbackTime{700};
    // How often the playhead is read while playing: 30 times a second.
    static constexpr std::chrono::milliseconds reportInterval{33};

    VideoController(QString url, std::unique_ptr<Player> player,
                    std::shared_ptr<AudioWarmer> warmer, float speed = 1,
                    std::optional<EditState> edit = std::nullopt, bool autoplay = false);
    ~VideoController() override;

    QString url() const override { return m_url; }
    Player& player() const { return *m_player; }

    // --- Playback.

    double playhead() const override { return m_time; }
    double duration() const override { return m_duration; }
    // The length of the file itself; 0 until it is loaded.
    double sourceDuration() const override { return m_sourceDuration; }
    bool isPlaying() const override { return m_isPlaying; }
    bool failed() const override { return m_failed; }
    float speed() const override { return m_speed; }
    // The user has played or scrubbed this video.
    bool engaged() const override { return m_engaged; }

    // Starts at the speed; from the beginning when the playhead is at the end. Playing follows the
    // player: a video still loading plays once it has loaded, and one that can't play never does.
    void play() override;
    void pause() override;
    // Pauses a running player, else plays; with flash, shows which it did for a moment.
    void togglePlay(bool flash = false);
    void seek(double seconds) override { seek(seconds, true); }
    // To the clamped time, exactly or, when not precise, to a frame near it that is cheaper.
    void seek(double seconds, bool precise);
    // Moves the playhead by whole seconds, exactly, and shows the skip badge.
    void skip(double seconds) override;
    void setSpeed(float speed) override;
    // Plays the range from its start and pauses at its end.
    void play(TimeRange range);
    bool isPlayingRange() const { return m_rangeEnd.has_value(); }

    void beginScrub();
    void scrub(double seconds);
    void endScrub();
    bool isScrubbing() const { return m_isScrubbing; }

    bool isMuted() const { return m_isMuted; }
    void setMuted(bool muted);

    const std::optional<SeekFeedback>& seekFeedback() const { return m_seekFeedback; }
    // The play (true) or pause (false) flash while it shows.
    std::optional<bool> playFlash() const { return m_playFlash; }

    // --- The edit and the selections on it.

    EditState edit() const override;
    // Publishes the edit at once and plays it once its soundtrack is made, from the same
    // playhead, playing if it was; an edit whose every segment lasts 0.01 s or less changes
    // nothing. Edits made before the file is loaded wait for it.
    bool apply(const EditState& edit, bool keepingSelection) override;
    // What makes an edit playable; without one, edits are published and the file plays as it is.
    void setRenderer(std::shared_ptr<EditRenderer> renderer);
    // The edit is the file as it is: one segment of the whole file, no audio clip, sound as it is.
    bool isEdited() const;
    // Why the last edit can't play, until the views have shown it.
    const std::optional<QString>& editError() const { return m_editError; }
    void setEditError(std::optional<QString> error);
    const QList<Segment>& segments() const { return m_edit.segments; }
    // Advances with every applied edit and the tear-down, so that work on an older edit drops out.
    int compositionVersion() const { return m_compositionVersion; }
    std::optional<QUuid> selectedSegment() const override { return m_selectedSegment; }
    void selectSegment(std::optional<QUuid> segment) override;
    std::optional<QUuid> selectedAudio() const override { return m_selectedAudio; }
    void selectAudio(std::optional<QUuid> clip) override;
    std::optional<double> cutStart() const override { return m_cutStart; }
    void setCutStart(std::optional<double> seconds) override;
    // The clip being cut: from the cut start to the playhead, in order.
    std::optional<TimeRange> pendingCut() const;
    // A clip range the model's save reads and clears; the controller never changes it.
    const std::optional<TimeRange>& selection() const override { return m_selection; }
    void setSelection(std::optional<TimeRange> range) override;

    void tearDown() override;

signals:
    // Sent once, by tearDown(): what works for this video stops.
    void tornDown();

private:
    void loaded(double seconds, bool autoplay);
    void rebuild();
    std::optional<PlayerEdit> withOwnSoundSwitched() const;
    void install(const std::optional<PlayerEdit>& edit);
    void runningChanged(bool running);
    void frameShown(double seconds);
    void start(bool restartAtEnd);
    bool isAtEnd() const;
    void stopPlayer();
    void endRangePlayback();
    double clamped(double seconds) const;
    void setTime(double seconds);
    void reportPosition();
    void scheduleReport();
    void showFeedback();
    void setPlaying(bool playing);
    void setFailed();
    template <class T> void change(T& field, T value);

    QString m_url;
    std::unique_ptr<Player> m_player;
    std::shared_ptr<AudioWarmer> m_warmer;
    double m_time = 0;
    double m_duration = 0;
    double m_sourceDuration = 0;
    bool m_isPlaying = false;
    bool m_failed = false;
    bool m_engaged = false;
    float m_speed;
    bool m_isMuted = false;
    EditState m_edit;
    std::optional<EditState> m_pending;
    std::shared_ptr<EditRenderer> m_renderer;
    std::optional<QString> m_editError;
    // The player plays an edit rather than the file itself.
    bool m_playsEdit = false;
    // What the player was given last, and the edit it was made for.
    std::optional<PlayerEdit> m_installed;
    EditState m_installedFor;
    int m_compositionVersion = 0;
    std::optional<QUuid> m_selectedSegment;
    std::optional<QUuid> m_selectedAudio;
    std::optional<double> m_cutStart;
    std::optional<TimeRange> m_selection;
    std::optional<SeekFeedback> m_seekFeedback;
    std::optional<bool> m_playFlash;
    bool m_isScrubbing = false;
    bool m_wasPlayingBeforeScrub = false;
    std::optional<double> m_rangeEnd;
    // The player stopped by itself at the end of a range that ends before the video does.
    bool m_stoppedInsideRange = false;
    bool m_tornDown = false;
    // The clock's timers end with these: a new one replaces (and so cancels) the one before.
    std::unique_ptr<QObject> m_feedbackTimer;
    std::unique_ptr<QObject> m_reportTimer;
};
