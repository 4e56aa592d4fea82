/*
 * Carries a drag from press to release. A press keeps the clip it hit and its point in m_press;
 * each move looks the clip up again with recapture, and follow works out a proposal that
 * setLaneDrag hands to the editor. The release reads that proposal back, clears the drag with
 * finish and then calls the model. An empty m_press means no drag, and recapture may empty it, so
 * its result has to be checked before m_press is used again.
 */
#include "ui/editor/audio_lane_gesture.h"

#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/editor/audio_menus.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <ranges>

AudioLaneGesture::AudioLaneGesture(TrackEditor& editor) : m_editor(editor) {}

// The right and bottom edges are outside, so a point on the border to what lies below is not taken
// here.
bool AudioLaneGesture::inLane(QPointF at) const {
    const QRectF lane = m_editor.laneRect();
    return at.x() >= 0 && at.x() < m_editor.trackWindow().width() && at.y() >= lane.top() &&
           at.y() < lane.bottom();
}

// The selected clip's handles first, as they stand over the blocks; then the blocks, the last
// painted first.
std::optional<AudioLaneGesture::Hit> AudioLaneGesture::hitAt(QPointF at) const {
    if (!inLane(at))
        return std::nullopt;
    const QList<TrackEditor::LaneBlock> blocks = m_editor.laneBlocks();
    const std::optional<QUuid> selected = m_editor.video().selectedAudio();
    for (const TrackEditor::LaneBlock& block : blocks) {
        // With nothing selected no id matches, so no handle can be hit.
        if (block.clip.id != selected)
            continue;
        const auto [fadeIn, fadeOut] = m_editor.laneHandles(block);
        // Where the two circles overlap on a short clip, the fade-in handle wins.
        if (QLineF(at, fadeIn).length() <= handleReach)
            return Hit{block.clip, Grip::fadeIn, block.span.scale};
        if (QLineF(at, fadeOut).length() <= handleReach)
            return Hit{block.clip, Grip::fadeOut, block.span.scale};
    }
    for (const TrackEditor::LaneBlock& block : blocks | std::views::reverse) {
        if (block.rect.contains(at))
            return Hit{block.clip, Grip::clip, block.span.scale};
    }
    return std::nullopt;
}

// The result tells whether the press was in the lane, so a press on its empty part is taken too
// and deselects.
bool AudioLaneGesture::press(QMouseEvent& event) {
    const QPointF at = event.position();
    if (!inLane(at))
        return false;
    const std::optional<Hit> hit = hitAt(at);
    VideoEditing& editing = m_editor.model().editing();
    if (!hit) {
        editing.selectAudio(std::nullopt);
        return true;
    }
    editing.selectAudio(hit->clip.id);
    m_press = Press{*hit, at};
    return true;
}

void AudioLaneGesture::move(QMouseEvent& event) {
    if (m_press && recapture() != Stored::gone)
        follow(event.position());
}

// A clip changed under the drag (an undo) is what the drag goes on from; one gone ends it.
AudioLaneGesture::Stored AudioLaneGesture::recapture() {
    // Looked up by id, as the list may have been reordered or changed since the press.
    const QList<AudioClip> clips = m_editor.video().edit().audio;
    const auto stored = std::find_if(clips.begin(), clips.end(), [&](const AudioClip& clip) {
        return clip.id == m_press->hit.clip.id;
    });
    if (stored == clips.end()) {
        // This empties m_press, so callers must stop at gone.
        finish();
        return Stored::gone;
    }
    if (*stored == m_press->hit.clip)
        return Stored::same;
    m_press->hit.clip = *stored;
    // Another length or start can change the block's scale, and a handle drag divides by it.
    for (const TrackEditor::LaneBlock& block : m_editor.laneBlocks()) {
        if (block.clip.id == stored->id)
            m_press->hit.scale = block.span.scale;
    }
    return Stored::changed;
}

