#include "ui/sidebar/sidebar_locations.h"

#include "platform/paths.h"
#include "platform/user_folders.h"

#include <QDir>

QStringList sidebarLocations() {
    QStringList locations{paths::standardized(QDir::homePath())};
    for (const UserFolders::Folder& folder : UserFolders::shared().folders()) {
        // A desktop without the folder names the home folder instead; it is listed once.
        if (folder.exists && !locations.contains(folder.path))
            locations.append(folder.path);
    }
    return locations;
}
