#include "app/menu_bar.h"
#include "model/view_state.h"

#include "ui/commands/commands.h"
#include "ui/window/main_window.h"

#include <QAction>

// The sidebar's and full screen's titles follow the window: the alternate title while the
// sidebar is hidden or the window fills the screen.
void MenuBar::refreshWindowItems() {
    action("sidebar")->setText(
        Commands::get("sidebar").titles.value(m_window.sidebarPane()->isHidden() ? 1 : 0));
    action("fullScreen")
        ->setText(Commands::get("fullScreen").titles.value(m_window.isFullScreen() ? 1 : 0));
}

void MenuBar::toggleSidebar() {
    m_window.sidebarPane()->setHidden(!m_window.sidebarPane()->isHidden());
    refreshWindowItems();
}

void MenuBar::toggleFullScreen() {
    m_window.setWindowState(m_window.windowState() ^ Qt::WindowFullScreen);
    refreshWindowItems();
}