// The distance is measured from the press and not from the last move, so the steps add up no error
// and a drag back to the start undoes itself.
void AudioLaneGesture::follow(QPointF at) {
    const QPointF delta = at - m_press->from;
    if (m_press->hit.grip == Grip::clip)
        dragClip(*m_press, delta);
    else
        dragHandle(*m_press, delta);
}

void AudioLaneGesture::dragClip(Press& press, QPointF delta) {
    // The threshold counts until it is first passed; after that the clip also follows back to
    // within 3 points of the press.
    if (!press.moving && std::abs(delta.x()) <= moveThreshold)
        return;
    press.moving = true;
    VideoController& video = m_editor.video();
    const lane::Moved moved = lane::moved(press.hit.clip, delta.x(), video.playhead(),
                                          m_editor.layout(), video.segments());
    m_editor.setLaneDrag({lane::Move{press.hit.clip.id, moved.start}, std::nullopt});
}

// Works on a copy of the pressed clip, which stays as stored for the next step.
void AudioLaneGesture::dragHandle(const Press& press, QPointF delta) {
    const AudioClip shaped = lane::enveloped(press.hit.clip, press.hit.grip == Grip::fadeIn,
                                             delta.x(), delta.y(), press.hit.scale);
    m_editor.setLaneDrag({std::nullopt, shaped});
    m_editor.setCursor(Qt::ClosedHandCursor);
}

void AudioLaneGesture::release(QMouseEvent& event) {
    if (!m_press)
        return;
    const Stored stored = recapture();
    if (stored == Stored::gone)
        return;
    // The proposal shown was made from the old clip, so it is made again from the new one before
    // it is read.
    if (stored == Stored::changed)
        follow(event.position());
    // Both are copied out first, since finish clears the editor's drag and m_press.
    const TrackEditor::LaneDrag drag = m_editor.laneDrag();
    const AudioClip clip = m_press->hit.clip;
    finish();
    VideoEditing& editing = m_editor.model().editing();
    // A press that never passed the threshold leaves no move in the drag, so it ends here as a
    // mere selection.
    if (drag.move && std::abs(drag.move->start - clip.start) > lane::leastMove)
        editing.moveAudio(clip.id, drag.move->start);
    // Handles brought back to where they were change nothing, so nothing is recorded.
    if (drag.envelope && *drag.envelope != clip)
        editing.setAudioEnvelope(clip.id, *drag.envelope);
}

void AudioLaneGesture::cancel() {
    finish();
}

void AudioLaneGesture::finish() {
    m_press.reset();
    m_editor.setLaneDrag({});
}

bool AudioLaneGesture::contextMenu(QContextMenuEvent& event) {
    if (!inLane(event.pos()))
        return false;
    const std::optional<Hit> hit = hitAt(event.pos());
    QMenu* menu = hit ? AudioMenus::clip(m_editor.model(), hit->clip, &m_editor)
                      : AudioMenus::lane(m_editor.model(), m_editor.video().edit().videoAudioMuted,
                                         &m_editor);
    // Nothing here keeps the menu: popup returns at once, and the menu deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event.globalPos());
    return true;
}

std::optional<Qt::CursorShape> AudioLaneGesture::cursor(QPointF at) const {
    const std::optional<Hit> hit = hitAt(at);
    // Over a block's body no cursor is proposed; the open hand marks the handles alone.
    if (hit && hit->grip != Grip::clip)
        return Qt::OpenHandCursor;
    return std::nullopt;
}

std::optional<QString> AudioLaneGesture::toolTip(QPointF at) const {
    const std::optional<Hit> hit = hitAt(at);
    if (!hit)
        return std::nullopt;
    if (hit->grip != Grip::clip)
        return QCoreApplication::translate("AudioLaneGesture",
                                           "Drag sideways to fade, up or down for volume");
    return QFileInfo(hit->clip.url).fileName();
}
