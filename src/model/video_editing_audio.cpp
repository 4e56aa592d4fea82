// The operations on the sound of the open video's edit: clips on the audio lane, the two mute
// switches, and the video's own sound moved onto the lane and back. Each is one named step.
#include "model/video_editing.h"

#include "core/gallery_scanner.h"
#include "core/haptics.h"
#include "core/motion.h"
#include "model/edit_timeline.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/view_state.h"
#include "platform/beep.h"

#include <algorithm>

namespace {

// The shortest piece a split leaves.
constexpr double shortestSplit = 0.1;
// How close to the timeline's end a clip may start at the latest.
constexpr double lastStart = 0.1;

// QT_TRANSLATE_NOOP only marks a literal for extraction and yields it unchanged, so the name that
// reaches editState is the untranslated source text.
QString stepName(const char* name) {
    return QString::fromUtf8(name);
}

// The index one past the last segment stands for the place where a further segment would begin,
// which is the end of the timeline.
double totalLength(const QList<Segment>& segments) {
    return timeline::startOfSegment(segments, int(segments.size()));
}

// The start kept between 0 and just before the end; a start that is not a number goes to 0.
double clampedStart(double start, double timelineLength) {
    // The argument order matters: std::min and std::max return their first argument when a
    // comparison with NaN fails, so a NaN start passes through min and then loses to 0.0. On a
    // timeline of 10 seconds, 12 becomes 9.9 and -3 becomes 0. A timeline shorter than lastStart
    // makes the upper bound negative, and the outer max still gives 0.
    return std::max(0.0, std::min(start, timelineLength - lastStart));
}

using ClipChange = std::function<bool(AudioClip&)>;

// The state with the clip of the id changed; none when no clip has the id or change refuses.
std::function<std::optional<EditState>(const EditState&)> changingClip(const QUuid& id,
                                                                       ClipChange change) {
    // The state comes in by value, so a change that alters the clip and then refuses leaves the
    // caller's state untouched. The id and the change are copied into the returned function, but
    // whatever the change itself captured by reference must still be alive when it runs.
    return [id, change = std::move(change)](EditState state) -> std::optional<EditState> {
        for (AudioClip& clip : state.audio) {
            if (clip.id == id)
                return change(clip) ? std::optional(state) : std::nullopt;
        }
        return std::nullopt;
    };
}

} // namespace

// The result tells whether there was a selected clip to act on, not whether it was cut: a playhead
// too near an edge beeps and still returns true. False means no video, no selection, or a selected
// id that no clip has.
bool VideoEditing::splitSelectedAudio() {
    if (!m_video || !m_video->selectedAudio())
        return false;
    const QUuid id = *m_video->selectedAudio();
    const QList<AudioClip> clips = m_video->edit().audio;
    const auto found = std::find_if(clips.cbegin(), clips.cend(),
                                    [&id](const AudioClip& clip) { return clip.id == id; });
    if (found == clips.cend())
        return false;
    const double time = m_video->playhead();
    // Written as a negated "inside" test so that a NaN time also lands in the beep branch. A clip
    // lying from 2 to 10 can be cut only strictly between 2.1 and 9.9.
    if (!(time > found->start + shortestSplit && time < found->end() - shortestSplit)) {
        Beep::play();
        return true;
    }
    editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Split")),
              [&id, time](EditState state) -> std::optional<EditState> {
                  for (qsizetype i = 0; i < state.audio.size(); ++i) {
                      AudioClip& first = state.audio[i];
                      if (first.id != id)
                          continue;
                      // The cut is turned from timeline time into time within the source file. A
                      // clip starting at 5 with source 2 to 12, cut at 8, gives 8 - 5 + 2 = 5: the
                      // first piece keeps 2 to 5, the second plays 5 to 12 from 8 on.
                      const double point = time - first.start + first.source.start;
                      // Copied before the first piece's end is moved, so the second keeps the
                      // original source end.
                      AudioClip second = first;
                      // Every lookup here goes by id, so the second piece needs its own or later
                      // steps would confuse the two.
                      second.id = QUuid::createUuid();
                      second.source.start = point;
                      second.start = time;
                      first.source.end = point;
                      // Inserting can move the list's storage and leave the reference to the first
                      // piece dangling, so this comes after the last write through it.
                      state.audio.insert(i + 1, second);
                      return state;
                  }
                  return std::nullopt;
              });
    Haptics::tap();
    return true;
}

