/*
 * Splits the stored JSON array into projects to show and entries to keep hidden, and joins them
 * again when saving. Reading records the order of the projects in m_projects and the order of each
 * shown project's media in m_media. Writing merges the current list into those orders, and
 * revealing moves one hidden project over to the shown ones. Reading has to come first: until then
 * the orders know nothing of the hidden entries, and a write would store the list without them.
 */
#include "model/project_store.h"

#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonObject>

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
    m_projects = {};
    m_media.clear();
    m_unreadable = false;
    if (!settings.contains(key))
        return {};
    const QJsonValue stored = settings.json(key);
    if (!stored.isArray()) {
        // The stored value stays untouched until write, which sets it aside before replacing it.
        m_unreadable = true;
        return {};
    }
    QList<EditProject> shown;
    for (const QJsonValue& entry : stored.toArray()) {
        const std::optional<EditProject> project = EditProject::fromJson(entry);
        // show adds a key to m_media for each project it accepts, so finding the video there means
        // an earlier entry already took it.
        if (!project || !exists(project->video) || m_media.contains(project->video)) {
            m_projects.appendHidden(entry);
            continue;
        }
        m_projects.appendShown(project->video);
        shown.append(show(entry, *project));
    }
    return shown;
}

EditProject ProjectStore::show(const QJsonValue& entry, EditProject project) {
    StoredOrder& order = m_media[project.video];
    order = {};
    project.media.clear();
    // Walks the raw array, not the parsed media, so that unreadable items keep their place too.
    // With a, a missing b, and c, the project gets a and c while the order holds a, hidden b, c.
    for (const QJsonValue& item : entry.toObject().value(QLatin1String("media")).toArray()) {
        const std::optional<QString> path = EditProject::pathOf(item);
        if (path && exists(*path)) {
            project.media.append(*path);
            order.appendShown(*path);
        } else {
            order.appendHidden(item);
        }
    }
    return project;
}

void ProjectStore::write(Settings& settings, const QList<EditProject>& shown) {
    // Must precede setJson, which overwrites the value. Clearing the flag makes this happen once
    // per read.
    if (m_unreadable) {
        settings.keepAside(key, unreadableKey);
        m_unreadable = false;
    }
    // Built apart from m_media, which stored still reads for the hidden media. Videos without a
    // shown project are not carried over.
    QHash<QString, StoredOrder> media;
    QList<StoredOrder::Shown> projects;
    for (const EditProject& project : shown)
        projects.append({project.video, stored(project, media)});
    m_media = std::move(media);
    settings.setJson(key, m_projects.merged(projects));
}

QJsonValue ProjectStore::stored(const EditProject& project,
                                QHash<QString, StoredOrder>& media) const {
    QJsonObject entry = project.toJson().toObject();
    // An earlier project of this video has already taken the hidden media; merging them here again
    // would store them twice.
    if (media.contains(project.video))
        return entry;
    StoredOrder order = m_media.value(project.video);
    const QJsonArray urls = entry.value(QLatin1String("media")).toArray();
    QList<StoredOrder::Shown> files;
    // Pairs each path with its JSON form by index, so toJson must write the media one for one and
    // in the same order.
    for (qsizetype i = 0; i < project.media.size(); ++i)
        files.append({project.media.at(i), urls.at(i)});
    entry.insert(QStringLiteral("media"), order.merged(files));
    media.insert(project.video, order);
    return entry;
}

QStringList ProjectStore::hiddenNames() const {
    QStringList names;
    for (const QJsonValue& hidden : m_projects.hidden()) {
        // An entry that is not an object converts to an empty one and adds no name.
        const QJsonValue name = hidden.toObject().value(QLatin1String("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

std::optional<std::pair<qsizetype, EditProject>> ProjectStore::reveal(const QString& video) {
    const auto found =
        m_projects.reveal(video, [&](const QJsonValue& entry) { return videoOf(entry) == video; });
    if (!found)
        return std::nullopt;
    // Going through show also records the project's media order in m_media, so the next write
    // keeps its missing files.
    return std::pair(found->first, show(found->second, *EditProject::fromJson(found->second)));
}

void ProjectStore::fileMoved(const QString& from, const QString& to) {
    m_projects.rename(from, to);
    for (StoredOrder& order : m_media)
        order.rename(from, to);
    if (m_media.contains(from)) {
        // Taken out before m_media[to] is touched, since that may insert a key. Appending keeps an
        // order already held for the new location.
        const StoredOrder moved = m_media.take(from);
        m_media[to].append(moved);
    }
}
