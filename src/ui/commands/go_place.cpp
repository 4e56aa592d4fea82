/*
 * Builds, on the first call, the fixed list of folders for the Go menu, pairing each location that
 * QStandardPaths reports with a Ctrl+Shift shortcut.
 */
#include "ui/commands/go_place.h"

#include "platform/paths.h"

#include <QStandardPaths>

namespace {

GoPlace place(QStandardPaths::StandardLocation location, Qt::Key key) {
    GoPlace place;
    place.keys = QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key));
    const QString path = QStandardPaths::writableLocation(location);
    // An unknown location still yields an entry, with its keys but an empty path and title, so the
    // list keeps its length and order.
    if (path.isEmpty())
        return place;
    place.path = paths::standardized(path);
    place.title = paths::lastComponent(place.path);
    return place;
}

} // namespace

const QList<GoPlace>& GoPlace::all() {
    // Ctrl+Shift throughout: Ctrl+Alt+L locks the screen on several desktops.
    static const QList<GoPlace> places{
        place(QStandardPaths::DesktopLocation, Qt::Key_D),
        place(QStandardPaths::DocumentsLocation, Qt::Key_O),
        place(QStandardPaths::DownloadLocation, Qt::Key_L),
        place(QStandardPaths::HomeLocation, Qt::Key_H),
        place(QStandardPaths::PicturesLocation, Qt::Key_P),
        place(QStandardPaths::MoviesLocation, Qt::Key_M),
    };
    return places;
}
