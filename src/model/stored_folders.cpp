/*
 * Reads a list of paths from the settings, cleans each one and keeps those found on disk.
 */
#include "model/stored_folders.h"

#include "platform/paths.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <QJsonArray>

QStringList storedExistingFolders(const QString& key) {
    const QJsonValue stored = Settings::current().json(key);
    if (!stored.isArray())
        return {};
    QStringList folders;
    for (const QJsonValue& entry : stored.toArray()) {
        // One entry of another type voids the list, including the folders already gathered.
        if (!entry.isString())
            return {};
        const QString path = paths::standardized(entry.toString());
        if (!path.isEmpty() && QFileInfo::exists(path))
            folders.append(path);
    }
    return folders;
}
