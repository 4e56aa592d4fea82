#pragma once

#include "model/edit_project.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Settings;

// The "projects" value of the user defaults: a JSON array of projects, each with its main video,
// its media and perhaps its name, locations as file URLs.
//
// What can't be shown now is kept, not lost: a project whose video is missing (a disk that isn't
// mounted), a media entry whose file is missing, and an entry that is not a local file or can't
// be read are hidden and written back with every save, so they return once their files do. A
// stored value that isn't a JSON array at all is set aside under unreadableKey before the first
// save replaces it. Main thread only.
class ProjectStore {
public:
    static inline const QString key = QStringLiteral("projects");
    static inline const QString unreadableKey = QStringLiteral("projects.unreadable");

    // The projects that can be shown, in stored order, with the media that exist now.
    QList<EditProject> read(const Settings& settings);
    // Stores the shown projects followed by the hidden entries.
    void write(Settings& settings, const QList<EditProject>& shown);

    // Names of hidden projects: a new project's number counts them too.
    QStringList hiddenNames() const;
    // A main video got a new location; its hidden media follow it.
    void videoMoved(const QString& from, const QString& to);

private:
    // Stored entries of a hidden project or media file, as they were read.
    QJsonArray m_hiddenProjects;
    QHash<QString, QJsonArray> m_hiddenMedia;
    // The stored text that could not be read, until it is set aside.
    std::optional<QString> m_unreadable;
};
