#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

// The symbol names the interface is described in ("heart.fill") as icons of the desktop's theme,
// through one table of freedesktop icon names. Where neither the desktop's theme nor the fallback
// theme (see icon_theme.h) has a name, an icon bundled with the application stands in, so no
// control ever shows a missing-icon square.
namespace Symbols {

// Symbol name → freedesktop icon name.
const QHash<QString, QString>& table();
// The themed icon of the symbol; a null icon for a symbol the table lacks.
QIcon icon(const QString& symbol);

} // namespace Symbols
