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

    // The name shown: the name when there is one, even empty, else the video's file name
    // without its extension.
    QString title() const;
    // The photos and videos of the media, in order; and the music.
    QStringList visuals() const;
    QStringList music() const;

    // One project as kept under "projects": an object with "video" (a file URL), "media" (a list
    // of them) and, when the project has a name, "name". Other keys are ignored, and so are media
    // entries that are not local file URLs; none when the video is not one, a required key is
    // missing or the name is not text.
    static std::optional<EditProject> fromJson(const QJsonValue& value);
    // The same object as fromJson reads, locations written as file URLs.
    QJsonValue toJson() const;
    // The cleaned path of a stored location: a local file URL ("file:///home/…"); none for
    // anything else and for a path that climbs above the root.
    static std::optional<QString> pathOf(const QJsonValue& value);
};

// The two halves of a project page.
enum class ProjectShelf { visuals, music };

// The project page shown in place of the viewer.
struct ProjectPage {
    QString project;
    ProjectShelf shelf = ProjectShelf::visuals;

    bool operator==(const ProjectPage&) const = default;
};
