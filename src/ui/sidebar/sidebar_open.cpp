/*
 * Keeps the set of highlighted sidebar rows and turns opening a row into navigation of the model.
 * Each change of the set goes through setHighlighted, which also writes the single selected file,
 * row or project to the view state. Renames and changes of the current item are compared with the
 * last value seen, and SidebarHighlight works out where the highlight moves.
 */
#include "ui/sidebar/sidebar_open.h"

#include "model/browsing.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "platform/coalescer.h"
#include "platform/paths.h"
#include "ui/sidebar/sidebar_highlight.h"

SidebarOpen::SidebarOpen(GalleryModel& model, QObject* parent)
    : QObject(parent), m_model(model), m_seenRename(model.files().lastRename()),
      m_seenCurrent(model.browsing().currentURL()),
      m_changes(new Coalescer([this] { followRename(); }, this)) {
    connect(&model, &GalleryModel::willChange, m_changes, &Coalescer::trigger);
    connect(&model, &GalleryModel::currentURLChanged, this, &SidebarOpen::followCurrent);
}

void SidebarOpen::setHighlighted(QSet<SidebarItem> rows) {
    const bool changed = rows != m_highlighted;
    m_highlighted = std::move(rows);
    // Reported even when the set is the same, while the signal below is held back unless it
    // differs.
    report();
    if (changed)
        emit highlightedChanged();
}

void SidebarOpen::open(const QString& url, const std::optional<SidebarItem>& row) {
    if (row)
        setHighlighted({*row});
    const SidebarItem::Node* node = row ? row->asNode() : nullptr;
    // A file of the open folder is shown in place, so no history step is added and opening is not
    // emitted.
    if (node && !node->isFolder && isInOpenFolder(url)) {
        m_model.browsing().showItem(url);
        return;
    }
    const std::optional<QString>& folder = m_model.browsing().folder();
    // Opening the folder that is already open stops here, after its row was highlighted above.
    if (folder && paths::standardized(*folder) == paths::standardized(url))
        return;
    m_model.browsing().open(url, HistoryStep::newStep);
    emit opening(url);
}

bool SidebarOpen::isInOpenFolder(const QString& url) const {
    const std::optional<QString>& folder = m_model.browsing().folder();
    // Tests the direct parent: with /a open, /a/x.jpg passes and /a/b/x.jpg does not.
    return folder && paths::standardized(paths::parent(url)) == paths::standardized(*folder);
}

QStringList SidebarOpen::recents(const QStringList& recentFolders) {
    return recentFolders.mid(0, recentsShown);
}

void SidebarOpen::report() {
    // With no row or several highlighted, single is null and all three view state values are
    // cleared.
    const SidebarItem* single = m_highlighted.size() == 1 ? &*m_highlighted.begin() : nullptr;
    const SidebarItem::Node* node = single ? single->asNode() : nullptr;
    const bool file = node && !node->isFolder;
    m_model.view().setSidebarSelectedFile(file ? std::optional(node->url) : std::nullopt);
    m_model.view().setSidebarSelectedRow(
        file ? std::optional(SidebarHighlight::rowIdentifier(*node)) : std::nullopt);
    const SidebarItem::Project* project = single ? single->asProject() : nullptr;
    m_model.view().setSidebarSelectedProject(project ? std::optional(project->url) : std::nullopt);
}

void SidebarOpen::followRename() {
    if (m_model.files().lastRename() == m_seenRename)
        return;
    // Recorded before the highlight moves, so one rename is followed once; a rename reset to none
    // is recorded but moves nothing.
    m_seenRename = m_model.files().lastRename();
    if (m_seenRename)
        setHighlighted(SidebarHighlight::followRename(m_highlighted, *m_seenRename));
}

void SidebarOpen::followCurrent(const std::optional<QString>& url) {
    if (url == m_seenCurrent)
        return;
    m_seenCurrent = url;
    if (const std::optional<SidebarItem> moved =
            SidebarHighlight::followCurrent(m_highlighted, url)) {
        setHighlighted({*moved});
        emit scrollTo(*moved);
    }
}
