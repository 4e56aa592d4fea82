#pragma once

#include "model/edit_project.h"
#include "model/model_part.h"
#include "platform/published.h"

#include <QCoreApplication>
#include <QList>
#include <optional>

// The video projects and the project page shown in place of a folder. The list is read from the
// user defaults once, when the model is made, and saved by whoever changes it.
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
    // With false, leaves the project page the way an open does.
    void showProject(bool show = true);

    // "Project 1", "Project 2", …: one more than the largest number among the projects' names.
    static QString nextProjectName(const QList<EditProject>& projects);

private:
    static QList<EditProject> savedProjects();

    QList<EditProject> m_projects;
    std::optional<ProjectPage> m_projectPage;
};
