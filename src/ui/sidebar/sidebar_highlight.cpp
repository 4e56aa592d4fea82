/*
 * Works out which sidebar rows stay highlighted when a file is renamed or the viewer moves to
 * another item. Each function leaves its input alone and returns new tags, copied from the old
 * ones with only the paths replaced, so a tag keeps its section and folder flag.
 */
#include "ui/sidebar/sidebar_highlight.h"

#include "platform/paths.h"

namespace {

QString sectionName(SidebarItem::Node::Section section) {
    switch (section) {
    case SidebarItem::Node::Section::recents:
        return QStringLiteral("recents");
    case SidebarItem::Node::Section::locations:
        return QStringLiteral("locations");
    case SidebarItem::Node::Section::results:
        return QStringLiteral("results");
    case SidebarItem::Node::Section::project:
        return QStringLiteral("project");
    }
    return {};
}

SidebarItem renamed(const SidebarItem& row, const RenameEvent& rename) {
    const SidebarItem::Node* node = row.asNode();
    if (!node || node->url != rename.oldURL)
        return row;
    SidebarItem::Node moved = *node;
    moved.url = rename.newURL;
    // A row at the top of its tree has the same root and url, so both move. Renaming /a/b to /a/c
    // changes root and url of such a row; a row with root /a and url /a/b keeps root /a.
    if (moved.root == rename.oldURL)
        moved.root = rename.newURL;
    return SidebarItem::node(moved);
}

} // namespace

QString SidebarHighlight::rowIdentifier(const SidebarItem::Node& node) {
    return sectionName(node.section) + u'|' + paths::standardized(node.root);
}

QSet<SidebarItem> SidebarHighlight::followRename(const QSet<SidebarItem>& rows,
                                                 const RenameEvent& rename) {
    QSet<SidebarItem> followed;
    for (const SidebarItem& row : rows)
        followed.insert(renamed(row, rename));
    return followed;
}

std::optional<SidebarItem> SidebarHighlight::followCurrent(const QSet<SidebarItem>& rows,
                                                           const std::optional<QString>& current) {
    if (!current || rows.size() != 1)
        return std::nullopt;
    const SidebarItem::Node* node = rows.begin()->asNode();
    // With /a/1.jpg highlighted, a current path of /a/2.jpg moves the highlight there, while
    // /b/2.jpg or /a/1.jpg itself gives none.
    if (!node || node->isFolder || node->url == *current ||
        paths::parent(node->url) != paths::parent(*current))
        return std::nullopt;
    SidebarItem::Node moved = *node;
    moved.url = *current;
    return SidebarItem::node(moved);
}
