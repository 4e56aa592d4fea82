#pragma once

#include "model/rename_event.h"
#include "ui/sidebar/sidebar_item.h"

#include <QSet>
#include <QString>

#include <optional>

// Rules for the sidebar's highlighted rows, as values in and values out.
namespace SidebarHighlight {

// The section's name, "|" and the standardized path of the row's root, as in
// "recents|/home/a/Pictures": names the tree a row hangs in, for the model's record of the
// selected row and for the row that holds a rename field.
QString rowIdentifier(const SidebarItem::Node& node);

// The rows after a rename: a row of the renamed file or folder takes its new path, and its root
// too when the row was the root of its tree. Rows that become equal merge.
QSet<SidebarItem> followRename(const QSet<SidebarItem>& rows, const RenameEvent& rename);

// Where a single highlighted file row goes when the viewer shows another item: to that item when
// it is in the same folder. None when nothing moves: no item, a folder or project row, several
// rows, or an item of another folder.
std::optional<SidebarItem> followCurrent(const QSet<SidebarItem>& rows,
                                         const std::optional<QString>& current);

} // namespace SidebarHighlight
