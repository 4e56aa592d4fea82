// Clips of the open video: the list and its selection, and the commands that save a segment or
// a range as a clip file, each one change of the queue.
#include "model/video_editing.h"

#include "core/motion.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "platform/beep.h"
#include "platform/paths.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {

// A folder as the record store keeps it, so the two compare.
QString asStored(const QString& folder) {
    return paths::standardized(paths::resolvingSymlinks(folder));
}

QSet<QString> idsOf(const QList<ClipRecord>& clips) {
    QSet<QString> ids;
    for (const ClipRecord& clip : clips)
        ids.insert(clip.id());
    return ids;
}

bool replace(QList<ClipRecord>& clips, const QHash<QString, ClipRecord>& replacements) {
    bool changed = false;
    for (ClipRecord& clip : clips) {
        const auto found = replacements.constFind(clip.id());
        if (found != replacements.cend() && *found != clip) {
            clip = *found;
            changed = true;
        }
    }
    return changed;
}

// The stack with its clip entries remapped; none when no entry named a replaced clip.
std::optional<QList<Change>> remapped(QList<Change> stack,
                                      const QHash<QString, ClipRecord>& replacements) {
    bool changed = false;
    for (Change& entry : stack) {
        if (auto* clips = std::get_if<Change::Clips>(&entry.kind)) {
            changed = replace(clips->edit.remove, replacements) || changed;
            changed = replace(clips->edit.added, replacements) || changed;
        }
    }
    return changed ? std::optional(std::move(stack)) : std::nullopt;
}

} // namespace

QList<ClipRecord> VideoEditing::clips(const QString& video) const {
    const QString name = paths::lastComponent(video);
    QList<ClipRecord> found;
    for (const ClipRecord& clip : m_clipRecords) {
        if (clip.sourceName == name)
            found.append(clip);
    }
    return found;
}

void VideoEditing::selectClip(const std::optional<ClipRecord>& clip) {
    withMotion(Motion::snappy(),
               [&] { setSelectedClipID(clip ? std::optional(clip->id()) : std::nullopt); });
}

// The user may have opened another folder or chosen another destination while the run worked:
// then the list shows other records and stays as it is.
void VideoEditing::clipsChanged(const ChangeEffects::ClipsChange& change) {
    const std::optional<QString>& folder = m_model.browsing().folder();
    const std::optional<QString> destination = m_model.likes().selectionFolder();
    if (!folder || !destination || asStored(*folder) != change.folder ||
        asStored(*destination) != change.destination)
        return;
    withMotion(Motion::snappy(), [&] {
        const QSet<QString> removed = idsOf(change.removed);
        QList<ClipRecord> records = m_clipRecords;
        records.removeIf([&](const ClipRecord& clip) { return removed.contains(clip.id()); });
        records.append(change.made);
        setClipRecords(std::move(records));
        if (!change.made.isEmpty())
            setSelectedClipID(change.made.first().id());
        else if (m_selectedClipID && idsOf(change.going).contains(*m_selectedClipID))
            setSelectedClipID(std::nullopt);
    });
}

void VideoEditing::remapClips(const QHash<QString, ClipRecord>& replacements) {
    if (replacements.isEmpty())
        return;
    Changes& changes = m_model.changes();
    if (std::optional<QList<Change>> undo = remapped(changes.undoStack(), replacements))
        changes.setUndoStack(std::move(*undo));
    if (std::optional<QList<Change>> redo = remapped(changes.redoStack(), replacements))
        changes.setRedoStack(std::move(*redo));
}

// No guard against a running save or scan: the queue runs the cut after what waits before it.
void VideoEditing::saveSegmentAsClip(const std::optional<QUuid>& id) {
    const std::optional<QString>& folder = m_model.browsing().folder();
    if (!m_video || !folder)
        return;
    const std::optional<QUuid> target = id ? id : m_video->selectedSegment();
    if (!target)
        return;
    const QList<Segment> segments = m_video->edit().segments;
    const auto segment = std::find_if(segments.cbegin(), segments.cend(),
                                      [&](const Segment& each) { return each.id == *target; });
    if (segment == segments.cend())
        return;
    // A piece of another file is no clip of this video.
    if (segment->url) {
        Beep::play();
        return;
    }
    m_model.changes().perform(
        Change{Change::Clips{ClipEdit{{}, {segment->source}, {}, ClipEdit::cutName}}, *folder,
               m_video->url(), m_model.likes().selectionFolder()});
}

void VideoEditing::saveToFolder(const TimeRange& range, const std::optional<QString>& folder) {
    const std::optional<QString>& open = m_model.browsing().folder();
    if (!m_video || !open || m_model.browsing().isScanning())
        return;
    if (!folder) {
        // The video open when the folder is chosen is the one saved from.
        const QPointer<GalleryModel> model(&m_model);
        m_model.likes().pickFolder(
            tr("The clip is saved to this folder. The video itself stays where it is."),
            tr("Save Here"), [model, range](const QString& chosen) {
                if (model)
                    model->editing().saveToFolder(range, chosen);
            });
        return;
    }
    if (m_video->selection() == range)
        withMotion(Motion::snappy(), [this] { m_video->setSelection(std::nullopt); });
    m_model.changes().perform(
        Change{Change::Clips{ClipEdit{{}, {range}, {}, ClipEdit::saveToFolderName}}, *open,
               m_video->url(), paths::standardized(*folder)});
}
