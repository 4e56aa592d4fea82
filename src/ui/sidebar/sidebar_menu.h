#pragma once

#include "ui/sidebar/sidebar_item.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class GalleryModel;
class QMenu;
class QWidget;

// The context menus of the sidebar's rows. Every entry calls the model or the sidebar; the menus
// keep no state and read the model when they are made.
namespace SidebarMenu {

// Which menu one row gets.
enum class Kind {
    none,        // no row, or All
    liked,       // where likes go, showing them, undoing them all
    project,     // a project's own row
    projectItem, // a media row of a project
    item,        // a file of the open folder: the same menu as in the grid
    tree,        // any other row of a folder tree or of the search results
};
Kind kind(const std::optional<SidebarItem>& row, const QSet<QString>& imageSet);

// Several rows: the files of the open folder among them get the item menu; when there are none,
// the one entry "Show in File Manager" shows the paths of all tree rows.
struct Many {
    QStringList files;
    QStringList paths;
};
Many many(const QList<SidebarItem>& rows, const QSet<QString>& imageSet);

// What the sidebar does for its menus.
struct Context {
    // Opens a tree row, as a double-click does.
    std::function<void(const QString& url, const SidebarItem& row)> open;
    // Asks for the name of a new folder inside the folder.
    std::function<void(const QString& folder)> askForNewFolder;
    // The project menus: of a project's own row (none gives it no menu), of a file under a
    // project, and the project submenu of a file row.
    std::function<void(QMenu& menu, const QString& project)> projectMenu;
    std::function<void(QMenu& menu, const SidebarItem::Node& row)> projectItemMenu;
    std::function<void(QMenu& menu, const QStringList& urls)> addToProject;
};

// The menu of the rows a right-click applies to (the clicked row, or the selected rows when it
// lands on one of them), in the view's order; none when they have no menu. The caller owns it.
QMenu* make(GalleryModel& model, const QList<SidebarItem>& rows, const Context& context,
            QWidget* parent);

// The destinations of the open folder's likes, with the one in use checked.
void addLikesGoTo(QMenu& menu, GalleryModel& model);

} // namespace SidebarMenu
