#include "ui/sidebar/sidebar_locations.h"

#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QStringList readLocations() {
    QStringList locations{paths::standardized(QDir::homePath())};
    for (const auto place : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                             QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation,
                             QStandardPaths::MoviesLocation}) {
        const QStringList found = QStandardPaths::standardLocations(place);
        if (!found.isEmpty() && !found.first().isEmpty())
            locations.append(paths::standardized(found.first()));
    }
    return locations;
}

} // namespace

const QStringList& sidebarLocations() {
    static const QStringList locations = readLocations();
    return locations;
}
