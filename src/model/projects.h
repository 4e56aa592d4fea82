#pragma once

#include "model/edit_project.h"
#include "model/model_part.h"
#include "model/project_store.h"
#include "platform/published.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <optional>

// The video projects and the project page shown in place of a folder. The list is read from the
// user defaults once, when the model is made, and stored after every change. Projects are records
// only: no operation here touches a file or enters the undo history.
//
// Files given from outside count only as absolute local paths; they are standardized before they
// are matched or stored.
class Projects final : public ModelPart {
    Q_DECLARE_TR_FUNCTIONS(Projects)

public:
    explicit Projects(GalleryModel& model);

    const QList<EditProject>& projects() const { return m_projects; }
    void setProjects(QList<EditProject> projects) {
        publish(this, m_projects, std::move(projects));
    }
    void saveProjects();
    // The project page shown in place of the folder.
    const std::optional<ProjectPage>& projectPage() const { return m_projectPage; }
    void setProjectPage(std::optional<ProjectPage> page) {
        publish(this, m_projectPage, std::move(page));
    }
    bool isShowingProject() const { return m_projectPage.has_value(); }
    // With false, leaves the project page the way an open does.
    void showProject(bool show = true);

    // "Project 1", "Project 2", …: one more than the largest number among the projects' names.
    static QString nextProjectName(const QList<EditProject>& projects);

    // --- The open video's project.

    // The project whose video is the open video; none without one.
    std::optional<EditProject> currentProject() const;
    QStringList projectMedia() const;
    QStringList projectAudio() const;
    // The title of the video's project, else the video's name without its extension.
    QString currentProjectTitle(const QString& video) const;

    // --- Operations.

    // The index of the video's project: made (and named) when it has none, or back where it
    // stood when it was hidden since the start.
    int startProject(const QString& video);
    // What adding files did: how many joined, and how many were there already (the project's
    // own video among them); the rest could not join. Without a project, how many videos got a
    // project of their own and how many had one.
    struct Addition {
        int added = 0;
        int present = 0;
    };
    // Adds the photos, videos and music among the files to the project, else to the open video's
    // project; files already there, the project's own video and a file given twice are added
    // once at most. With neither, each video given gets a project of its own.
    Addition addToProject(const QStringList& files, const std::optional<QString>& project = {});
    // Puts the files at the position of the project's media: new ones are inserted, ones already
    // there move.
    void placeInProject(const QStringList& files, const QString& project, int position);
    // The first video among the files becomes a project with the other files.
    void newProject(const QStringList& files);
    void requestProjectRename(const QString& project);
    // None: the rename was cancelled. A name of blanks only keeps the old one.
    void finishProjectRename(const QString& project, const std::optional<QString>& name);
    // From the given project, else the shown page's, else the open video's.
    void removeFromProject(const QString& file, const std::optional<QString>& project = {});
    // The project goes, with the edit of its video and that edit's history.
    void closeProject(const QString& project);
    // The panel that imports files into the project, the page's or the open video's.
    void importMedia(const std::optional<QString>& project = {},
                     std::optional<ProjectShelf> shelf = {});

    // A file got a new location: projects, their media and the page follow it.
    void remapFile(const QString& from, const QString& to);

private:
    // The project to act on when none is given: the shown page's, else the open video's.
    std::optional<QString> implicitTarget(bool withPage) const;
    // The photos, videos and music among the files, standardized, in order, each once.
    static QStringList joinable(const QStringList& files);
    // Each video among the files gets a project of its own.
    Addition startProjects(const QStringList& files);
    static QString importMessage(const Addition& result, bool hasTarget,
                                 std::optional<ProjectShelf> shelf);
    int indexOf(const QString& video) const;
    QString newName() const;

    ProjectStore m_store;
    QList<EditProject> m_projects;
    std::optional<ProjectPage> m_projectPage;
};
