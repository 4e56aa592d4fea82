// The operations on projects: making, adding, placing, renaming, removing, closing, importing.
#include "model/projects.h"

#include "core/gallery_scanner.h"
#include "core/motion.h"
#include "model/dialogs.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/paths.h"

#include <QPointer>
#include <QSet>

namespace {

// Only an absolute path passes: a relative path and a URL string are turned away before anything
// standardizes them.
bool isLocal(const QString& path) {
    return path.startsWith(QLatin1Char('/'));
}

} // namespace

// The page comes first because it can show another project than the open video's. addToProject
// passes false and so ignores the page, while removal and import pass true. Empty when neither
// gives a video.
std::optional<QString> Projects::implicitTarget(bool withPage) const {
    if (withPage && m_projectPage)
        return m_projectPage->project;
    if (const OpenVideo* video = model().editing().video())
        return video->url();
    return std::nullopt;
}

QStringList Projects::joinable(const QStringList& files) {
    QStringList kept;
    for (const QString& file : files) {
        if (!isLocal(file))
            continue;
        const QString path = paths::standardized(file);
        // The duplicate test runs on the standardized path, so two spellings that standardize
        // alike are kept once, at the place of the first.
        if ((GalleryScanner::isMedia(path) || GalleryScanner::isAudio(path)) &&
            !kept.contains(path))
            kept.append(path);
    }
    return kept;
}

QString Projects::currentProjectTitle(const QString& video) const {
    const QString path = paths::standardized(video);
    const int at = indexOf(path);
    // A project that is still hidden has no index here, so its video gets the file name:
    // "/v/Trip.mov" gives "Trip".
    if (at >= 0)
        return m_projects.at(at).title();
    return paths::splitExtension(paths::lastComponent(path)).first;
}

// On return the video has a shown project, and the index is valid until the list next changes. An
// existing project is returned untouched, with nothing published or saved.
int Projects::startProject(const QString& video) {
    const QString path = paths::standardized(video);
    if (const int at = indexOf(path); at >= 0)
        return at;
    QList<EditProject> changed = m_projects;
    qsizetype at = changed.size();
    // reveal takes the project out of the store's hidden entries, so the list must receive it here
    // and be saved below.
    if (std::optional<std::pair<qsizetype, EditProject>> hidden = m_store.reveal(path)) {
        // The index dates from the last written list and may lie past the end of this one: with
        // index 5 and three projects, the project goes in at 3.
        at = std::min(hidden->first, at);
        changed.insert(at, std::move(hidden->second));
    } else {
        changed.append(EditProject{path, {}, std::nullopt});
    }
    // A revealed project keeps the name it was stored with. The new one is not in m_projects yet,
    // so newName numbers it after the others.
    if (!changed[at].name)
        changed[at].name = newName();
    withMotion(Motion::snappy(), [&] { setProjects(std::move(changed)); });
    // saveProjects writes m_projects, so it has to follow setProjects; the other operations keep
    // the same order.
    saveProjects();
    return int(at);
}

Projects::Addition Projects::startProjects(const QStringList& files) {
    Addition result;
    for (const QString& file : files) {
        if (!isLocal(file) || !GalleryScanner::isVideo(file))
            continue;
        // Tested first because startProject returns an index in both cases and would not tell them
        // apart. A video listed twice counts once as added and once as present.
        if (indexOf(paths::standardized(file)) >= 0) {
            ++result.present;
        } else {
            startProject(file);
            ++result.added;
        }
    }
    return result;
}

Projects::Addition Projects::addToProject(const QStringList& files,
                                          const std::optional<QString>& project) {
    const std::optional<QString> target = project ? project : implicitTarget(false);
    if (!target)
        return startProjects(files);
    // A target without a project gets one here, and it stays even when none of the files can join.
    const int at = startProject(*target);
    // A reference into m_projects, good only until setProjects replaces the list below.
    const EditProject& found = m_projects.at(at);
    Addition result;
    QStringList added;
    for (const QString& path : joinable(files)) {
        // With video a.mov, media b.jpg and the files a.mov, b.jpg and c.mp3, present becomes 2
        // and added 1.
        if (path == found.video || found.media.contains(path))
            ++result.present;
        else
            added.append(path);
    }
    result.added = int(added.size());
    if (added.isEmpty())
        return result;
    QList<EditProject> changed = m_projects;
    changed[at].media += added;
    withMotion(Motion::snappy(), [&] { setProjects(std::move(changed)); });
    saveProjects();
    return result;
}

void Projects::placeInProject(const QStringList& files, const QString& project, int position) {
    const int at = startProject(project);
    const QStringList& media = m_projects.at(at).media;
    QStringList moving = joinable(files);
    // The project's main video is never listed among its own media.
    moving.removeAll(m_projects.at(at).video);
    if (moving.isEmpty())
        return;
    // The position counts places in the media as they are now, before the moving files are taken
    // out; one outside the list means its nearest end.
    const qsizetype requested = std::clamp<qsizetype>(position, 0, media.size());
    // Moving files ahead of the position leave gaps that shift it down. Moving A to position 3 in
    // A B C D: one moving file lies before it, B C D remain, and A goes in at 3 - 1 = 2, giving B
    // C A D.
    const qsizetype before =
        std::count_if(media.cbegin(), media.cbegin() + requested,
                      [&](const QString& path) { return moving.contains(path); });
    QStringList placed = media;
    placed.removeIf([&](const QString& path) { return moving.contains(path); });
    const qsizetype insertAt = std::clamp<qsizetype>(requested - before, 0, placed.size());
    // The growing offset keeps the files in the order they were given.
    for (qsizetype i = 0; i < moving.size(); ++i)
        placed.insert(insertAt + i, moving.at(i));
    // Files dropped where they already stand cause no animation and no save.
    if (placed == media)
        return;
    QList<EditProject> changed = m_projects;
    changed[at].media = placed;
    withMotion(Motion::snappy(), [&] { setProjects(std::move(changed)); });
    saveProjects();
}

