#include "app/go_place.h"
#include "app/menu_bar.h"

#include "model/gallery_model.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>

void MenuBar::buildView() {
    QMenu* menu = m_window.menuBar()->addMenu(tr("&View"));
    add(menu, "showAll", tr("All"), {ctrl(Qt::Key_1)}, [this] { m_model.setFilter(false); });
    add(menu, "showLiked", tr("Liked"), {ctrl(Qt::Key_2)}, [this] { m_model.setFilter(true); });
    menu->addSeparator();
    auto* modes = new QActionGroup(menu);
    for (QAction* mode :
         {add(menu, "viewSingle", tr("as Single Item"), {ctrl(Qt::Key_1, Qt::AltModifier)},
              [this] { m_model.setViewMode(ViewMode::single); }),
          add(menu, "viewGrid", tr("as Grid"), {ctrl(Qt::Key_2, Qt::AltModifier)},
              [this] { m_model.setViewMode(ViewMode::grid); })}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    menu->addSeparator();
    add(menu, "zoomIn", tr("Zoom In"), {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)},
        [this] { m_model.zoomIn(); });
    add(menu, "zoomOut", tr("Zoom Out"), {ctrl(Qt::Key_Minus)}, [this] { m_model.zoomOut(); });
    add(menu, "zoomToFit", tr("Zoom to Fit"), {ctrl(Qt::Key_0)}, [this] { m_model.resetZoom(); });
    menu->addSeparator();
    add(menu, "filmstrip", QString(), {}, [this] { m_model.toggleFilmstrip(); });
    menu->addSeparator();
    add(menu, "sidebar", QString(), {Qt::Key_F9}, [this] { toggleSidebar(); });
    add(menu, "inspector", QString(), {ctrl(Qt::Key_I)}, [this] { m_model.toggleInspector(); });
    menu->addSeparator();
    add(menu, "fullScreen", QString(), {Qt::Key_F11}, [this] { toggleFullScreen(); });
    // The window's own state is not in the snapshot: read it whenever the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &MenuBar::refreshWindowItems);
    refreshWindowItems();
}

void MenuBar::applyView(const MenuState& state) {
    set("showAll", state.hasImages);
    set("showLiked", state.hasImages);
    set("viewSingle", state.hasImages);
    set("viewGrid", state.hasImages);
    m_actions.value("viewSingle")->setChecked(state.viewMode == ViewMode::single);
    m_actions.value("viewGrid")->setChecked(state.viewMode == ViewMode::grid);
    set("zoomIn", state.canZoomIn);
    set("zoomOut", state.canZoomOut);
    set("zoomToFit", state.canZoomToFit);
    set("filmstrip", state.filmstripVisible ? tr("Hide Filmstrip") : tr("Show Filmstrip"),
        state.hasCurrent);
    set("inspector", state.showingInspector ? tr("Hide Info") : tr("Show Info"), state.hasCurrent);
}

void MenuBar::refreshWindowItems() {
    set("sidebar", m_window.sidebarPane()->isHidden() ? tr("Show Sidebar") : tr("Hide Sidebar"),
        true);
    set("fullScreen", m_window.isFullScreen() ? tr("Leave Full Screen") : tr("Enter Full Screen"),
        true);
}

void MenuBar::toggleSidebar() {
    m_window.sidebarPane()->setHidden(!m_window.sidebarPane()->isHidden());
    refreshWindowItems();
}

void MenuBar::toggleFullScreen() {
    m_window.setWindowState(m_window.windowState() ^ Qt::WindowFullScreen);
    refreshWindowItems();
}

void MenuBar::buildGo() {
    QMenu* menu = m_window.menuBar()->addMenu(tr("&Go"));
    // Alt+Left and Alt+Right stay free for skipping in a video.
    add(menu, "back", tr("Back"), {ctrl(Qt::Key_BracketLeft)}, [this] { m_model.goBack(); });
    add(menu, "forward", tr("Forward"), {ctrl(Qt::Key_BracketRight)},
        [this] { m_model.goForward(); });
    add(menu, "enclosingFolder", tr("Enclosing Folder"),
        {ctrl(Qt::Key_Up), QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Up))},
        [this] { m_model.goUp(); });
    add(menu, "trashFolder", tr("Trash"), {}, [] { GalleryModel::showTrash(); });
    menu->addSeparator();
    for (const GoPlace& place : GoPlace::all()) {
        const QString path = place.path;
        add(menu, "place:" + path, place.title, {place.keys}, [this, path] {
            m_model.open(path, HistoryStep::newStep);
        })->setEnabled(place.exists);
    }
}

void MenuBar::applyGo(const MenuState& state) {
    set("back", state.hasBack);
    set("forward", state.hasForward);
    set("enclosingFolder", state.hasParent);
}
