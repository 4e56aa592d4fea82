/*
 * Joins the sidebar's view to the file search, the gallery model and the menus, mostly by signals
 * connected once in the constructor. A query goes from the view to the search, and its results
 * come back through showResults(). A request for a context menu fills a set of callbacks that
 * SidebarMenu::make() gets together with the rows, so the entries act through this object. The
 * model and the view are held by reference and must outlive it.
 */
#include "ui/sidebar/sidebar_actions.h"

#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "platform/reveal.h"
#include "platform/symbols.h"
#include "ui/common/project_menus.h"
#include "ui/sidebar/close_project_alert.h"
#include "ui/sidebar/file_name_search.h"
#include "ui/sidebar/new_folder_alert.h"
#include "ui/sidebar/sidebar_menu.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_open.h"
#include "ui/sidebar/sidebar_view.h"

#include <QMenu>

SidebarActions::SidebarActions(GalleryModel& model, SidebarView& view, const QString& searchRoot,
                               QObject* parent)
    : QObject(parent), m_model(model), m_view(view),
      m_search(new FileNameSearch(searchRoot, this)) {
    connect(&view, &SidebarView::queryChanged, m_search, &FileNameSearch::search);
    connect(m_search, &FileNameSearch::resultsChanged, this, &SidebarActions::showResults);
    connect(m_search, &FileNameSearch::searchingChanged, this, &SidebarActions::showResults);
    // The search hears of files that are moved or trashed through the model, so that results
    // already found can follow without a new query.
    connect(&model, &GalleryModel::itemMoved, m_search, &FileNameSearch::followMove);
    connect(&model, &GalleryModel::itemTrashed, m_search, &FileNameSearch::followTrash);
    connect(&view, &SidebarView::contextMenuRequested, this, &SidebarActions::showMenu);
    connect(&view, &SidebarView::activated, this, &SidebarActions::activate);
}

void SidebarActions::askForNewFolder(const QString& folder) {
    NewFolderAlert::ask(m_model, folder, m_view.window());
}

// Serves both search signals: whichever one comes, the view gets the whole list and the searching
// state together, so the two can't drift apart.
void SidebarActions::showResults() {
    QStringList paths;
    for (const SearchHit& hit : m_search->results())
        paths.append(hit.path);
    m_view.setResults(paths, m_search->isSearching());
}

// The menu of a project's own row.
void SidebarActions::addProjectEntries(QMenu& menu, const QString& project) {
    // The menu is also the context object of each connection, so an entry's callback is dropped
    // when the menu is destroyed.
    const auto add = [&menu](const char* symbol, const QString& title, std::function<void()> run) {
        menu.addAction(Symbols::icon(QString::fromLatin1(symbol)), title, &menu, std::move(run));
    };
    // The project is captured by value because the callback runs after this function has returned,
    // when the reference it was given may be gone.
    add("arrow.up.forward.square", tr("Open"),
        [this, project] { m_model.browsing().open(project, HistoryStep::newStep); });
    add("pencil", tr("Rename…"),
        [this, project] { m_model.projects().requestProjectRename(project); });
    add("square.and.arrow.down", tr("Import Media…"),
        [this, project] { m_model.projects().importMedia(project); });
    add("folder", tr("Show in File Manager"), [project] { Reveal::showItems({project}); });
    menu.addSeparator();
    add("xmark.circle", tr("Close Project…"),
        [this, project] { CloseProjectAlert::ask(m_model, project, m_view.window()); });
}

void SidebarActions::showMenu(const QList<SidebarItem>& rows, const QPoint& at) {
    SidebarMenu::Context context;
    context.open = [this](const QString& url, const SidebarItem& row) {
        m_view.opener().open(url, row);
    };
    context.askForNewFolder = [this](const QString& folder) { askForNewFolder(folder); };
    context.projectMenu = [this](QMenu& menu, const QString& project) {
        addProjectEntries(menu, project);
    };
    context.projectItemMenu = [this](QMenu& menu, const SidebarItem::Node& row) {
        // The last argument is true when the row is the root of its own tree.
        ProjectMenus::addItemEntries(menu, m_model, row.url, row.root, row.url == row.root);
    };
    context.addToProject = [this](QMenu& menu, const QStringList& urls) {
        ProjectMenus::addToProject(menu, m_model, urls);
    };
    QMenu* menu = SidebarMenu::make(m_model, rows, context, &m_view);
    if (!menu)
        return;
    // popup() returns at once while the menu is still open, so the menu can't be deleted here; it
    // deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// Only tree and result rows open; the library and project rows act on a single click.
void SidebarActions::activate(const SidebarItem& row) {
    if (const SidebarItem::Node* node = row.asNode())
        m_view.opener().open(node->url, row);
}
