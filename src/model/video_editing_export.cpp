// Writing the open video's edit as a new video file: one change of the queue, whose undo moves
// the file to the Trash while it is as written.
#include "model/video_editing.h"

#include "core/motion.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/likes.h"

namespace {

// The history title of a written video.
const QString exportName = QStringLiteral(QT_TRANSLATE_NOOP("GalleryModel", "Export Video"));

// The file as it is: one piece of the whole file, no music, its own sound on. A trim bound does
// not count.
bool isEdited(const EditState& edit, double sourceDuration) {
    if (edit.segments.size() != 1)
        return true;
    const Segment& only = edit.segments.first();
    return only.url || only.source != TimeRange{0, sourceDuration} || !edit.audio.isEmpty() ||
           edit.videoAudioMuted || edit.videoSoundOff || edit.audioTrackOff;
}

} // namespace

void VideoEditing::exportEdits() {
    if (!canEditSequence() || !isEdited(m_video->edit(), m_video->sourceDuration()))
        return;
    render(m_video->edit(), exportName);
}

// The state is copied now: edits made while the change waits in the queue are not written.
void VideoEditing::render(const EditState& state, const QString& name) {
    const std::optional<QString>& folder = m_model.browsing().folder();
    if (!m_video || !folder)
        return;
    withMotion(Motion::snappy(), [this] { m_video->setSelection(std::nullopt); });
    m_model.changes().perform(Change{Change::Render{state, name, std::nullopt, std::nullopt},
                                     *folder, m_video->url(), m_model.likes().selectionFolder()});
}
