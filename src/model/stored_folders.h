#pragma once

#include <QString>
#include <QStringList>

// The stored folders under the user-defaults key that still exist, in stored order. The stored
// list is left as it is: it keeps its missing entries until it is next saved. Anything but a
// list of texts gives none.
QStringList storedExistingFolders(const QString& key);
