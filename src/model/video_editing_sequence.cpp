// The one core every change of the open video's edit goes through, and the queries and
// selections around it.
#include "model/video_editing.h"

#include "core/motion.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/edit_store.h"
#include "model/edit_timeline.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "platform/beep.h"

// editState() dereferences the video and the folder on the strength of this test, so both
// conditions must stay in it.
bool VideoEditing::canEditSequence() const {
    return m_video && m_video->sourceDuration() > 0 && m_model.browsing().folder() &&
           !m_model.browsing().isScanning();
}

// Asks for no known duration, unlike canEditSequence(), so it can hold while a video is still
// loading. The edit itself is tested again in editState().
bool VideoEditing::canCut() const {
    return m_video && !m_video->failed() && m_model.browsing().folder() &&
           !m_model.browsing().isScanning();
}

void VideoEditing::commitEdit(const EditState& after, const QString& name) {
    // The current state is ignored and replaced as a whole. Capturing by reference is enough
    // because editState() calls the transform before it returns.
    editState(name, [&after](const EditState&) { return std::optional<EditState>(after); });
}

// Without the change queue: the edit lives in memory only, so it takes effect at once. The step
// records the edit as the video plays it, so a piece too short to play never makes a step that
// changes nothing.
bool VideoEditing::editState(
    const QString& name,
    const std::function<std::optional<EditState>(const EditState&)>& transform) {
    // Refused without a beep, unlike a transform that yields nothing or changes nothing.
    if (!canEditSequence())
        return false;
    const QString folder = *m_model.browsing().folder();
    const QString url = m_video->url();
    // The recorded sequence goes before the video's own edit, so a transform must work on the
    // state it is given and not on m_video->edit().
    const EditState before = sequence(url).value_or(m_video->edit());
    const std::optional<EditState> made = transform(before);
    const std::optional<EditState> after = made ? timeline::applicable(*made) : std::nullopt;
    if (!after || *after == before) {
        Beep::play();
        return false;
    }
    bool applied = false;
    // The result is read right after this call, so the change has to run inside withMotion() and
    // not later.
    withMotion(Motion::snappy(), [&] { applied = m_video->apply(*after, true); });
    if (!applied) {
        Beep::play();
        return false;
    }
    // Only an edit the video has accepted gets this far, so a refusal leaves the recorded sequence
    // and both stacks as they were.
    record(url, *after);
    // Steps that were undone started from a state this edit replaces, so they can't be redone on
    // top of it.
    m_model.changes().setRedoStack({});
    // The step holds the states before and after in full, so neither direction needs the transform
    // again.
    m_model.changes().setUndoStack(
        m_model.changes().undoStack() +
        QList<Change>{Change{Change::Sequence{before, *after, name}, folder, url,
                             m_model.likes().selectionFolder()}});
    return true;
}

void VideoEditing::editSequence(
    const QString& name, const std::optional<QUuid>& select,
    const std::function<std::optional<QList<Segment>>(const QList<Segment>&)>& transform) {
    editState(name, [&transform](const EditState& state) -> std::optional<EditState> {
        std::optional<QList<Segment>> segments = transform(state.segments);
        // An empty list is refused like no list at all, so no edit ends up without segments.
        if (!segments || segments->isEmpty())
            return std::nullopt;
        // Starts from the whole state, so everything in it besides the segments is carried over.
        EditState changed = state;
        changed.segments = std::move(*segments);
        return changed;
    });
    // Also after a refusal: a refused move still selects the segment it was about.
    if (select && m_video && !m_video->edit().segments.isEmpty())
        m_video->selectSegment(select);
}

std::optional<Segment> VideoEditing::selectedSegment() const {
    if (!m_video || !m_video->selectedSegment())
        return std::nullopt;
    for (const Segment& segment : m_video->edit().segments) {
        // The selected id may name a segment that is no longer in the edit. That counts as no
        // selection.
        if (segment.id == *m_video->selectedSegment())
            return segment;
    }
    return std::nullopt;
}

void VideoEditing::selectSegment(const std::optional<QUuid>& id) {
    if (m_video && m_video->selectedSegment() != id)
        m_video->selectSegment(id);
}

void VideoEditing::selectAudio(const std::optional<QUuid>& id) {
    if (m_video && m_video->selectedAudio() != id)
        m_video->selectAudio(id);
}

void VideoEditing::revertEdits() {
    // A video that already plays whole has nothing to revert, so no step is made and no beep
    // sounds.
    if (!m_video || m_video->edit().isWhole(m_video->sourceDuration()))
        return;
    const double length = m_video->sourceDuration();
    editState(QStringLiteral(QT_TRANSLATE_NOOP("GalleryModel", "Revert to Original")),
              [length](const EditState&) { return std::optional(EditState::whole(length)); });
}

// Bypasses editState(), so unlike revertEdits() this makes no step that could be undone. The
// recorded and the stored edit are removed for any URL, but only the open video also has to play
// whole again.
void VideoEditing::forgetEdit(const QString& url) {
    m_sequences.remove(url);
    m_store->remove(url);
    if (m_video && m_video->url() == url) {
        const EditState whole = EditState::whole(m_video->sourceDuration());
        withMotion(Motion::snappy(), [&] { m_video->apply(whole, true); });
    }
    // The earlier sequence steps of this file would otherwise remain and could bring the forgotten
    // edit back. Other files' steps and other kinds of change don't match.
    dropEntries([&url](const Change& change) {
        return std::holds_alternative<Change::Sequence>(change.kind) && change.source == url;
    });
}
