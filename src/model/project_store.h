#pragma once

#include "model/edit_project.h"
#include "model/stored_order.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Settings;

// The "projects" value of the user defaults: a JSON array of projects, each with its main video,
// its media and perhaps its name, locations as file URLs.
//
// What can't be shown now is kept, not lost: a project whose video is missing (a disk that isn't
// mounted), a media entry whose file is missing, and an entry that is not a local file or can't
// be read are hidden and written back with every save, each where it stood, so they return once
// their files do. A second project of the same video is hidden too. A stored value that isn't a
// JSON array at all is set aside under unreadableKey, as it was stored, before the first save
// replaces it. Main thread only.
class ProjectStore {
public:
    static inline const QString key = QStringLiteral("projects");
    static inline const QString unreadableKey = QStringLiteral("projects.unreadable");

    // The projects that can be shown, in stored order, with the media that exist now.
    QList<EditProject> read(const Settings& settings);
    // Stores the shown projects with the hidden entries in their places. The hidden media of a
    // video that no longer has a shown project are forgotten.
    void write(Settings& settings, const QList<EditProject>& shown);

    // Names of hidden projects: a new project's number counts them too.
    QStringList hiddenNames() const;
    // The hidden project of the video is shown from now on: its index among the shown projects
    // (as last written) and the project with the media that exist now.
    std::optional<std::pair<qsizetype, EditProject>> reveal(const QString& video);
    // A shown project's video or media file got a new location; its hidden media follow it.
    void fileMoved(const QString& from, const QString& to);

private:
    // The project of a stored entry with the media that exist now; the others are kept hidden.
    EditProject show(const QJsonValue& entry, EditProject project);
    // A shown project as it is stored, its hidden media in their places; the first project of a
    // video takes them.
    QJsonValue stored(const EditProject& project, QHash<QString, StoredOrder>& media) const;

    StoredOrder m_projects;
    // The media of each shown project, by its video.
    QHash<QString, StoredOrder> m_media;
    // The stored value could not be read; it is set aside at the first save.
    bool m_unreadable = false;
};
