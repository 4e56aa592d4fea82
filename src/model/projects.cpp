/*
 * Keeps the project list in memory, names the projects and answers which one belongs to the open
 * video. The constructor fills the list from the store; later changes edit a copy, publish it
 * through setProjects and then save the whole list. Lookups compare video paths exactly, and the
 * open video's project is searched for at each call, so no second record of it can fall out of
 * step.
 */
#include "model/projects.h"

#include "core/motion.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/settings.h"

#include <QRegularExpression>
#include <QSet>

#include <limits>

// m_store is declared before m_projects and so exists when its read fills the list.
Projects::Projects(GalleryModel& model)
    : ModelPart(model), m_projects(m_store.read(Settings::current())) {
    // Names given earlier count for the later ones.
    for (EditProject& project : m_projects) {
        // The name lives only in memory until the next save.
        if (!project.name)
            project.name = newName();
    }
}

void Projects::showProject(bool show) {
    if (show || !m_projectPage)
        return;
    withMotion(Motion::snappy(), [this] { setProjectPage(std::nullopt); });
}

void Projects::saveProjects() {
    m_store.write(Settings::current(), m_projects);
}

// Hidden projects count so that one revealed later does not meet its own number on a newer
// project: with "Project 1" shown and "Project 4" hidden, the result is "Project 5".
QString Projects::newName() const {
    QList<EditProject> named = m_projects;
    for (const QString& name : m_store.hiddenNames())
        named.append(EditProject{QString(), {}, name});
    return nextProjectName(named);
}

// A number too large for an integer counts as the largest one, which leaves no number above it:
// the smallest number no name holds is taken then.
QString Projects::nextProjectName(const QList<EditProject>& projects) {
    const QString pattern = tr("Project %1");
    // Taken from the translated pattern, so names are recognized in the current language; those
    // made in another one may not count.
    const QString prefix = QString(pattern).remove(QStringLiteral("%1"));
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    std::optional<qint64> largest;
    QSet<qint64> taken;
    for (const EditProject& project : projects) {
        if (!project.name || !project.name->startsWith(prefix) || *project.name == prefix)
            continue;
        const QString rest = project.name->mid(prefix.size());
        if (!wholeNumber.match(rest).hasMatch())
            continue;
        bool ok = false;
        qint64 number = rest.toLongLong(&ok);
        // The pattern has already matched, so only a number out of range can fail here; its sign
        // decides which limit it becomes.
        if (!ok)
            number = rest.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                       : std::numeric_limits<qint64>::max();
        largest = std::max(largest.value_or(number), number);
        taken.insert(number);
    }
    if (!largest)
        return pattern.arg(1);
    // Gaps are not filled: 2 and 7 give 8.
    if (*largest < std::numeric_limits<qint64>::max())
        return pattern.arg(*largest + 1);
    qint64 number = 1;
    // Ends after at most one step more than there are taken numbers; 1, 2 and the largest integer
    // give 3.
    while (taken.contains(number))
        ++number;
    return pattern.arg(number);
}

std::optional<EditProject> Projects::currentProject() const {
    const OpenVideo* video = model().editing().video();
    if (!video)
        return std::nullopt;
    const int at = indexOf(video->url());
    return at < 0 ? std::nullopt : std::optional<EditProject>(m_projects.at(at));
}

QStringList Projects::projectMedia() const {
    const std::optional<EditProject> project = currentProject();
    return project ? project->media : QStringList();
}

QStringList Projects::projectAudio() const {
    const std::optional<EditProject> project = currentProject();
    return project ? project->music() : QStringList();
}

// Compares the text exactly, so callers pass paths in the form the list holds. Gives -1 when
// nothing matches.
int Projects::indexOf(const QString& video) const {
    for (qsizetype i = 0; i < m_projects.size(); ++i) {
        if (m_projects.at(i).video == video)
            return int(i);
    }
    return -1;
}

void Projects::remapFile(const QString& from, const QString& to) {
    QList<EditProject> remapped = m_projects;
    bool changed = false;
    for (EditProject& project : remapped) {
        if (project.video == from) {
            project.video = to;
            changed = true;
        }
        if (const qsizetype at = project.media.indexOf(from); at >= 0) {
            project.media[at] = to;
            changed = true;
        }
    }
    // Comes before the save: write looks up hidden media by the project's new video and would lose
    // them under the old key. It runs even when no shown project changed, so the store's records
    // follow as well.
    m_store.fileMoved(from, to);
    if (changed) {
        setProjects(std::move(remapped));
        saveProjects();
    }
    // Checked apart from the list, because the page holds its own copy of the path; its shelf
    // stays as it was.
    if (m_projectPage && m_projectPage->project == from)
        setProjectPage(ProjectPage{to, m_projectPage->shelf});
}
