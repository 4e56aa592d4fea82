/*
 * Fills the Open Recent submenu from a state snapshot and records the folders it was built from,
 * which apply() compares to decide on a rebuild.
 */
#include "app/menu_bar.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "platform/paths.h"
#include "ui/commands/command_state.h"
#include "ui/commands/commands.h"

#include <QAction>
#include <QMenu>

namespace {

// A file name as a menu title: "&" would mark a mnemonic.
QString menuTitle(const QString& text) {
    // "Cats & Dogs" becomes "Cats && Dogs", which the menu shows with a single "&".
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

void MenuBar::buildRecents(const CommandState& state) {
    // clear() deletes the old entries. They are not in m_order, so applyTo() does not reach them,
    // and the clearing item's enabled state is set only here.
    m_recents->clear();
    for (const QString& folder : state.recentFolders) {
        m_recents->addAction(menuTitle(paths::lastComponent(folder)), this, [this, folder] {
            m_model.browsing().open(folder, HistoryStep::newStep);
        });
    }
    m_recents->addSeparator();
    const Command& clearing = Commands::get(QStringLiteral("clearRecents"));
    QAction* clear =
        m_recents->addAction(clearing.title(), this, [this, &clearing] { clearing.run(m_model); });
    clear->setObjectName(clearing.name);
    clear->setEnabled(clearing.enabledFor(state));
    m_shownRecents = state.recentFolders;
    m_shownFolder = state.folder;
}
