#pragma once

#include <QString>

class Settings;

// The one-time copy of the former application's settings into ours, made before anything reads
// them.
namespace LegacyDefaults {

// "migratedFromVelto": set before copying, so that the copy runs at most once.
inline const QString markerKey = QStringLiteral("migratedFromVelto");

// ~/.config/Quillmark/Velto.conf (after XDG_CONFIG_HOME).
QString formerFilePath();

// Copies each former value whose key the settings do not hold yet, as it is; present values
// stay. Runs once: a marker is set first, and a missing former file only sets the marker.
void migrate(Settings& settings, const QString& formerPath = formerFilePath());

} // namespace LegacyDefaults
