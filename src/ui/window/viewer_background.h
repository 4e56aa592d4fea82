#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

// The colour behind photos and videos, a user setting stored under its name.
enum class ViewerBackground { automatic, black, gray };

namespace ViewerBackgrounds {

inline const QString key = QStringLiteral("viewerBackground");
inline const QList<ViewerBackground> all{ViewerBackground::automatic, ViewerBackground::black,
                                         ViewerBackground::gray};

QString name(ViewerBackground background);
// "Match Appearance", "Black", "Dark Gray".
QString title(ViewerBackground background);
// The stored setting; a missing value or one that names no case is automatic.
ViewerBackground stored();
// Automatic follows the desktop's text background.
QColor color(ViewerBackground background);
// Fills the pane with the setting's colour now and whenever the setting changes.
void follow(QWidget* pane);

} // namespace ViewerBackgrounds
