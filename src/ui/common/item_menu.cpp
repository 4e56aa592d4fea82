/*
 * Builds a context menu whose titles and icons are settled once, from a command state derived from
 * the given items and the liked names. The entries do their work later, when triggered: they hold
 * their own copy of the items but a reference to the model, which must outlive the menu. Like and
 * trash first replace the model's selection; the other entries pass the items along directly.
 */
#include "ui/common/item_menu.h"

#include "model/browsing.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/reveal.h"
#include "platform/symbols.h"
#include "ui/commands/command_menu.h"
#include "ui/commands/command_state.h"
#include "ui/commands/commands.h"
#include "ui/common/project_menus.h"

#include <QFileInfo>
#include <QMenu>
#include <QSet>

namespace {

// Liked names are bare file names, so the folder is stripped before the lookup.
int unlikedCount(const QStringList& items, const QSet<QString>& likedNames) {
    return int(std::count_if(items.begin(), items.end(), [&](const QString& item) {
        return !likedNames.contains(QFileInfo(item).fileName());
    }));
}

// Liking and trashing act on the model's selection, so the menu's items become it first.
void select(GalleryModel& model, const QStringList& items) {
    // Just a single item becomes the current one; with several, none is singled out.
    const std::optional<QString> current =
        items.size() == 1 ? std::optional(items.first()) : std::nullopt;
    model.browsing().setSelection(QSet<QString>(items.begin(), items.end()), current);
}

// The entry of the command under its title for the items.
QAction* add(QMenu& menu, const char* name, const CommandState& items, std::function<void()> run) {
    const Command& command = Commands::get(QString::fromLatin1(name));
    return CommandMenu::add(menu, command, command.titleFor(items), std::move(run));
}

} // namespace

CommandState ItemMenu::forItems(const QStringList& items, const QSet<QString>& likedNames) {
    CommandState state;
    state.selectedItemsCount = int(items.size());
    state.isMultiSelection = items.size() > 1;
    state.unlikedSelectedCount = unlikedCount(items, likedNames);
    // Here the flag means that no item is left to like: with 3 items of which 2 are liked the
    // count is 1 and the entry likes; with 3 liked it is 0 and the entry unlikes. An empty list
    // also gives true.
    state.isCurrentSelected = state.unlikedSelectedCount == 0;
    return state;
}

QMenu* ItemMenu::make(GalleryModel& model, const QStringList& items, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const bool one = items.size() == 1;
    const CommandState state = forItems(items, model.likes().selectedNames());
    if (one) {
        // Opening and renaming need one target, so both are left out for several items.
        CommandMenu::add(*menu, QStringLiteral("openItem"), [&model, items] {
            model.browsing().showItem(items.first());
            model.view().setViewMode(ViewMode::single);
        });
    }
    QAction* like = add(*menu, "like", state, [&model, items] {
        select(model, items);
        model.likes().toggleLike();
    });
    // Struck through where choosing it unlikes.
    if (state.isCurrentSelected)
        like->setIcon(Symbols::icon(Commands::get(QStringLiteral("like")).symbols.at(2)));
    add(*menu, "newFolderWithSelection", state,
        [&model, items] { model.files().setGroupPrompt(items); });
    ProjectMenus::addToProject(*menu, model, items);
    if (one) {
        add(*menu, "rename", state,
            [&model, items] { model.files().requestRename(items.first(), false, std::nullopt); });
    }
    add(*menu, "showInFileManager", state, [items] { Reveal::showItems(items); });
    menu->addSeparator();
    // The selection changes when the entry is chosen, not when the menu opens, so dismissing the
    // menu leaves the selection alone.
    add(*menu, "trash", state, [&model, items] {
        select(model, items);
        model.trash();
    });
    return menu;
}
