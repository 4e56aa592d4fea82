#pragma once

#include <QList>
#include <QString>

class Settings;

// The video playback preferences with their registered defaults, and the fixed skip lengths and
// speeds the interface offers.
namespace Preference {

inline const QString arrowSeek = QStringLiteral("arrowSeekSeconds");
inline const QString doubleClickSeek = QStringLiteral("doubleClickSeekSeconds");
inline const QString preciseClips = QStringLiteral("preciseClips");

inline const QList<int> seekChoices{5, 10, 15, 20, 30, 60};
inline const QList<float> speeds{0.25f, 0.5f, 1.0f, 1.5f, 2.0f};

void registerDefaults(Settings& settings);
// The whole seconds a skip by the setting under key moves: its value, at least 1.
qint64 seekSeconds(const QString& key);
// "1×", "0.25×", "1,5×": the speed in the current locale with at most two fraction digits.
QString speedLabel(float speed);

} // namespace Preference
