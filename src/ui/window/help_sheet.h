#pragma once

#include "ui/commands/shortcut_row.h"

#include <QDialog>
#include <QList>

// The help sheet: how the application works, the table of its shortcuts and a tip on opening
// photos with it by default. Return or Done closes it.
class HelpSheet : public QDialog {
    Q_OBJECT
public:
    HelpSheet(const QList<ShortcutRow>& rows, QWidget* parent = nullptr);
};
