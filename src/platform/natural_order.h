#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>
#include <vector>

// The file manager's name order: case-insensitive, digit runs compared by numeric value, in the
// collation of the user's locale (English when the locale is C).
//
// Sorting thousands of names through the collator costs many times the directory listing, so
// names of printable ASCII get a byte key whose plain byte order equals the collator's order; it is
// derived from the collator itself and used only when the locale treats ASCII letters one by one.
namespace NaturalOrder {

int compare(const QString& a, const QString& b);
// Stable: names that compare equal keep their order.
void sort(QStringList& names);
// The same order for file names as the file system gives them, in the locale's encoding: the
// positions of `names`, sorted and stable. Printable ASCII names are never decoded.
std::vector<qsizetype> order(std::span<const std::string_view> names);

} // namespace NaturalOrder
