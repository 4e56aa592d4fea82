#include "app/menu_bar.h"

#include "model/gallery_model.h"
#include "platform/paths.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QMenuBar>

#include <algorithm>

namespace {

// A file name as a menu title: "&" would mark a mnemonic.
QString menuTitle(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

void MenuBar::buildFile() {
    QMenu* menu = m_window.menuBar()->addMenu(tr("&File"));
    add(menu, "open", tr("Open…"), {ctrl(Qt::Key_O)}, [this] { m_model.chooseFile(); });
    m_recents = menu->addMenu(tr("Open Recent"));
    m_recents->setObjectName(QStringLiteral("openRecent"));
    buildRecents(MenuState());
    // Importing needs the project model, which the video half brings.
    add(menu, "importMedia", tr("Import Media…"), {ctrl(Qt::Key_I, Qt::ShiftModifier)}, [] {
    })->setEnabled(false);
    menu->addSeparator();
    add(menu, "rename", tr("Rename…"), {}, [this] {
        if (const std::optional<QString> current = m_model.currentURL())
            m_model.requestRename(*current, false, std::nullopt);
    });
    add(menu, "showInFileManager", tr("Show in File Manager"), {ctrl(Qt::Key_R, Qt::ShiftModifier)},
        [this] { m_model.revealCurrent(); });
    menu->addSeparator();
    add(menu, "newFolder", tr("New Folder…"), {ctrl(Qt::Key_N, Qt::ShiftModifier)},
        [this] { m_model.createFolder(); });
    // Ctrl+Alt in place of Command-Control: desktops keep Super for themselves.
    add(menu, "newFolderWithSelection", QString(), {ctrl(Qt::Key_N, Qt::AltModifier)},
        [this] { m_model.groupSelection(); });
    add(menu, "chooseDestination", tr("Choose Destination Folder…"), {},
        [this] { m_model.chooseDestination(); });
    add(menu, "showDestination", tr("Show Destination Folder"),
        {ctrl(Qt::Key_F, Qt::ShiftModifier)}, [this] { m_model.revealSelections(); });
    menu->addSeparator();
    add(menu, "closeWindow", tr("Close Window"), {ctrl(Qt::Key_W)}, [this] { m_window.close(); });
    add(menu, "quit", tr("Quit"), {ctrl(Qt::Key_Q)}, [this] { quit(); });
}

void MenuBar::buildRecents(const MenuState& state) {
    m_recents->clear();
    for (const QString& folder : state.recentFolders) {
        m_recents->addAction(menuTitle(paths::lastComponent(folder)), this,
                             [this, folder] { m_model.open(folder, HistoryStep::newStep); });
    }
    m_recents->addSeparator();
    // Clearing keeps the open folder, so with nothing else listed there is nothing to clear.
    const bool clearable =
        std::any_of(state.recentFolders.begin(), state.recentFolders.end(),
                    [&](const QString& folder) { return folder != state.folder; });
    QAction* clear =
        m_recents->addAction(tr("Clear Menu"), this, [this] { m_model.clearRecents(); });
    clear->setObjectName(QStringLiteral("clearRecents"));
    clear->setEnabled(clearable);
}

void MenuBar::applyFile(const MenuState& state) {
    if (state.recentFolders != m_shown.recentFolders || state.folder != m_shown.folder)
        buildRecents(state);
    set("rename", state.hasCurrent);
    set("showInFileManager", state.hasCurrent);
    set("newFolderWithSelection",
        tr("New Folder with Selection (%1 Items)…").arg(state.selectedItemsCount),
        state.selectedItemsCount > 0 && !state.isSaving);
    set("chooseDestination", state.folder.has_value());
    set("showDestination", state.folder.has_value());
}
