#include "model/project_store.h"

#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QSet>

namespace {

// The existence test follows symbolic links and accepts a folder.
bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

QString videoOf(const QJsonValue& entry) {
    const std::optional<EditProject> project = EditProject::fromJson(entry);
    return project ? project->video : QString();
}

} // namespace

QList<EditProject> ProjectStore::read(const Settings& settings) {
    m_hiddenProjects = {};
    m_hiddenMedia.clear();
    m_unreadable.reset();
    if (!settings.contains(key))
        return {};
    const QJsonValue stored = settings.json(key);
    if (!stored.isArray()) {
        m_unreadable = settings.string(key).value_or(QString());
        return {};
    }
    QList<EditProject> shown;
    for (const QJsonValue& entry : stored.toArray()) {
        std::optional<EditProject> project = EditProject::fromJson(entry);
        if (!project || !exists(project->video)) {
            m_hiddenProjects.append(entry);
            continue;
        }
        // The entries in stored order; the project reads only those it can show.
        const QJsonArray media = entry.toObject().value(QLatin1String("media")).toArray();
        QStringList kept;
        for (qsizetype i = 0; i < media.size(); ++i) {
            const std::optional<QString> path = EditProject::pathOf(media.at(i));
            if (path && exists(*path))
                kept.append(*path);
            else
                m_hiddenMedia[project->video].append(media.at(i));
        }
        project->media = kept;
        shown.append(std::move(*project));
    }
    return shown;
}

void ProjectStore::write(Settings& settings, const QList<EditProject>& shown) {
    if (m_unreadable) {
        settings.setValue(unreadableKey, *m_unreadable);
        m_unreadable.reset();
    }
    QJsonArray stored;
    QSet<QString> videos;
    for (const EditProject& project : shown) {
        QJsonObject entry = project.toJson().toObject();
        QJsonArray media = entry.value(QLatin1String("media")).toArray();
        for (const QJsonValue& hidden : m_hiddenMedia.value(project.video)) {
            if (!media.contains(hidden))
                media.append(hidden);
        }
        entry.insert(QStringLiteral("media"), media);
        stored.append(entry);
        videos.insert(project.video);
    }
    // A hidden project gives way to a shown one of the same video.
    for (const QJsonValue& hidden : m_hiddenProjects) {
        const QString video = videoOf(hidden);
        if (video.isEmpty() || !videos.contains(video))
            stored.append(hidden);
    }
    settings.setJson(key, stored);
}

QStringList ProjectStore::hiddenNames() const {
    QStringList names;
    for (const QJsonValue& hidden : m_hiddenProjects) {
        const QJsonValue name = hidden.toObject().value(QLatin1String("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

void ProjectStore::videoMoved(const QString& from, const QString& to) {
    if (!m_hiddenMedia.contains(from))
        return;
    const QJsonArray media = m_hiddenMedia.take(from);
    QJsonArray& kept = m_hiddenMedia[to];
    for (const QJsonValue& entry : media)
        kept.append(entry);
}
