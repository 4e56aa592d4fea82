#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <optional>

// The colour behind photos in the viewer, stored under "viewerBackground" as its raw name.
enum class ViewerBackground { automatic, black, gray };

namespace viewerBackground {

inline const QString key = QStringLiteral("viewerBackground");

// In the order the settings picker lists them.
const QList<ViewerBackground>& allCases();
QString rawValue(ViewerBackground background);
// Only the exact raw names count: "Black" names no case.
std::optional<ViewerBackground> fromRawValue(const QString& raw);
QString title(ViewerBackground background);
// Match Appearance follows the palette's text background.
QColor color(ViewerBackground background, const QPalette& palette);
// The stored setting; automatic when absent or unknown.
ViewerBackground stored();

} // namespace viewerBackground
