// The model's references to files by location, rewritten when a file is renamed or moved.
#include "model/files.h"

#include "model/gallery_model.h"
#include "model/video_editing.h"

#include "model/changes.h"
#include "model/projects.h"

namespace {

// Every video edit entry is made anew, changed or not; other entries stay as they are.
QList<Change> remapped(QList<Change> stack, const QString& from, const QString& to) {
    for (Change& entry : stack) {
        auto* sequence = std::get_if<Change::Sequence>(&entry.kind);
        if (!sequence)
            continue;
        sequence->before = sequence->before.withFileMoved(from, to);
        sequence->after = sequence->after.withFileMoved(from, to);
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
}
