#pragma once

#include <QStringList>

// The Locations section's roots: the home folder, then the user's Desktop, Documents, Downloads,
// Pictures and Movies folders as the desktop names them, skipping those it names none for.
// Taken once per process and kept, whether the folders exist or not.
const QStringList& sidebarLocations();
