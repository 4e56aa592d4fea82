#pragma once

#include <QStringList>

// The Locations section's roots: the home folder, then those of the user's desktop, documents,
// downloads, pictures and videos folders that exist, where the desktop puts them, each once. They
// follow the folders as UserFolders finds them; the home folder alone until its first look.
QStringList sidebarLocations();
