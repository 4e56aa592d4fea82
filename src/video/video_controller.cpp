#include "video/video_controller.h"

#include "core/motion.h"
#include "media/player.h"
#include "model/edit_timeline.h"
#include "platform/clock.h"
#include "video/audio_warmer.h"
#include "video/edit_renderer.h"

#include <algorithm>
#include <cmath>

VideoController::VideoController(QString url, std::unique_ptr<Player> player,
                                 std::shared_ptr<AudioWarmer> warmer, float speed,
                                 std::optional<EditState> edit, bool autoplay)
    : m_url(std::move(url)), m_player(std::move(player)), m_warmer(std::move(warmer)),
      m_speed(speed), m_pending(std::move(edit)) {
    connect(m_player.get(), &Player::loaded, this,
            [this, autoplay](double seconds) { loaded(seconds, autoplay); });
    connect(m_player.get(), &Player::failed, this, &VideoController::setFailed);
    connect(m_player.get(), &Player::runningChanged, this, &VideoController::runningChanged);
    connect(m_player.get(), &Player::frameShown, this, &VideoController::frameShown);
    m_warmer->acquire();
    m_player->open(m_url);
}

VideoController::~VideoController() = default;

template <class T> void VideoController::change(T& field, T value) {
    if (field == value)
        return;
    emit willChange();
    field = std::move(value);
}

// --- Loading and the player's reports.

void VideoController::loaded(double seconds, bool autoplay) {
    if (!std::isfinite(seconds) || seconds <= 0) {
        setFailed();
        return;
    }
    change(m_duration, seconds);
    change(m_sourceDuration, seconds);
    change(m_edit, EditState::whole(seconds));
    // Asked to play while it loaded, it plays now, the edit that waited for the file included.
    if (m_player->isRunning())
        setPlaying(true);
    if (m_pending)
        apply(*std::exchange(m_pending, std::nullopt), true);
    if (autoplay)
        play();
}

// A player that failed has stopped, also one asked to play while its file was loading.
void VideoController::setFailed() {
    change(m_failed, true);
    setPlaying(false);
}

// The player stopped or started by itself (at the end of the file or of a range); while
// scrubbing it was the scrub that paused it.
void VideoController::runningChanged(bool running) {
    if (m_isScrubbing)
        return;
    if (!running) {
        m_stoppedInsideRange = m_rangeEnd && *m_rangeEnd < m_duration - restartMargin;
        endRangePlayback();
        reportPosition();
    }
    setPlaying(running);
}

// Standing still, the playhead is the start of the frame on screen, which a seek may reach a
// little before or after its target: what is split or cut there starts with the frame the user
// sees. A scrub's own frames show on the way; its playhead follows the pointer.
void VideoController::frameShown(double seconds) {
    if (!m_isScrubbing && !m_isPlaying)
        setTime(clamped(seconds));
}

void VideoController::setPlaying(bool playing) {
    change(m_isPlaying, playing);
    if (playing)
        scheduleReport();
}

// --- The playhead.

double VideoController::clamped(double seconds) const {
    if (std::isnan(seconds) || seconds < 0)
        seconds = 0;
    return std::min(seconds, m_duration);
}

void VideoController::setTime(double seconds) {
    if (seconds == m_time)
        return;
    m_time = seconds;
    emit playheadMoved();
}

// The player may report a little past the end of the file.
void VideoController::reportPosition() {
    if (!m_isScrubbing)
        setTime(clamped(m_player->position()));
}

void VideoController::scheduleReport() {
    if (m_reportTimer)
        return;
    m_reportTimer = std::make_unique<QObject>();
    Clock::current().callAfter(reportInterval, m_reportTimer.get(), [this] {
        m_reportTimer.reset();
        if (!m_isPlaying || m_tornDown)
            return;
        reportPosition();
        scheduleReport();
    });
}

// --- Play and pause.

void VideoController::play() {
    start(true);
}

// A video that can't play is never shown as playing: its player would not run.
void VideoController::start(bool restartAtEnd) {
    if (m_failed)
        return;
    if (restartAtEnd && m_duration > 0 && isAtEnd()) {
        withMotion(Motion::smooth(), [&] { setTime(0); });
        m_player->seek(0, 0);
    }
    m_stoppedInsideRange = false;
    m_player->start(m_speed);
    // A player whose file is still loading runs only once it has loaded, if it has not failed.
    setPlaying(m_sourceDuration > 0);
    change(m_engaged, true);
}

