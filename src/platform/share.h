#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What Linux offers for sharing one file: opening it with an application of the user's choice,
// putting it on the clipboard, or attaching it to a new mail. Commands get argument lists (file
// URIs, or absolute paths where a program takes no URI), never a shell line, so no file name can
// become an option or a command. Main thread.
namespace Share {

// Asks the desktop portal to let the user choose an application; without a portal, opens the
// file with its default application (xdg-open).
void openWith(const QString& path);
// The file on the clipboard as text/uri-list.
void copy(const QString& path);
// A new mail with the file attached (xdg-email); nothing for a relative path.
void email(const QString& path);

// The ways out to the desktop. Tests put their own here, so that nothing opens on the host.
struct Desktop {
    // Calls the portal's OpenURI with the URI, then done once: false when no portal answered.
    std::function<void(const QString& uri, std::function<void(bool answered)> done)> portalOpen;
    // Starts a program detached; false when it could not start.
    std::function<bool(const QString& program, const QStringList& arguments)> start;
};

Desktop systemDesktop();
void setDesktop(Desktop desktop);

} // namespace Share
