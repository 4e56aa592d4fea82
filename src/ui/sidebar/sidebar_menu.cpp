#include "ui/sidebar/sidebar_menu.h"

#include "core/display_names.h"
#include "model/gallery_model.h"
#include "platform/reveal.h"
#include "platform/symbols.h"
#include "ui/grid/item_menu.h"
#include "ui/sidebar/sidebar_highlight.h"

#include <QMenu>

namespace {

using Node = SidebarItem::Node;

QAction* addEntry(QMenu& menu, const char* symbol, const QString& title,
                  std::function<void()> action) {
    return menu.addAction(Symbols::icon(QString::fromLatin1(symbol)), title, &menu,
                          std::move(action));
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

void addLikedEntries(QMenu& menu, GalleryModel& model) {
    QMenu* likesGoTo = menu.addMenu(Symbols::icon(QStringLiteral("tray.and.arrow.down")),
                                    QObject::tr("Likes Go To"));
    SidebarMenu::addLikesGoTo(*likesGoTo, model);
    addEntry(menu, "folder", QObject::tr("Show in File Manager"),
             [&model] { model.revealSelections(); });
    menu.addSeparator();
    QAction* undoAll = addEntry(menu, "arrow.uturn.backward", QObject::tr("Undo All Likes…"),
                                [&model] { model.requestUndoAllSelections(); });
    undoAll->setEnabled(model.canUndoAllSelections());
}

void addTreeEntries(QMenu& menu, GalleryModel& model, const SidebarItem& row, const Node& node,
                    const SidebarMenu::Context& context) {
    const QString url = node.url;
    addEntry(menu, "arrow.up.forward.square", QObject::tr("Open"),
             [open = context.open, url, row] { open(url, row); });
    if (node.isFolder) {
        addEntry(menu, "folder.badge.plus", QObject::tr("New Folder…"),
                 [ask = context.askForNewFolder, url] { ask(url); });
    } else {
        if (context.addToProject)
            context.addToProject(menu, {url});
        addEntry(menu, "pencil", QObject::tr("Rename…"),
                 [&model, url, id = SidebarHighlight::rowIdentifier(node)] {
                     model.requestRename(url, true, id);
                 });
    }
    addEntry(menu, "folder", QObject::tr("Show in File Manager"),
             [url] { Reveal::showItems({url}); });
}

// Rows of the Recents section: forgetting a recent folder (not the open one), or all of them.
void addRecentsEntries(QMenu& menu, GalleryModel& model, const Node& node) {
    if (node.section != Node::Section::recents)
        return;
    menu.addSeparator();
    const QString url = node.url;
    if (url == node.root) {
        QAction* remove = addEntry(menu, "minus.circle", QObject::tr("Remove from Recents"),
                                   [&model, url] { model.forgetRecent(url); });
        remove->setEnabled(model.folder() != url);
    }
    addEntry(menu, "clock.arrow.circlepath", QObject::tr("Clear Recents"),
             [&model] { model.clearRecents(); });
}

QMenu* makeMany(GalleryModel& model, const QList<SidebarItem>& rows, QWidget* parent) {
    const SidebarMenu::Many many = SidebarMenu::many(rows, model.imageSet());
    if (!many.files.isEmpty())
        return ItemMenu::make(model, many.files, parent);
    auto* menu = new QMenu(parent);
    addEntry(*menu, "folder", QObject::tr("Show in File Manager"),
             [paths = many.paths] { Reveal::showItems(paths); });
    return menu;
}

// A project slot that is not filled yet gives no menu.
template <class Fill, class Arg>
QMenu* filledBy(const Fill& fill, const Arg& arg, QWidget* parent) {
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
    const Node& node = *row->asNode();
    if (node.section == Node::Section::project)
        return Kind::projectItem;
    return !node.isFolder && imageSet.contains(node.url) ? Kind::item : Kind::tree;
}

SidebarMenu::Many SidebarMenu::many(const QList<SidebarItem>& rows, const QSet<QString>& imageSet) {
    Many many;
    for (const SidebarItem& row : rows) {
        const Node* node = row.asNode();
        if (!node)
            continue;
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
    const std::optional<SidebarItem> row =
        rows.isEmpty() ? std::nullopt : std::optional(rows.first());
    switch (kind(row, model.imageSet())) {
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
    const std::optional<QString>& chosen = model.destination();
    addDestination(menu, model.defaultDestinationName(), !chosen,
                   [&model] { model.switchDestination(std::nullopt); });
    for (const QString& folder : model.recentDestinations()) {
        addDestination(menu, DisplayNames::name(folder), chosen == folder,
                       [&model, folder] { model.switchDestination(folder); });
    }
    menu.addSeparator();
    addEntry(menu, "folder.badge.plus", QObject::tr("New Folder…"),
             [&model] { model.createFolder(); });
    addEntry(menu, "folder", QObject::tr("Choose Another Folder…"),
             [&model] { model.chooseDestination(); });
}
