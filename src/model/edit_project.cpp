/*
 * Turns a project into the JSON kept for it and back, and picks the pictures and the music out of
 * its media. Reading passes the video and each media entry through pathOf, so a project read from
 * storage holds cleaned absolute paths; writing turns them into URLs again through urlText. Both
 * shelves are filtered from the one media list at each call, so there is no second list to keep in
 * step.
 */
#include "model/edit_project.h"

#include "core/gallery_scanner.h"
#include "platform/paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

QString urlText(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

QString EditProject::title() const {
    return name ? *name : paths::splitExtension(paths::lastComponent(video)).first;
}

QStringList EditProject::visuals() const {
    QStringList found;
    for (const QString& path : media) {
        if (GalleryScanner::isMedia(path))
            found.append(path);
    }
    return found;
}

QStringList EditProject::music() const {
    QStringList found;
    for (const QString& path : media) {
        if (GalleryScanner::isAudio(path))
            found.append(path);
    }
    return found;
}

std::optional<QString> EditProject::pathOf(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const std::optional<QString> path = paths::fromFileUrl(url);
    if (!path || !path->startsWith(QLatin1Char('/')))
        return std::nullopt;
    // A path that still climbs above the root once cleaned is malformed: it would be read as
    // another one.
    const QString clean = paths::standardized(*path);
    if (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
        return std::nullopt;
    return clean;
}

std::optional<EditProject> EditProject::fromJson(const QJsonValue& value) {
    // A value that is not an object gives an empty one here, so the lookups are harmless and
    // isObject can wait for the shared check.
    const QJsonObject object = value.toObject();
    const std::optional<QString> video = pathOf(object.value(QLatin1String("video")));
    const QJsonValue media = object.value(QLatin1String("media"));
    if (!value.isObject() || !video || !media.isArray())
        return std::nullopt;
    EditProject project{*video, {}, std::nullopt};
    for (const QJsonValue& entry : media.toArray()) {
        if (const std::optional<QString> path = pathOf(entry))
            project.media.append(*path);
    }
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isString())
        project.name = name.toString();
    else if (!name.isUndefined() && !name.isNull())
        return std::nullopt;
    return project;
}

QJsonValue EditProject::toJson() const {
    QJsonArray mediaURLs;
    for (const QString& path : media)
        mediaURLs.append(urlText(path));
    QJsonObject object{{QStringLiteral("video"), urlText(video)},
                       {QStringLiteral("media"), mediaURLs}};
    // Tests for a name, not for text: an empty name is written too, so that it doesn't come back
    // as none.
    if (name)
        object.insert(QStringLiteral("name"), *name);
    return object;
}