// The file joins the project before it is read, so a file without sound is still gathered.
void VideoEditing::addAudio(const QString& url, std::optional<double> at) {
    if (!m_video || !(GalleryScanner::isAudio(url) || GalleryScanner::isVideo(url)))
        return;
    m_model.projects().addToProject({url});
    if (!m_reader)
        return;
    // Taken before the read starts, so a playhead that moves meanwhile doesn't shift where the
    // clip lands.
    const double time = at.value_or(m_video->playhead());
    m_reader->readFacts(
        url, this,
        [this, url, time,
         kept = QPointer<OpenVideo>(m_video.get())](std::optional<MediaReader::Facts> facts) {
            if (!facts || !facts->hasSound)
                return m_model.view().notify(tr("This file has no sound that can be added"),
                                             QStringLiteral("speaker.slash"), false, std::nullopt);
            // The pointer clears itself when its video is destroyed, and two null pointers would
            // compare equal, hence the separate test of m_video. addAudioRead relies on this
            // check, as it uses m_video without one.
            if (m_video && m_video.get() == kept.get())
                addAudioRead(url, time, *facts);
        });
}

void VideoEditing::addAudioRead(const QString& url, double at, const MediaReader::Facts& facts) {
    AudioClip clip;
    clip.url = url;
    clip.source = TimeRange{0, facts.duration};
    clip.start = clampedStart(at, m_video->duration());
    if (url != m_video->url())
        clip.stamp = facts.stamp;
    // The step captures a local by reference, as others here do, so editState has to run it before
    // returning.
    editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Add Audio")),
              [&clip](EditState state) -> std::optional<EditState> {
                  state.audio.append(clip);
                  return state;
              });
    // Also after a refusal, when the id then selects nothing.
    m_video->selectAudio(clip.id);
    if (!m_isEditingVideo)
        withMotion(Motion::smooth(), [this] { setEditingVideo(true); });
}

void VideoEditing::moveAudio(const QUuid& id, double start) {
    editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Move Audio")),
              [&id, start](EditState state) -> std::optional<EditState> {
                  // The limit comes from the segments of the state being edited, so the clip is
                  // measured against the same timeline it is stored with.
                  const double placed = clampedStart(start, totalLength(state.segments));
                  return changingClip(id, [placed](AudioClip& clip) {
                      clip.start = placed;
                      return true;
                  })(state);
              });
}

void VideoEditing::setAudioVolume(const QUuid& id, float volume) {
    const char* name = volume == 0 ? QT_TRANSLATE_NOOP("GalleryModel", "Mute Audio")
                                   : QT_TRANSLATE_NOOP("GalleryModel", "Volume");
    editState(stepName(name), changingClip(id, [volume](AudioClip& clip) {
                  clip.volume = volume;
                  return true;
              }));
}

void VideoEditing::setAudioFade(const QUuid& id, std::optional<double> fadeIn,
                                std::optional<double> fadeOut) {
    // The name follows fadeOut alone, so a call giving both fades is recorded as "Fade Out".
    const char* name = fadeOut ? QT_TRANSLATE_NOOP("GalleryModel", "Fade Out")
                               : QT_TRANSLATE_NOOP("GalleryModel", "Fade In");
    editState(stepName(name), changingClip(id, [fadeIn, fadeOut](AudioClip& clip) {
                  // A fade that isn't given keeps the clip's present value.
                  clip.fadeIn = fadeIn.value_or(clip.fadeIn);
                  clip.fadeOut = fadeOut.value_or(clip.fadeOut);
                  return true;
              }));
}