// Near the end, or where the player stopped at its end: the last frame of a slow video starts
// well before the end, and a player there runs only once it is moved. The end of a range inside
// the video is no end: the player plays on from it.
bool VideoController::isAtEnd() const {
    return m_time >= m_duration - restartMargin || (m_player->isAtEnd() && !m_stoppedInsideRange);
}

void VideoController::pause() {
    stopPlayer();
}

void VideoController::stopPlayer() {
    m_player->pause();
    setPlaying(false);
    endRangePlayback();
}

// On a video that can't play nothing starts: its flash shows it paused.
void VideoController::togglePlay(bool flash) {
    if (m_player->isRunning())
        stopPlayer();
    else
        play();
    if (!flash)
        return;
    change(m_playFlash, std::optional<bool>(m_isPlaying));
    showFeedback();
}

// Both the badge and the flash go together, feedbackTime after the latest was shown.
void VideoController::showFeedback() {
    m_feedbackTimer = std::make_unique<QObject>();
    Clock::current().callAfter(feedbackTime, m_feedbackTimer.get(), [this] {
        m_feedbackTimer.reset();
        withMotion(Motion::fade(), [&] {
            change(m_seekFeedback, std::optional<SeekFeedback>());
            change(m_playFlash, std::optional<bool>());
        });
    });
}

// --- Seeking.

void VideoController::seek(double seconds, bool precise) {
    const double target = clamped(seconds);
    withMotion(Motion::smooth(), [&] { setTime(target); });
    m_player->seek(target, precise ? 0 : looseTolerance);
}

void VideoController::skip(double seconds) {
    if (m_duration <= 0)
        return;
    const int by = static_cast<int>(std::lround(seconds));
    const double target = clamped(m_time + by);
    withMotion(Motion::smooth(), [&] { setTime(target); });
    m_player->seek(target, 0);
    const bool forward = by > 0;
    SeekFeedback badge{forward, std::abs(by)};
    if (m_seekFeedback && m_seekFeedback->forward == forward) {
        badge.seconds += m_seekFeedback->seconds;
        badge.id = m_seekFeedback->id;
    }
    withMotion(Motion::snappy(), [&] { change(m_seekFeedback, std::optional(badge)); });
    showFeedback();
}

void VideoController::setSpeed(float speed) {
    change(m_speed, speed);
    if (m_isPlaying)
        m_player->setRate(speed);
}

// A range plays from its own start even when that lies at the very end: only a plain play
// starts over.
void VideoController::play(TimeRange range) {
    endRangePlayback();
    const double from = clamped(range.start);
    withMotion(Motion::smooth(), [&] { setTime(from); });
    m_player->seek(from, 0);
    m_rangeEnd = std::max(from, clamped(range.end));
    m_player->setEnd(m_rangeEnd);
    start(false);
}

void VideoController::endRangePlayback() {
    if (!m_rangeEnd)
        return;
    m_rangeEnd.reset();
    m_player->setEnd(std::nullopt);
}

// --- Scrubbing.

void VideoController::beginScrub() {
    if (m_isScrubbing)
        return;
    m_isScrubbing = true;
    change(m_engaged, true);
    m_wasPlayingBeforeScrub = m_isPlaying;
    m_player->pause();
}

void VideoController::scrub(double seconds) {
    const double target = clamped(seconds);
    setTime(target);
    m_player->seek(target, scrubTolerance);
}

void VideoController::endScrub() {
    m_isScrubbing = false;
    const double target = clamped(m_time);
    withMotion(Motion::smooth(), [&] { setTime(target); });
    m_player->seek(target, 0);
    if (m_wasPlayingBeforeScrub && !m_failed)
        m_player->start(m_speed);
}

void VideoController::setMuted(bool muted) {
    change(m_isMuted, muted);
    m_player->setMuted(muted);
}

// --- The edit.

EditState VideoController::edit() const {
    return m_pending.value_or(m_edit);
}

