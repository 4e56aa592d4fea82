#pragma once

#include <QStringList>

class GalleryModel;
class QMenu;
class QWidget;

// The context menu of one or more items of the open folder. Every entry is a call of the model;
// the menu keeps no state.
namespace ItemMenu {

// The like entry's title: what choosing it will do to items.
QString likeTitle(const QStringList& items, const QSet<QString>& likedNames);

// A new menu acting on items, in the caller's order; the caller owns it.
QMenu* make(GalleryModel& model, const QStringList& items, QWidget* parent);

} // namespace ItemMenu
