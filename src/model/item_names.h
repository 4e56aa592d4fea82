#pragma once

#include <QString>

// The names the user may give a file or a new folder.
namespace ItemNames {

// A name as typed, without white space and line breaks at either end.
QString trimmed(const QString& typed);
// Usable as one name in a folder: not empty, not "." or "..", no "/", ":" or NUL, and at most 255
// bytes in UTF-8. A colon is refused too, so names travel unchanged to file systems that
// reserve it.
bool usable(const QString& name);
// What follows the name's last dot, without the dot; empty when there is none, or when the one
// dot begins the name.
QString extension(const QString& name);
// Two extensions that name the same kind of file (jpg and jpeg), letter case aside.
bool sameKind(const QString& extension, const QString& other);

} // namespace ItemNames