void Projects::newProject(const QStringList& files) {
    const auto video = std::find_if(files.cbegin(), files.cend(), [](const QString& file) {
        return isLocal(file) && GalleryScanner::isVideo(file);
    });
    if (video == files.cend())
        return;
    const QString main = paths::standardized(*video);
    // The project must exist before the other files are added and before its title is read for the
    // notice. A video that already has a project keeps it.
    startProject(main);
    QStringList others;
    for (const QString& file : files) {
        if (paths::standardized(file) != main)
            others.append(file);
    }
    // Naming the target keeps the files from going to the open video's project.
    addToProject(others, main);
    model().view().notify(tr("New project “%1”").arg(currentProjectTitle(main)),
                          QStringLiteral("folder.badge.plus"), false, std::nullopt);
}

void Projects::requestProjectRename(const QString& project) {
    model().files().renameState().setProject(project);
}

void Projects::finishProjectRename(const QString& project, const std::optional<QString>& name) {
    // Cleared before any return, so the rename ends also when it is cancelled, the name is blank
    // or the project has gone.
    model().files().renameState().setProject(std::nullopt);
    if (!name)
        return;
    const QString trimmed = name->trimmed();
    const int at = indexOf(project);
    if (trimmed.isEmpty() || at < 0)
        return;
    QList<EditProject> changed = m_projects;
    changed[at].name = trimmed;
    setProjects(std::move(changed));
    saveProjects();
}

void Projects::removeFromProject(const QString& file, const std::optional<QString>& project) {
    const std::optional<QString> target = project ? project : implicitTarget(true);
    // Looked up with indexOf, not startProject: removing a file must not create a project.
    const int at = target ? indexOf(*target) : -1;
    if (at < 0)
        return;
    QList<EditProject> changed = m_projects;
    changed[at].media.removeAll(file);
    withMotion(Motion::snappy(), [&] { setProjects(std::move(changed)); });
    // An empty optional equals no file, so without a preview this does nothing.
    if (model().editing().previewingAudio() == file)
        model().editing().stopPreview();
    saveProjects();
}

void Projects::closeProject(const QString& project) {
    const int at = indexOf(project);
    // Copied before the list changes, because the preview check below needs the media after the
    // project has gone.
    const QStringList media = at < 0 ? QStringList() : m_projects.at(at).media;
    QList<EditProject> kept = m_projects;
    kept.removeIf([&](const EditProject& each) { return each.video == project; });
    withMotion(Motion::snappy(), [&] { setProjects(std::move(kept)); });
    // Runs even when no project was found, so the video's edit is dropped either way.
    model().editing().forgetEdit(project);
    const std::optional<QString>& previewed = model().editing().previewingAudio();
    if (previewed && media.contains(*previewed))
        model().editing().stopPreview();
    // Leaves the page only if it shows the closed project; another project's page stays.
    if (m_projectPage && m_projectPage->project == project)
        setProjectPage(std::nullopt);
    saveProjects();
}

void Projects::importMedia(const std::optional<QString>& project,
                           std::optional<ProjectShelf> shelf) {
    Dialogs* panels = model().view().dialogs();
    if (!panels)
        return;
    // Settled before the panel opens, so a project found now stays the target even if the page or
    // the open video changes meanwhile. If none is found, addToProject looks again for an open
    // video once files are chosen.
    const std::optional<QString> target = project ? project : implicitTarget(true);
    Dialogs::OpenPanel panel;
    panel.message =
        tr("Choose videos, photos or music to add to the project. The files stay where they are.");
    panel.prompt = tr("Import");
    panel.chooseFiles = true;
    panel.chooseFolders = false;
    panel.multiple = true;
    // An empty shelf differs from both values, so all three kinds are offered. The music shelf
    // leaves only audio, the visuals shelf only photos and videos.
    panel.photos = panel.videos = shelf != ProjectShelf::music;
    panel.audio = shelf != ProjectShelf::visuals;
    // Media for a video most often lie beside it.
    const OpenVideo* open = model().editing().video();
    if (const std::optional<QString> near = open ? std::optional(open->url()) : target)
        panel.startFolder = paths::parent(*near);
    // The callback may run after the model is destroyed; the pointer is then null and the choice
    // is dropped.
    QPointer<GalleryModel> gallery(&model());
    panels->open(panel, [gallery, target, shelf](const QStringList& chosen) {
        if (!gallery || chosen.isEmpty())
            return;
        // The panel's filter can be switched to any file; the music shelf keeps to sound.
        QStringList files = chosen;
        if (shelf == ProjectShelf::music)
            files.removeIf([](const QString& file) { return !GalleryScanner::isAudio(file); });
        const Addition result = gallery->projects().addToProject(files, target);
        gallery->view().notify(importMessage(result, target.has_value(), shelf),
                               QStringLiteral("square.and.arrow.down"), false, std::nullopt);
    });
}

QString Projects::importMessage(const Addition& result, bool hasTarget,
                                std::optional<ProjectShelf> shelf) {
    // The first match wins: 2 added and 1 present reads as 2 added. The missing target is tested
    // only after both counts, since videos chosen without one may have started projects of their
    // own.
    if (result.added > 0)
        return tr("Added %1 to Project").arg(result.added);
    if (result.present > 0)
        return tr("Nothing added: already in the project");
    if (!hasTarget)
        return tr("Nothing added: no project is open");
    if (shelf == ProjectShelf::music)
        return tr("Nothing added: not a sound file");
    return tr("Nothing added: not a photo, video or sound");
}
