#include "ui/sidebar/sidebar_selection.h"

#include "model/gallery_model.h"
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

} // namespace

QString SidebarSelection::rowIdentifier(const SidebarItem::Node& node) {
    return sectionName(node.section) + QLatin1Char('|') + paths::standardized(node.root);
}

QSet<SidebarItem> SidebarSelection::read() const {
    if (!m_highlighted.isEmpty())
        return m_highlighted;
    if (m_model.images().isEmpty())
        return {};
    return {m_model.onlySelected() ? SidebarItem::liked() : SidebarItem::all()};
}

void SidebarSelection::write(const QSet<SidebarItem>& chosen) {
    const QSet<SidebarItem> added = QSet<SidebarItem>(chosen).subtract(m_highlighted);
    const bool liked = chosen.contains(SidebarItem::liked());
    if (liked || chosen.contains(SidebarItem::all())) {
        // A Library row chosen now wins over one that was already in the selection.
        const bool filter =
            added.contains(SidebarItem::liked()) || (!added.contains(SidebarItem::all()) && liked);
        setHighlighted({});
        m_model.setFilter(filter);
        return;
    }
    setHighlighted(chosen);
    if (chosen.size() == 1) {
        const SidebarItem& only = *chosen.begin();
        if (const SidebarItem::Project* project = only.asProject()) {
            if (!m_model.isVideo() || m_model.currentURL() != project->url)
                m_model.open(project->url, HistoryStep::newStep);
            return;
        }
        const SidebarItem::Node* node = only.asNode();
        if (node && !node->isFolder && !isInOpenFolder(node->url)) {
            m_model.open(node->url, HistoryStep::newStep);
            return;
        }
    }
    choose(chosen, added);
}

void SidebarSelection::choose(const QSet<SidebarItem>& chosen, const QSet<SidebarItem>& added) {
    const std::optional<QString>& folder = m_model.folder();
    QSet<QString> files;
    for (const SidebarItem& item : chosen) {
        const SidebarItem::Node* node = item.asNode();
        if (node && !node->isFolder && folder &&
            paths::parent(node->url) == paths::standardized(*folder))
            files.insert(node->url);
    }
    if (files.isEmpty())
        return;
    if (files.size() == 1) {
        m_model.showItem(*files.begin());
        return;
    }
    std::optional<QString> current;
    for (const SidebarItem& item : added) {
        const SidebarItem::Node* node = item.asNode();
        if (node && !node->isFolder) {
            current = node->url;
            break;
        }
    }
    m_model.setSelection(files, current ? current : *files.begin());
}

bool SidebarSelection::isInOpenFolder(const QString& url) const {
    const std::optional<QString>& folder = m_model.folder();
    return folder && paths::parent(url) == paths::standardized(*folder);
}

// The model's commands that act on the sidebar's row learn which one it is.
void SidebarSelection::setHighlighted(QSet<SidebarItem> rows) {
    m_highlighted = std::move(rows);
    const SidebarItem* only = m_highlighted.size() == 1 ? &*m_highlighted.begin() : nullptr;
    const SidebarItem::Node* file = only ? only->asNode() : nullptr;
    if (file && file->isFolder)
        file = nullptr;
    m_model.setSidebarSelectedFile(file ? std::optional(file->url) : std::nullopt);
    m_model.setSidebarSelectedRow(file ? std::optional(rowIdentifier(*file)) : std::nullopt);
    const SidebarItem::Project* project = only ? only->asProject() : nullptr;
    m_model.setSidebarSelectedProject(project ? std::optional(project->url) : std::nullopt);
}

void SidebarSelection::folderChanged(const std::optional<QString>& folder) {
    if (m_highlighted.size() != 1)
        return;
    const SidebarItem& only = *m_highlighted.begin();
    const SidebarItem::Node* node = only.asNode();
    const std::optional<QString> url = node ? std::optional(node->url) : std::nullopt;
    if (url == folder)
        return;
    if (!node || node->isFolder)
        setHighlighted({});
}

void SidebarSelection::renamed(const RenameEvent& rename) {
    QSet<SidebarItem> rows;
    for (const SidebarItem& item : m_highlighted) {
        const SidebarItem::Node* node = item.asNode();
        if (!node || node->url != rename.oldURL) {
            rows.insert(item);
            continue;
        }
        SidebarItem::Node moved = *node;
        moved.url = rename.newURL;
        if (moved.root == rename.oldURL)
            moved.root = rename.newURL;
        rows.insert(SidebarItem::node(moved));
    }
    setHighlighted(std::move(rows));
}
