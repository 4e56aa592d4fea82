#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// A project: a main video with the media gathered for it. Identified by its video.
struct EditProject {
    QString video;
    QStringList media;
    std::optional<QString> name;

    bool operator==(const EditProject&) const = default;

    // One project as kept under "projects": an object with "video" (a URL text), "media" (a list
    // of URL texts) and, when the project has a name, "name". Other keys are ignored; none when a
    // required key is missing or a value is of another kind or not a valid URL.
    static std::optional<EditProject> fromJson(const QJsonValue& value);
    // The same object as fromJson reads, locations written as file URLs.
    QJsonValue toJson() const;
};

// The two halves of a project page.
enum class ProjectShelf { visuals, music };

// The project page shown in place of the viewer.
struct ProjectPage {
    QString project;
    ProjectShelf shelf = ProjectShelf::visuals;

    bool operator==(const ProjectPage&) const = default;
};
