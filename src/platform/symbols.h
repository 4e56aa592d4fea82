#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The symbol names the interface is described in ("heart.fill") as icons of the desktop's theme,
// through one table of freedesktop icon names. Where neither the desktop's theme nor the fallback
// theme (see icon_theme.h) has a name, an icon bundled with the application stands in, so no
// control ever shows a missing-icon square.
namespace Symbols {

// Symbol name → freedesktop icon name. A symbol no theme names (a heart struck through) is only
// drawn by the application.
const QHash<QString, QString>& table();
// The themed icon of the symbol, else the bundled drawing; a null icon when there is neither.
QIcon icon(const QString& symbol);
// The symbol's shape in one colour, side points square at the pixel ratio: marks drawn over
// pictures, where a theme's own colours would not read.
QPixmap tinted(const QString& symbol, int side, qreal ratio, const QColor& colour);

} // namespace Symbols