bool VideoController::apply(const EditState& edit, bool keepingSelection) {
    if (m_sourceDuration <= 0) {
        m_pending = edit;
        return true;
    }
    const std::optional<EditState> kept = timeline::applicable(edit);
    if (!kept)
        return false;
    const auto hasSegment = [&](const QUuid& id) {
        return std::ranges::any_of(kept->segments,
                                   [&](const Segment& one) { return one.id == id; });
    };
    const auto hasClip = [&](const QUuid& id) {
        return std::ranges::any_of(kept->audio, [&](const AudioClip& one) { return one.id == id; });
    };
    change(m_edit, *kept);
    if (!keepingSelection || (m_selectedSegment && !hasSegment(*m_selectedSegment)))
        change(m_selectedSegment, std::optional<QUuid>());
    if (m_selectedAudio && !hasClip(*m_selectedAudio))
        change(m_selectedAudio, std::optional<QUuid>());
    change(m_duration, timeline::startOfSegment(kept->segments, int(kept->segments.size())));
    ++m_compositionVersion;
    rebuild();
    return true;
}

void VideoController::setRenderer(std::shared_ptr<EditRenderer> renderer) {
    m_renderer = std::move(renderer);
}

bool VideoController::isEdited() const {
    if (m_edit.segments.size() != 1)
        return true;
    const Segment& only = m_edit.segments.first();
    return only.url || only.source != TimeRange{0, m_sourceDuration} || !m_edit.audio.isEmpty() ||
           m_edit.videoAudioMuted || m_edit.videoSoundOff || m_edit.audioTrackOff;
}

void VideoController::setEditError(std::optional<QString> error) {
    change(m_editError, std::move(error));
}

// The file as it is plays without an edit list. An older edit's answer that comes after a newer
// edit was applied, or after the tear-down, is dropped.
void VideoController::rebuild() {
    if (!isEdited() || !m_renderer) {
        install(std::nullopt);
        return;
    }
    if (const std::optional<PlayerEdit> switched = withOwnSoundSwitched()) {
        install(switched);
        return;
    }
    const int version = m_compositionVersion;
    m_renderer->prepare(m_url, m_edit, this, [this, version](Result<PlayerEdit> made) {
        if (version != m_compositionVersion)
            return;
        if (!made) {
            setEditError(made.error().message());
            return;
        }
        install(*made);
    });
}

// The edit that plays, with the other of its soundtracks, when the applied edit differs from the
// one it was made for only in whether the video's own sound is off.
std::optional<PlayerEdit> VideoController::withOwnSoundSwitched() const {
    if (!m_installed || m_installed->laneSoundtrack.isEmpty())
        return std::nullopt;
    EditState same = m_installedFor;
    same.videoSoundOff = m_edit.videoSoundOff;
    if (same != m_edit)
        return std::nullopt;
    PlayerEdit switched = *m_installed;
    switched.ownSoundOff = m_edit.videoSoundOff;
    return switched;
}

// The playhead stays where it was, though at least a moment before the new end, and the player
// goes on running if it was. The file itself is not loaded again while it is what plays.
void VideoController::install(const std::optional<PlayerEdit>& edit) {
    m_installed = edit;
    m_installedFor = m_edit;
    if (!edit && !m_playsEdit)
        return;
    m_playsEdit = edit.has_value();
    const double target = std::min(m_time, std::max(m_duration - restartMargin, 0.0));
    setTime(target);
    m_player->replace(edit, target, m_isPlaying && !m_isScrubbing);
}

void VideoController::selectSegment(std::optional<QUuid> segment) {
    change(m_selectedSegment, segment);
    if (segment)
        change(m_selectedAudio, std::optional<QUuid>());
}

void VideoController::selectAudio(std::optional<QUuid> clip) {
    change(m_selectedAudio, clip);
    if (clip)
        change(m_selectedSegment, std::optional<QUuid>());
}

void VideoController::setCutStart(std::optional<double> seconds) {
    change(m_cutStart, seconds);
}

std::optional<TimeRange> VideoController::pendingCut() const {
    if (!m_cutStart)
        return std::nullopt;
    return TimeRange{std::min(*m_cutStart, m_time), std::max(*m_cutStart, m_time)};
}

void VideoController::setSelection(std::optional<TimeRange> range) {
    change(m_selection, range);
}

// --- Tear-down.

// The player stops and reports nothing more; published values stay as they are.
void VideoController::tearDown() {
    if (m_tornDown)
        return;
    m_tornDown = true;
    ++m_compositionVersion;
    endRangePlayback();
    m_player->pause();
    m_warmer->release();
    disconnect(m_player.get(), nullptr, this, nullptr);
    m_reportTimer.reset();
    m_feedbackTimer.reset();
    emit tornDown();
}
