/*
 * Builds the context menu for the rows a right-click applies to. The rows are first sorted into a
 * kind by their tag and by whether their path is in the open folder's image set; the kind then
 * picks the function that fills the menu, or hands a fresh menu to a callback of the context.
 * Entries act later than they are built, so their actions hold copies of the paths and callbacks
 * and a reference to the gallery model, which must outlive the menu.
 */
#include "ui/sidebar/sidebar_menu.h"

#include "core/display_names.h"
#include "model/browsing.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "platform/reveal.h"
#include "platform/symbols.h"
#include "ui/commands/command_menu.h"
#include "ui/commands/command_state.h"
#include "ui/commands/commands.h"
#include "ui/common/item_menu.h"
#include "ui/sidebar/sidebar_highlight.h"

#include <QMenu>

namespace {

using Node = SidebarItem::Node;

// The menu is also the context of the connection, so the action can't run once the menu is gone.
QAction* addEntry(QMenu& menu, const char* symbol, const QString& title,
                  std::function<void()> action) {
    return menu.addAction(Symbols::icon(QString::fromLatin1(symbol)), title, &menu,
                          std::move(action));
}

// The entry of the command under its first title, or under the alternate title of that index.
QAction* addCommand(QMenu& menu, const char* name, std::function<void()> action, int title = 0) {
    // An index past the end of the titles gives an empty title, since value() doesn't fail, so the
    // index must match the command's own list.
    const Command& command = Commands::get(QString::fromLatin1(name));
    return CommandMenu::add(menu, command, command.titles.value(title), std::move(action));
}

// A name from the file system as a menu title: "&" would otherwise mark a shortcut letter.
QString literalTitle(QString name) {
    return name.replace(u'&', QStringLiteral("&&"));
}

void addDestination(QMenu& menu, const QString& name, bool chosen, std::function<void()> action) {
    QAction* entry =
        addEntry(menu, chosen ? "checkmark" : "folder", literalTitle(name), std::move(action));
    entry->setCheckable(true);
    entry->setChecked(chosen);
}

// The likes submenu is filled at once, not when it is opened, so its tick shows the destination as
// it was when the outer menu was made.
void addLikedEntries(QMenu& menu, GalleryModel& model) {
    const Command& likesGoTo = Commands::get(QStringLiteral("likesGoTo"));
    SidebarMenu::addLikesGoTo(*menu.addMenu(Symbols::icon(likesGoTo.symbol()), likesGoTo.title()),
                              model);
    // Where the likes go, under its title in a file manager's terms.
    addCommand(
        menu, "showDestination", [&model] { model.likes().revealSelections(); }, 1);
    menu.addSeparator();
    const Command& undoAll = Commands::get(QStringLiteral("undoAllLikes"));
    // The enabled state is taken once, from the model as it is now; an entry of an open menu
    // doesn't follow later changes.
    CommandMenu::add(menu, undoAll, undoAll.title(), [&model, &undoAll] {
        undoAll.run(model);
    })->setEnabled(undoAll.enabledFor(CommandState(model)));
}

void addTreeEntries(QMenu& menu, GalleryModel& model, const SidebarItem& row, const Node& node,
                    const SidebarMenu::Context& context) {
    const QString url = node.url;
    // The url, the row and the callback are copied because row and node refer to locals of the
    // caller, which are gone when the entry is chosen.
    addCommand(menu, "openItem", [open = context.open, url, row] { open(url, row); });
    if (node.isFolder) {
        addCommand(menu, "newFolder", [ask = context.askForNewFolder, url] { ask(url); });
    } else {
        // This callback may be left unset, and the file row then simply has no project submenu.
        // The open and new folder callbacks aren't tested here and must be set by the time their
        // entries are chosen.
        if (context.addToProject)
            context.addToProject(menu, {url});
        // The same file can show in several trees, so the request carries the identifier of this
        // row's tree along with the path.
        addCommand(menu, "rename", [&model, url, id = SidebarHighlight::rowIdentifier(node)] {
            model.files().requestRename(url, true, id);
        });
    }
    addCommand(menu, "showInFileManager", [url] { Reveal::showItems({url}); });
}

// Rows of the Recents section: forgetting a recent folder (not the open one), or all of them.
void addRecentsEntries(QMenu& menu, GalleryModel& model, const Node& node) {
    if (node.section != Node::Section::recents)
        return;
    menu.addSeparator();
    const QString url = node.url;
    // Only the top row of a recent tree has its url equal to its root. A row deeper in the tree
    // gets just the entry that clears all recents.
    if (url == node.root) {
        QAction* remove =
            addCommand(menu, "removeRecent", [&model, url] { model.browsing().forgetRecent(url); });
        remove->setEnabled(model.browsing().folder() != url);
    }
    addCommand(
        menu, "clearRecents", [&model] { model.browsing().clearRecents(); }, 1);
}

// Files of the open folder take precedence: with two of them and one tree folder selected, the
// item menu is made for the two files and the folder is left out.
QMenu* makeMany(GalleryModel& model, const QList<SidebarItem>& rows, QWidget* parent) {
    const SidebarMenu::Many many = SidebarMenu::many(rows, model.browsing().imageSet());
    if (!many.files.isEmpty())
        return ItemMenu::make(model, many.files, parent);
    auto* menu = new QMenu(parent);
    addCommand(*menu, "showInFileManager", [paths = many.paths] { Reveal::showItems(paths); });
    return menu;
}

// A project slot that is not filled yet gives no menu.
template <class Fill, class Arg>
QMenu* filledBy(const Fill& fill, const Arg& arg, QWidget* parent) {
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (!fill)
        return nullptr;
    auto* menu = new QMenu(parent);
    fill(*menu, arg);
    return menu;
}

} // namespace

