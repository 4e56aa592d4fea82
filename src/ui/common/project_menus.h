#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class GalleryModel;
class QMenu;
class QWidget;

// The context menus about projects, built anew each time they open from the model as it is then;
// every entry calls the model.
namespace ProjectMenus {

// The menu of one file shown in a project: on the project page (no project, never the main
// video) or under a project's row in the sidebar. The caller owns it.
QMenu* item(GalleryModel& model, const QString& file, const std::optional<QString>& project,
            bool isMain, QWidget* parent);
// The same entries, added to menu.
void addItemEntries(QMenu& menu, GalleryModel& model, const QString& file,
                    const std::optional<QString>& project, bool isMain);

// The "Add to Project" submenu for the files, added to menu; nothing when none of them is a
// photo, a video or music.
void addToProject(QMenu& menu, GalleryModel& model, const QStringList& files);

} // namespace ProjectMenus
