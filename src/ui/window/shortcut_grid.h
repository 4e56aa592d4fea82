#pragma once

#include "ui/commands/shortcut_row.h"

#include <QList>

class QWidget;

// The shortcut table as the help sheet and the toolbar's shortcuts panel show it: a two-column
// grid inset by margin, keys right-aligned against their descriptions, which wrap; headings span
// both columns.
namespace ShortcutGrid {

QWidget* make(const QList<ShortcutRow>& rows, int margin);

} // namespace ShortcutGrid
