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
        // A desktop without the folder names the home folder instead; it is listed once.
        const QString location = found.isEmpty() || found.first().isEmpty()
                                     ? QString()
                                     : paths::standardized(found.first());
        if (!location.isEmpty() && !locations.contains(location))
            locations.append(location);
    }
    return locations;
}

} // namespace

const QStringList& sidebarLocations() {
    static const QStringList locations = readLocations();
    return locations;
}
