#pragma once

#include <QRectF>
#include <QString>

#include <optional>

class QFont;
class QPainter;

// The length written in the bottom-left corner of a segment block.
namespace BlockLabel {

// Blocks this wide or narrower go without it.
inline constexpr double narrowest = 46;

// The text for a segment of length seconds on a block of blockWidth; none when it does not fit.
std::optional<QString> text(double length, double blockWidth);
// Paints it over the block, when it fits.
void paint(QPainter& painter, const QRectF& block, const QFont& base, double length);

} // namespace BlockLabel
