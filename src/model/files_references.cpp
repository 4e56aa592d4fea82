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

    Projects& shelf = model().projects();
    QList<EditProject> remappedProjects = shelf.projects();
    bool changed = false;
    for (EditProject& project : remappedProjects) {
        if (project.video == from) {
            project.video = to;
            changed = true;
        }
        if (const qsizetype at = project.media.indexOf(from); at >= 0) {
            project.media[at] = to;
            changed = true;
        }
    }
    if (changed) {
        shelf.setProjects(std::move(remappedProjects));
        shelf.saveProjects();
    }
    const std::optional<ProjectPage>& page = shelf.projectPage();
    if (page && page->project == from)
        shelf.setProjectPage(ProjectPage{to, page->shelf});
}
