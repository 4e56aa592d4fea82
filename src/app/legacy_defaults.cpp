/*
 * Imports the former application's settings file key by key into the present settings, guarded by
 * a marker kept in those same settings.
 */
#include "app/legacy_defaults.h"

#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace LegacyDefaults {

QString formerFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Quillmark/Velto.conf"));
}

void migrate(Settings& settings, const QString& formerPath) {
    if (settings.boolean(markerKey).value_or(false))
        return;
    // Set before the file check, so a former file that turns up later is not imported.
    settings.setValue(markerKey, true);
    if (!QFileInfo(formerPath).isFile())
        return;
    const QSettings former(formerPath, QSettings::IniFormat);
    for (const QString& key : former.allKeys()) {
        // The marker is already present by now, so a former value under that key cannot replace
        // it.
        if (!settings.contains(key))
            settings.setValue(key, former.value(key));
    }
}

} // namespace LegacyDefaults
