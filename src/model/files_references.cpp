// The model's references to files by location, rewritten when a file is renamed or moved.
#include "model/files.h"

#include "model/gallery_model.h"
#include "model/video_editing.h"

#include "model/changes.h"
#include "model/projects.h"

namespace {

// The entries that name a video by its location: its edits, its clips and its written edits.
// Each is made anew, changed or not; other entries stay as they are.
QList<Change> remapped(QList<Change> stack, const QString& from, const QString& to) {
    for (Change& entry : stack) {
        if (auto* sequence = std::get_if<Change::Sequence>(&entry.kind)) {
            sequence->before = sequence->before.withFileMoved(from, to);
            sequence->after = sequence->after.withFileMoved(from, to);
        } else if (auto* render = std::get_if<Change::Render>(&entry.kind)) {
            render->state = render->state.withFileMoved(from, to);
        } else if (!std::holds_alternative<Change::Clips>(entry.kind)) {
            continue;
        }
        if (entry.source == from)
            entry.source = to;
        entry.id = QUuid::createUuid();
    }
    return stack;
}

} // namespace

void Files::remapReferences(const QString& from, const QString& to) {
    model().editing().remapSequences(from, to);
    model().changes().setUndoStack(remapped(model().changes().undoStack(), from, to));
    model().changes().setRedoStack(remapped(model().changes().redoStack(), from, to));

    model().projects().remapFile(from, to);
    emit model().itemMoved(from, to);
}
