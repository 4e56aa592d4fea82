#include "ui/editor/mute_column.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <algorithm>

namespace {

// The fade handles keep this far in from the block's ends.
constexpr double handleInset = 5;
// The volume line runs from 4 below the row's top at full volume to 4 above its bottom.
constexpr double volumeTop = 4;
constexpr double volumeTravel = track::rowHeight - 2 * volumeTop;

} // namespace

int TrackEditor::timelineHeight() const {
    return int(track::height(m_laneRows.count));
}

// Clips, sound flags or the selected clip changed: the lane is painted again, and when the rows
// change so does the editor's height.
void TrackEditor::refreshLane() {
    const LaneLook now{m_video.edit(), m_video.selectedAudio()};
    if (m_laneShown && m_laneShown->edit.audio == now.edit.audio &&
        m_laneShown->edit.videoAudioMuted == now.edit.videoAudioMuted &&
        m_laneShown->edit.videoSoundOff == now.edit.videoSoundOff &&
        m_laneShown->edit.audioTrackOff == now.edit.audioTrackOff &&
        m_laneShown->selected == now.selected)
        return;
    const bool clipsChanged = !m_laneShown || m_laneShown->edit.audio != now.edit.audio;
    m_laneShown = now;
    m_muteColumn->follow(now.edit);
    if (clipsChanged) {
        // A landed move or envelope ends what its drag proposed.
        m_laneDrag = {};
        const int before = m_laneRows.count;
        m_laneRows = lane::rows(now.edit.audio);
        if (m_laneRows.count != before) {
            updateGeometry();
            placeOverview();
        }
    }
    update();
}

void TrackEditor::setLaneDrag(const LaneDrag& drag) {
    if (drag == m_laneDrag)
        return;
    m_laneDrag = drag;
    const int before = m_laneRows.count;
    m_laneRows = lane::rows(m_video.edit().audio, drag.move);
    // The lane grows and shrinks while a clip is dragged over others.
    if (m_laneRows.count != before) {
        updateGeometry();
        placeOverview();
    }
    update();
}

QRectF TrackEditor::laneRect() const {
    return QRectF(track::edgeRoom - m_view.scroll, track::laneTop,
                  m_geometry.contentWidth(m_view.zoom), lane::height(m_laneRows.count));
}

QList<TrackEditor::LaneBlock> TrackEditor::laneBlocks() const {
    const track::Layout& shown = layout();
    const QList<Segment>& segments = m_video.segments();
    const double left = track::edgeRoom - m_view.scroll;
    QList<LaneBlock> blocks;
    for (const AudioClip& clip : m_video.edit().audio) {
        const double start =
            m_laneDrag.move && m_laneDrag.move->id == clip.id ? m_laneDrag.move->start : clip.start;
        const lane::Span span = lane::span(clip, start, shown, segments);
        const int row = m_laneRows.row.value(clip.id, 0);
        const QRectF rect(left + span.x, track::laneTop + row * (track::rowHeight + track::rowGap),
                          span.width, track::rowHeight);
        blocks.append({clip, span, rect});
    }
    return blocks;
}

AudioClip TrackEditor::envelopeShown(const AudioClip& clip) const {
    if (m_laneDrag.envelope && m_laneDrag.envelope->id == clip.id)
        return *m_laneDrag.envelope;
    return clip;
}

std::pair<QPointF, QPointF> TrackEditor::laneHandles(const LaneBlock& block) const {
    const AudioClip shown = envelopeShown(block.clip);
    const double width = block.rect.width();
    const double fadeIn = std::min(shown.fadeIn * block.span.scale, width / 2);
    const double fadeOut = std::min(shown.fadeOut * block.span.scale, width / 2);
    const double y = block.rect.top() + volumeTravel * (1 - shown.volume) + volumeTop;
    return {QPointF(block.rect.left() + std::max(fadeIn, handleInset), y),
            QPointF(block.rect.left() + std::min(width - fadeOut, width - handleInset), y)};
}
