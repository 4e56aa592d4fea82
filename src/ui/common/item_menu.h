#pragma once

#include <QStringList>

class GalleryModel;
class QMenu;
class QWidget;
struct CommandState;

// The context menu of one or more items of the open folder. Every entry is a command, titled for
// the items it acts on, that calls the model; the menu keeps no state.
namespace ItemMenu {

// The command state as if the items were the selection, for the titles of the menu's commands.
CommandState forItems(const QStringList& items, const QSet<QString>& likedNames);

// A new menu acting on items, in the caller's order; the caller owns it.
QMenu* make(GalleryModel& model, const QStringList& items, QWidget* parent);

} // namespace ItemMenu