// Only the volume and the two fades are taken from the envelope; its id, file, source range and
// start are ignored.
void VideoEditing::setAudioEnvelope(const QUuid& id, const AudioClip& envelope) {
    editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Volume")),
              changingClip(id, [&envelope](AudioClip& clip) {
                  clip.volume = envelope.volume;
                  clip.fadeIn = envelope.fadeIn;
                  clip.fadeOut = envelope.fadeOut;
                  return true;
              }));
}

void VideoEditing::deleteAudio(const std::optional<QUuid>& id) {
    // A given id wins over the selection. This runs before the guard below, so it has to test
    // m_video itself.
    const std::optional<QUuid> target = id ? id : (m_video ? m_video->selectedAudio() : id);
    if (!m_video || !target)
        return;
    editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Delete Audio")),
              [&target](EditState state) -> std::optional<EditState> {
                  state.audio.removeIf(
                      [&target](const AudioClip& clip) { return clip.id == *target; });
                  return state;
              });
}

// A detached sound has left the video lane: there is nothing there to mute.
void VideoEditing::toggleVideoSound() {
    if (!m_video || m_video->edit().videoAudioMuted)
        return;
    // Read before the step flips the flag, so the name says what the step is about to do.
    const char* name = m_video->edit().videoSoundOff
                           ? QT_TRANSLATE_NOOP("GalleryModel", "Unmute Video Sound")
                           : QT_TRANSLATE_NOOP("GalleryModel", "Mute Video Sound");
    editState(stepName(name), [](EditState state) -> std::optional<EditState> {
        state.videoSoundOff = !state.videoSoundOff;
        return state;
    });
}

// The switch is a flag of its own: the clips and their volumes stay as they are, and switching
// back needs nothing restored.
void VideoEditing::toggleAudioTrack() {
    if (!m_video)
        return;
    const char* name = m_video->edit().audioTrackOff
                           ? QT_TRANSLATE_NOOP("GalleryModel", "Unmute Audio Track")
                           : QT_TRANSLATE_NOOP("GalleryModel", "Mute Audio Track");
    editState(stepName(name), [](EditState state) -> std::optional<EditState> {
        state.audioTrackOff = !state.audioTrackOff;
        return state;
    });
}

void VideoEditing::detachAudio() {
    // videoAudioMuted marks the sound as already on the lane; without this test a second call
    // would append every clip again.
    if (!m_video || m_video->edit().videoAudioMuted)
        return;
    const QString own = m_video->url();
    const bool recorded = editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Detach Audio")),
                                    [&own](EditState state) -> std::optional<EditState> {
                                        for (int i = 0; i < state.segments.size(); ++i) {
                                            const Segment& segment = state.segments.at(i);
                                            AudioClip clip;
                                            // A segment without a url is a piece of the open
                                            // video's own file.
                                            clip.url = segment.url.value_or(own);
                                            clip.source = segment.source;
                                            // Each sound begins where its picture does: segments
                                            // lasting 4 and 6 seconds give clips at 0 and 4.
                                            clip.start =
                                                timeline::startOfSegment(state.segments, i);
                                            // This mark is what restoreVideoAudio later removes
                                            // by, and it tells these clips from added music.
                                            clip.detached = true;
                                            clip.stamp = segment.soundStamp();
                                            state.audio.append(clip);
                                        }
                                        // Set in the same step as the clips, so no state holds the
                                        // sound both on the lane and in the video.
                                        state.videoAudioMuted = true;
                                        return state;
                                    });
    if (recorded)
        m_model.view().notify(tr("Audio detached \u00b7 it\u2019s on its own track now"),
                              QStringLiteral("waveform"), false, std::nullopt);
}

// Every detached clip goes, wherever it was moved since; music stays.
void VideoEditing::restoreVideoAudio() {
    if (!m_video || !m_video->edit().videoAudioMuted)
        return;
    editState(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Restore Original Audio")),
              [](EditState state) -> std::optional<EditState> {
                  state.audio.removeIf([](const AudioClip& clip) { return clip.detached; });
                  // Clearing the flag lets the sound be detached again. videoSoundOff is left
                  // alone, so a video muted before detaching comes back muted.
                  state.videoAudioMuted = false;
                  return state;
              });
}