SidebarMenu::Kind SidebarMenu::kind(const std::optional<SidebarItem>& row,
                                    const QSet<QString>& imageSet) {
    if (!row || row->isAll())
        return Kind::none;
    if (row->isLiked())
        return Kind::liked;
    if (row->asProject())
        return Kind::project;
    // All, Liked and Project are ruled out above, so the tag must be a Node and the pointer can be
    // followed.
    const Node& node = *row->asNode();
    if (node.section == Node::Section::project)
        return Kind::projectItem;
    // The condition covers the whole "not a folder and in the set" test. A file outside the open
    // folder's set is a tree row, even in the same section.
    return !node.isFolder && imageSet.contains(node.url) ? Kind::item : Kind::tree;
}

SidebarMenu::Many SidebarMenu::many(const QList<SidebarItem>& rows, const QSet<QString>& imageSet) {
    Many many;
    for (const SidebarItem& row : rows) {
        const Node* node = row.asNode();
        if (!node)
            continue;
        // Every node's path goes into paths, and those in the image set go into files as well, so
        // files is a subset of paths in the same order.
        many.paths.append(node->url);
        if (imageSet.contains(node->url))
            many.files.append(node->url);
    }
    return many;
}

QMenu* SidebarMenu::make(GalleryModel& model, const QList<SidebarItem>& rows,
                         const Context& context, QWidget* parent) {
    if (rows.size() > 1)
        return makeMany(model, rows, parent);
    // No rows becomes an empty optional, which kind() answers with none, so the row is only
    // followed in cases where it has a value.
    const std::optional<SidebarItem> row =
        rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    switch (kind(row, model.browsing().imageSet())) {
    case Kind::none:
        return nullptr;
    case Kind::liked: {
        auto* menu = new QMenu(parent);
        addLikedEntries(*menu, model);
        return menu;
    }
    case Kind::project:
        return filledBy(context.projectMenu, row->asProject()->url, parent);
    case Kind::projectItem:
        return filledBy(context.projectItemMenu, *row->asNode(), parent);
    case Kind::item: {
        // A file in the open folder that also hangs in the Recents tree gets the grid's item menu
        // with the recents entries added below.
        QMenu* menu = ItemMenu::make(model, {row->asNode()->url}, parent);
        addRecentsEntries(*menu, model, *row->asNode());
        return menu;
    }
    case Kind::tree: {
        auto* menu = new QMenu(parent);
        addTreeEntries(*menu, model, *row, *row->asNode(), context);
        addRecentsEntries(*menu, model, *row->asNode());
        return menu;
    }
    }
    return nullptr;
}

void SidebarMenu::addLikesGoTo(QMenu& menu, GalleryModel& model) {
    // One entry at most is ticked: the default one also when the default folder is held.
    const bool toDefault = model.likes().goesToDefault();
    const std::optional<QString>& chosen = model.likes().destination();
    addDestination(menu, model.likes().defaultDestinationName(), toDefault,
                   [&model] { model.likes().switchDestination(std::nullopt); });
    for (const QString& folder : model.likes().recentDestinations()) {
        // The folder is copied into the action because the loop variable ends with each pass. When
        // chosen is empty, it equals no folder, so nothing is ticked by mistake.
        addDestination(menu, DisplayNames::name(folder), !toDefault && chosen == folder,
                       [&model, folder] { model.likes().switchDestination(folder); });
    }
    menu.addSeparator();
    addCommand(menu, "newFolder", [&model] { model.files().createFolder(); });
    addCommand(
        menu, "chooseDestination", [&model] { model.likes().chooseDestination(); }, 1);
}
