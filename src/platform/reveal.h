#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Shows files and folders in the desktop's file manager, through its D-Bus interface
// (org.freedesktop.FileManager1); when no file manager answers, the folder is opened with the
// desktop's default application instead. Main thread only.
namespace Reveal {

// A window on each item's folder with the items selected.
void showItems(const QStringList& items);
// A window showing the folder's contents.
void openFolder(const QString& folder);
// The user's Trash in the file manager, else its files folder; then done once, false when the
// desktop showed neither.
void showTrash(std::function<void(bool shown)> done);

// The two ways out to the desktop. Tests put their own here, so that nothing opens on the host.
struct Desktop {
    // Calls a method of the file manager with file URIs, then done once: false when the call
    // failed (no session bus, no file manager, an error reply).
    std::function<void(const QString& method, const QStringList& uris,
                       std::function<void(bool answered)> done)>
        callFileManager;
    // Opens a location with the desktop's default application, then done once: false when none
    // took it.
    std::function<void(const QUrl& location, std::function<void(bool opened)> done)> open;
};

// The session bus, and xdg-open, whose exit tells whether an application took the location
// (QDesktopServices when there is none).
Desktop systemDesktop();
void setDesktop(Desktop desktop);

} // namespace Reveal
