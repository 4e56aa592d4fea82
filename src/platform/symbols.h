#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The symbols the interface is described in ("heart.fill"), drawn by the application itself: one
// symbolic drawing per name in resources/symbols, painted in one colour. They look and mean the
// same under every desktop's icon theme; the theme is left to folder and file-type icons.
namespace Symbols {

// Every symbol name that has a drawing, sorted.
QStringList names();
bool has(const QString& symbol);
// The symbol in the palette's text colour at any size and pixel ratio; a null icon for a name
// without a drawing.
QIcon icon(const QString& symbol);
// The symbol's shape in one colour, side points square at the pixel ratio; a null pixmap for a
// name without a drawing.
QPixmap tinted(const QString& symbol, int side, qreal ratio, const QColor& colour);
// The same, pixels square, at a pixel ratio of 1.
QPixmap painted(const QString& symbol, int pixels, const QColor& colour);

} // namespace Symbols
