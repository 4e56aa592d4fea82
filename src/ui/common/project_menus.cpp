/*
 * Fills menus for a project's files and for adding files to projects. Titles, icons and enabled
 * states are read from the model while a menu is built, so a menu is a snapshot and should be made
 * afresh for each use. The entries act on the model when triggered, with copies of the paths and a
 * reference to the model, which must outlive the menu. Edits to a given project's timeline or
 * audio track wait until its video has loaded.
 */
#include "ui/common/project_menus.h"

#include "core/gallery_scanner.h"
#include "model/browsing.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/open_video.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/reveal.h"
#include "platform/symbols.h"
#include "ui/common/after_video_loads.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

namespace {

// These are free functions without a class's own tr, so the translation context is named here and
// must match the one in the translation files.
QString tr(const char* text) {
    return QCoreApplication::translate("ProjectMenus", text);
}

// The symbol's name is also kept as a property, since the icon does not give it back; whoever
// changes the icon later must change both. The menu is the connection's context, so the action
// cannot run after the menu is gone.
QAction* entry(QMenu& menu, const QString& title, const QString& symbol,
               std::function<void()> run) {
    QAction* action = menu.addAction(Symbols::icon(symbol), title);
    action->setProperty("symbol", symbol);
    QObject::connect(action, &QAction::triggered, &menu, [run = std::move(run)] { run(); });
    return action;
}

// Leaves the project page, then runs the edit on the project's video once it is open and loaded;
// without a project, on the open video at once.
void addThenEdit(GalleryModel& model, const std::optional<QString>& project,
                 std::function<void()> action) {
    model.projects().showProject(false);
    if (!project)
        return action();
    AfterVideoLoads::run(model, *project, std::move(action));
}

// Cuts just the last suffix: "trip.day1.mp4" becomes "trip.day1".
QString baseName(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

QStringList usable(const QStringList& files) {
    QStringList kept;
    for (const QString& file : files) {
        if (GalleryScanner::isMedia(file) || GalleryScanner::isAudio(file))
            kept.append(file);
    }
    return kept;
}

// The main video counts as held although it is not looked up in the media. Files are made absolute
// before comparing, so this relies on the project's own paths being absolute. An empty list would
// count as held; the caller returns before that can happen.
bool holdsAll(const EditProject& project, const QStringList& files) {
    const QSet<QString> held(project.media.begin(), project.media.end());
    return std::all_of(files.begin(), files.end(), [&](const QString& file) {
        const QString path = QFileInfo(file).absoluteFilePath();
        return held.contains(path) || path == project.video;
    });
}

} // namespace

QMenu* ProjectMenus::item(GalleryModel& model, const QString& file,
                          const std::optional<QString>& project, bool isMain, QWidget* parent) {
    auto* menu = new QMenu(parent);
    addItemEntries(*menu, model, file, project, isMain);
    return menu;
}

void ProjectMenus::addItemEntries(QMenu& into, GalleryModel& model, const QString& file,
                                  const std::optional<QString>& project, bool isMain) {
    QMenu* const menu = &into;
    const bool music = GalleryScanner::isAudio(file);
    // An edit needs a target: either the video open now or a project whose video can be opened.
    // With neither, the adding entries are shown disabled.
    const bool canEdit = model.editing().video() != nullptr || project.has_value();
    // This helper refers to the function's locals and is called only while the menu is built. The
    // inner callback outlives the function, so it takes its own copies of the project and the
    // edit.
    const auto adding = [&](const QString& title, std::function<void(GalleryModel&)> edit) {
        QAction* action = entry(*menu, title, QStringLiteral("waveform.badge.plus"),
                                [&model, project, edit = std::move(edit)] {
                                    addThenEdit(model, project, [&model, edit] { edit(model); });
                                });
        action->setEnabled(canEdit);
        return action;
    };
    if (music) {
        // The title reflects the preview at building time, but the action toggles: if the preview
        // ends while the menu is open, choosing Stop asks for a toggle all the same.
        const bool playing = model.editing().previewingAudio() == file;
        entry(*menu, playing ? tr("Stop") : tr("Play"),
              playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"),
              [&model, file] { model.editing().togglePreview(file); });
        adding(tr("Add to Audio Track"), [file](GalleryModel& m) { m.editing().addAudio(file); });
    } else {
        entry(*menu, tr("Open"), QStringLiteral("arrow.up.forward.square"),
              [&model, file] { model.browsing().open(file, HistoryStep::newStep); });
        QAction* timeline = adding(tr("Add to Timeline"),
                                   [file](GalleryModel& m) { m.editing().insertMedia(file); });
        // Replaces the waveform symbol the helper gave, in both the icon and the property.
        timeline->setIcon(Symbols::icon(QStringLiteral("film.stack")));
        timeline->setProperty("symbol", QStringLiteral("film.stack"));
        if (GalleryScanner::isVideo(file)) {
            adding(tr("Add Its Sound to Audio Track"),
                   [file](GalleryModel& m) { m.editing().addAudio(file); });
        }
    }
    entry(*menu, tr("Rename\u2026"), QStringLiteral("pencil"), [&model, file, project] {
        // A rename asked on the project page never opens in a sidebar row.
        const bool inSidebar = project && !model.projects().isShowingProject();
        // The row is named by a prefix and the project's absolute path: project /v/a.mp4 gives
        // "project|/v/a.mp4". Without a project there is no row to name.
        const std::optional<QString> row =
            project
                ? std::optional(QStringLiteral("project|") + QFileInfo(*project).absoluteFilePath())
                : std::nullopt;
        model.files().requestRename(file, inSidebar, row);
    });
    entry(*menu, tr("Show in File Manager"), QStringLiteral("folder"),
          [file] { Reveal::showItems({file}); });
    // The main video gets no removal entry, and no separator left dangling at the end.
    if (!isMain) {
        menu->addSeparator();
        entry(*menu, tr("Remove from Project"), QStringLiteral("minus.circle"),
              [&model, file, project] { model.projects().removeFromProject(file, project); });
    }
}

void ProjectMenus::addToProject(QMenu& menu, GalleryModel& model, const QStringList& files) {
    // Unsupported files are dropped silently, so a mixed selection still adds the rest; when none
    // is left, the submenu is not created.
    const QStringList kept = usable(files);
    if (kept.isEmpty())
        return;
    QMenu* sub =
        menu.addMenu(Symbols::icon(QStringLiteral("square.stack.3d.up")), tr("Add to Project"));
    const QList<EditProject>& projects = model.projects().projects();
    // The callbacks copy the video's path and the name, because the model's list may have changed
    // by the time an entry is chosen.
    for (const EditProject& project : projects) {
        const bool complete = holdsAll(project, kept);
        const QString name = baseName(project.video);
        QAction* action = entry(
            *sub, name,
            complete ? QStringLiteral("checkmark") : QStringLiteral("square.stack.3d.up"),
            [&model, kept, video = project.video, name] {
                model.projects().addToProject(kept, video);
                model.view().notify(tr("Added to \u201c%1\u201d").arg(name),
                                    QStringLiteral("square.stack.3d.up"), false, std::nullopt);
            });
        // Disabled just when nothing is missing. With 2 of 3 files already held the entry stays
        // enabled and hands over the full three.
        action->setEnabled(!complete);
    }
    if (!projects.isEmpty())
        sub->addSeparator();
    QAction* fresh = entry(*sub, tr("New Project"), QStringLiteral("plus"),
                           [&model, kept] { model.projects().newProject(kept); });
    // A new project needs at least one video among the files; for photos and music alone the entry
    // is shown but disabled.
    fresh->setEnabled(std::any_of(kept.begin(), kept.end(), &GalleryScanner::isVideo));
}
