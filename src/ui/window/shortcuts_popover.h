#pragma once

#include "ui/commands/shortcut_row.h"

#include <QFrame>
#include <QList>

class QScrollArea;

// The keyboard-shortcuts popover of the toolbar: a popup under its button with the shortcut table
// in a scrolling area of fixed size, made smaller only where the window is. Clicking outside
// closes it; the click that closes it is not passed on, so pressing the button again closes it
// rather than opening it anew.
class ShortcutsPopover : public QFrame {
    Q_OBJECT
public:
    explicit ShortcutsPopover(QWidget* parent);

    // The padded page inside the scrolling area, holding the table.
    QWidget* content() const;
    // Opens with the table below the anchor, centred on it as far as the anchor's window lets it:
    // it stays inside that window.
    void popUp(const QWidget& anchor, const QList<ShortcutRow>& rows);

private:
    QScrollArea* m_scrollArea;
};
