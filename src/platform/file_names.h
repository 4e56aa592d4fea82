#pragma once

#include <QString>

// Names the application makes for its own files, which the file systems take only up to a length.
namespace paths {

// The longest file name the file systems here take, in bytes.
inline constexpr qsizetype maxNameBytes = 255;

// stem followed by tail as one file name of at most maxNameBytes in UTF-8: a stem too long for
// that is cut between two characters, so the tail (a label, a number, the extension) stays whole.
QString fittingName(const QString& stem, const QString& tail);

} // namespace paths
