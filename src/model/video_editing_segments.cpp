// The operations on the segments of the open video's edit: split, delete, duplicate, move, trim
// and the segment clipboard. Each goes through the one edit core as one named step.
#include "model/video_editing.h"

#include "core/haptics.h"
#include "core/motion.h"
#include "core/time_text.h"
#include "model/edit_store.h"
#include "model/edit_timeline.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "platform/beep.h"

#include <QKeySequence>

#include <algorithm>

namespace {

// The shortest piece a split leaves, and the shortest trimmed segment.
constexpr double shortestSplit = 0.1;

// QT_TRANSLATE_NOOP only marks its text for translation and returns it unchanged, so a step is
// recorded under the untranslated name.
QString stepName(const char* name) {
    return QString::fromUtf8(name);
}

// Gives -1 for an unknown id. Callers must test for it before they use the index, also inside a
// transform, where the list can differ from the one looked at before.
int indexOf(const QList<Segment>& segments, const QUuid& id) {
    const auto found = std::find_if(segments.cbegin(), segments.cend(),
                                    [&id](const Segment& segment) { return segment.id == id; });
    return found == segments.cend() ? -1 : int(found - segments.cbegin());
}

} // namespace

// A selected audio piece has the first claim: the video is split only if splitSelectedAudio()
// returns false.
void VideoEditing::cut() {
    if (canCut() && !splitSelectedAudio())
        splitAtPlayhead();
}

void VideoEditing::splitAtPlayhead() {
    if (!m_video)
        return;
    const double time = m_video->playhead();
    const std::optional<SegmentOffset> at = timeline::segmentAt(m_video->edit().segments, time);
    if (!at)
        return;
    const double length = m_video->edit().segments.at(at->index).length();
    // Both pieces must be longer than the minimum. In a segment of 2 s, offsets 0.05 and 1.95 are
    // refused and 1 passes. The negated form also refuses NaN, for which each comparison is false.
    if (!(at->offset > shortestSplit && at->offset < length - shortestSplit)) {
        Beep::play();
        return;
    }
    // A split can be asked for while the editor is closed. It opens only after the length check,
    // so a split refused above leaves the view as it was.
    if (!m_isEditingVideo)
        withMotion(Motion::snappy(), [this] { setEditingVideo(true); });
    editSequence(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Split")), std::nullopt,
                 [time](const QList<Segment>& segments) -> std::optional<QList<Segment>> {
                     // Looked up again because editState() may pass the recorded sequence instead
                     // of the list the video plays, so the index found above need not fit here.
                     const std::optional<SegmentOffset> under = timeline::segmentAt(segments, time);
                     if (!under)
                         return std::nullopt;
                     QList<Segment> split = segments;
                     Segment& first = split[under->index];
                     const double point = first.source.start + under->offset;
                     // The order matters: the second piece needs the old end, so it is made before
                     // the first is shortened, and the insert comes last because it can invalidate
                     // the reference. A source of 4 to 10 split at offset 2 becomes 4 to 6 and 6
                     // to 10. The first piece keeps its id.
                     const Segment second = first.copy(TimeRange{point, first.source.end});
                     first.source.end = point;
                     split.insert(under->index + 1, second);
                     return split;
                 });
    Haptics::tap();
}

void VideoEditing::deleteSegment(const std::optional<QUuid>& id) {
    const std::optional<QUuid> target = m_video ? segmentOrSelected(id) : std::nullopt;
    // An edit keeps at least one segment. Without a video there is no target either, so the first
    // test also protects the access to m_video.
    if (!target || m_video->edit().segments.size() < 2) {
        Beep::play();
        return;
    }
    editSequence(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Delete")), std::nullopt,
                 [&target](QList<Segment> segments) -> std::optional<QList<Segment>> {
                     // An id that is not in the list removes nothing. editState() beeps and
                     // records no step when the result equals the state before.
                     segments.removeIf(
                         [&target](const Segment& segment) { return segment.id == *target; });
                     return segments;
                 });
}

void VideoEditing::duplicateSegment(const std::optional<QUuid>& id) {
    const std::optional<QUuid> target = m_video ? segmentOrSelected(id) : std::nullopt;
    if (!target)
        return;
    const QList<Segment> segments = m_video->edit().segments;
    const int index = indexOf(segments, *target);
    if (index < 0)
        return;
    // Made before the edit, not inside the transform, because its id has to be known for the
    // selection that editSequence() makes afterwards.
    const Segment duplicate = segments.at(index).copy();
    editSequence(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Duplicate")), duplicate.id,
                 [&](QList<Segment> list) -> std::optional<QList<Segment>> {
                     const int at = indexOf(list, *target);
                     if (at < 0)
                         return std::nullopt;
                     list.insert(at + 1, duplicate);
                     return list;
                 });
}

