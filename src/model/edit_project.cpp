#include "model/edit_project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

// The path a stored URL text names: a file URL ("file:///home/…") or a bare path.
std::optional<QString> pathOfURL(const QJsonValue& value) {
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

QString urlText(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<EditProject> EditProject::fromJson(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const std::optional<QString> video = pathOfURL(object.value(QLatin1String("video")));
    const QJsonValue media = object.value(QLatin1String("media"));
    if (!value.isObject() || !video || !media.isArray())
        return std::nullopt;
    EditProject project{*video, {}, std::nullopt};
    for (const QJsonValue& entry : media.toArray()) {
        const std::optional<QString> path = pathOfURL(entry);
        if (!path)
            return std::nullopt;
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
    if (name)
        object.insert(QStringLiteral("name"), *name);
    return object;
}
