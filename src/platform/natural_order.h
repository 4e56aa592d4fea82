#pragma once

#include <QString>
#include <QStringList>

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

} // namespace NaturalOrder