// The index counts places among the other segments when moving, so the end is one less.
void VideoEditing::moveSegment(const QUuid& id, int index, bool copy) {
    if (!m_video)
        return;
    const QList<Segment> segments = m_video->edit().segments;
    const int position = indexOf(segments, id);
    if (position < 0)
        return;
    const Segment moved = copy ? segments.at(position).copy() : segments.at(position);
    const QString name = copy ? stepName(QT_TRANSLATE_NOOP("GalleryModel", "Copy Segment"))
                              : stepName(QT_TRANSLATE_NOOP("GalleryModel", "Move Segment"));
    editSequence(name, moved.id, [&](QList<Segment> list) -> std::optional<QList<Segment>> {
        // Removed before the insert, so the index counts the remaining places. Moving A in A B C
        // to index 2 leaves B C and then gives B C A, while a copy to index 2 gives A B A C.
        if (!copy) {
            const int at = indexOf(list, id);
            if (at < 0)
                return std::nullopt;
            list.removeAt(at);
        }
        // An index outside the list means its nearest end: -1 becomes 0, and 9 in a list of three
        // becomes 3.
        list.insert(std::clamp(index, 0, int(list.size())), moved);
        return list;
    });
}

void VideoEditing::placeSegment(const std::optional<QUuid>& id, bool atStart, bool copy) {
    const std::optional<QUuid> target = m_video ? segmentOrSelected(id) : std::nullopt;
    if (!target)
        return;
    const int count = int(m_video->edit().segments.size());
    // With three segments the end is index 2 for a move and 3 for a copy. A segment that is
    // already there goes through the same path and is still selected.
    moveSegment(*target, atStart ? 0 : (copy ? count : count - 1), copy);
}

// The range is cut to what the source offers before it is judged. The result tells whether that
// range was accepted; an unknown id or a video that can't be edited now also gives false.
bool VideoEditing::trimSegment(const QUuid& id, const TimeRange& range) {
    if (!canEditSequence())
        return false;
    const QList<Segment> segments = m_video->edit().segments;
    const int index = indexOf(segments, id);
    if (index < 0)
        return false;
    const Segment& segment = segments.at(index);
    // Written so that a range of NaN ends at 0 and refuses.
    const double lower = range.start > 0 ? range.start : 0;
    // A segment from another file carries its own limit, set by portable(). The others are bounded
    // by the open video's length.
    const double bound = segment.limit.value_or(m_video->sourceDuration());
    const double upper = std::min(range.end, bound);
    // With a bound of 3, a range of -1 to 4 becomes 0 to 3 and passes, while 2.95 to 5 leaves only
    // 0.05 and is refused. A NaN end passes through std::min and fails here as well.
    if (!(upper - lower >= shortestSplit))
        return false;
    editSequence(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Trim")), id,
                 [&](QList<Segment> list) -> std::optional<QList<Segment>> {
                     const int at = indexOf(list, id);
                     if (at < 0)
                         return std::nullopt;
                     list[at].source = TimeRange{lower, upper};
                     return list;
                 });
    return true;
}

void VideoEditing::copySegment() {
    const std::optional<Segment> selected = selectedSegment();
    if (!selected)
        return;
    // Stored with its file's URL, so that it still names its source after another video is opened.
    m_copiedSegment = portable(*selected);
    const QString pasteKey =
        QKeySequence(Qt::ControlModifier | Qt::Key_V).toString(QKeySequence::NativeText);
    m_model.view().notify(tr("Copied %1 \u00b7 %2 puts it at the playhead")
                              .arg(formatTime(selected->length()), pasteKey),
                          QStringLiteral("doc.on.doc"), false, std::nullopt);
}

// Copied also when the delete is refused: the only segment stays, and can be pasted.
void VideoEditing::cutSegment() {
    const std::optional<Segment> selected = selectedSegment();
    if (!selected)
        return;
    m_copiedSegment = portable(*selected);
    deleteSegment(selected->id);
}

void VideoEditing::pasteSegment() {
    if (!canPasteSegment())
        return;
    // The clipboard's segment stays untouched, so it can be pasted repeatedly. canPasteSegment()
    // is relied on for both m_copiedSegment and m_video, which are used unchecked from here on.
    Segment pasted = m_copiedSegment->copy();
    // Undoes portable() when the segment returns to its own video: segments of the open file carry
    // no URL, and their limit is the video's length.
    if (pasted.url == m_video->url()) {
        pasted.url.reset();
        pasted.limit.reset();
        pasted.stamp.reset();
    }
    const double time = m_video->playhead();
    editSequence(stepName(QT_TRANSLATE_NOOP("GalleryModel", "Paste")), pasted.id,
                 [&](const QList<Segment>& list) { return timeline::placing(list, pasted, time); });
}

// A segment that already has a URL comes from another file and keeps the limit and stamp it
// brought. Only one of the open video is completed here, on a copy, so the edit itself does not
// change.
Segment VideoEditing::portable(const Segment& segment) const {
    if (segment.url || !m_video)
        return segment;
    Segment named = segment;
    named.url = m_video->url();
    named.limit = m_video->sourceDuration();
    named.stamp = m_store->stamp(*named.url);
    return named;
}

// A given id wins without a check that it exists, so callers must still handle one that is not in
// the list.
std::optional<QUuid> VideoEditing::segmentOrSelected(const std::optional<QUuid>& id) const {
    if (id)
        return id;
    return m_video ? m_video->selectedSegment() : std::nullopt;
}
