/*
 * Turns a choice of rows into one action on the model, and answers which rows look selected.
 * write() first compares the choice with the rows SidebarOpen still holds, stores the new ones
 * there, then filters, opens, plays or hands on to choose(). read() goes the other way and derives
 * a Library row from the filter when nothing is stored.
 */
#include "ui/sidebar/sidebar_selection.h"

#include "core/gallery_scanner.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/sidebar/sidebar_open.h"

QSet<SidebarItem> SidebarSelection::read() const {
    // Stored rows win over the filter, so All and Liked look selected only while no other row is
    // stored. With no items in the open folder neither does.
    if (!highlighted().isEmpty())
        return highlighted();
    if (m_model.browsing().images().isEmpty())
        return {};
    return {m_model.browsing().onlySelected() ? SidebarItem::liked() : SidebarItem::all()};
}

void SidebarSelection::write(const QSet<SidebarItem>& chosen) {
    // Taken before setHighlighted() replaces the stored rows; afterwards the difference would be
    // empty. With a and b stored and a, b and c chosen, it holds c. The copy is there because
    // subtract() changes the set it is called on.
    const QSet<SidebarItem> added = QSet<SidebarItem>(chosen).subtract(highlighted());
    const bool liked = chosen.contains(SidebarItem::liked());
    if (liked || chosen.contains(SidebarItem::all())) {
        // A Library row chosen now wins over one that was already in the selection.
        const bool filter =
            added.contains(SidebarItem::liked()) || (!added.contains(SidebarItem::all()) && liked);
        setHighlighted({});
        m_model.browsing().setFilter(filter);
        return;
    }
    setHighlighted(chosen);
    if (chosen.size() == 1) {
        const SidebarItem& only = *chosen.begin();
        if (const SidebarItem::Project* project = only.asProject()) {
            // Choosing the project whose video is already open adds no second step to the history.
            if (!m_model.browsing().isVideo() || m_model.browsing().currentURL() != project->url)
                m_model.browsing().open(project->url, HistoryStep::newStep);
            return;
        }
        const SidebarItem::Node* node = only.asNode();
        // A project's music is heard in place, not opened.
        if (node && node->section == SidebarItem::Node::Section::project &&
            GalleryScanner::isAudio(node->url)) {
            m_model.editing().togglePreview(node->url);
            return;
        }
        // A lone file of the open folder falls through to choose() and is shown there. A lone
        // folder falls through too, but choose() finds no file in it and does nothing.
        if (node && !node->isFolder && !m_open.isInOpenFolder(node->url)) {
            m_model.browsing().open(node->url, HistoryStep::newStep);
            return;
        }
    }
    choose(chosen, added);
}

void SidebarSelection::choose(const QSet<SidebarItem>& chosen, const QSet<SidebarItem>& added) {
    // A set of paths, not of rows: one file chosen in two sections counts once and is shown as a
    // single item.
    QSet<QString> files;
    for (const SidebarItem& item : chosen) {
        const SidebarItem::Node* node = item.asNode();
        if (node && !node->isFolder && m_open.isInOpenFolder(node->url))
            files.insert(node->url);
    }
    if (files.isEmpty())
        return;
    if (files.size() == 1) {
        m_model.browsing().showItem(*files.begin());
        return;
    }
    // The current item comes from the rows just added. When the choice only shrank there is none,
    // and one of the remaining files is taken, in no particular order.
    std::optional<QString> current;
    for (const SidebarItem& item : added) {
        const SidebarItem::Node* node = item.asNode();
        if (node && !node->isFolder) {
            current = node->url;
            break;
        }
    }
    m_model.browsing().setSelection(files, current ? current : *files.begin());
}

const QSet<SidebarItem>& SidebarSelection::highlighted() const {
    return m_open.highlighted();
}

void SidebarSelection::setHighlighted(QSet<SidebarItem> rows) {
    m_open.setHighlighted(std::move(rows));
}

void SidebarSelection::folderChanged(const std::optional<QString>& folder) {
    if (highlighted().size() != 1)
        return;
    const SidebarItem& only = *highlighted().begin();
    const SidebarItem::Node* node = only.asNode();
    const std::optional<QString> url = node ? std::optional(node->url) : std::nullopt;
    if (url == folder)
        return;
    // Reached only when the row is not the new folder. A file row stays highlighted; a folder row,
    // or a row that is no node, such as a project, goes.
    if (!node || node->isFolder)
        setHighlighted({});
}
