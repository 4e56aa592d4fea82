/*
 * Joins the search field, the tree, its rows, the stored selection and the row animations into the
 * sidebar. A click travels from the tree's selection through chosen() into
 * SidebarSelection::write(), and showSelection() then lays what read() answers back onto the tree.
 * Model changes arrive through followed(), and new rows pass through the expansion methods before
 * the selection is laid on them again. While m_quiet is up, chosen() and rememberExpansion() do
 * nothing, which keeps changes made by code from being taken for the user's.
 */
#include "ui/sidebar/sidebar_view.h"

#include "core/motion.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "platform/coalescer.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "ui/common/drag_state.h"
#include "ui/common/inline_rename_field.h"
#include "ui/common/thumbnail_loader.h"
#include "ui/sidebar/row_exit.h"
#include "ui/sidebar/row_fades.h"
#include "ui/sidebar/sidebar_delegate.h"
#include "ui/sidebar/sidebar_highlight.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_open.h"
#include "ui/sidebar/sidebar_snapshot.h"
#include "ui/sidebar/sidebar_tree.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

// rememberExpansion() writes under these keys and expandShown() reads them back. Changing a string
// loses the state the user left.
const QString SidebarView::recentsExpandedKey = QStringLiteral("sidebar.recentsExpanded");
const QString SidebarView::locationsExpandedKey = QStringLiteral("sidebar.locationsExpanded");

namespace {

// Null means that the section's state is not kept. An index without a section ends there too,
// since an empty optional equals neither value.
const QString* expansionKey(std::optional<SidebarModel::Section> section) {
    if (section == SidebarModel::Section::recents)
        return &SidebarView::recentsExpandedKey;
    if (section == SidebarModel::Section::locations)
        return &SidebarView::locationsExpandedKey;
    return nullptr;
}

} // namespace

// SidebarSelection keeps a reference to *m_open, SidebarTree one to *m_rows, and each RowFades
// gets m_tree. Members are built in the order the class declares them, not in the order written
// here, so the ones used must be declared before their users.
SidebarView::SidebarView(GalleryModel& model, ImagePipeline& pipeline, FolderLoader& loader,
                         CurrentRowMarks& marks, DragState& drags, QWidget* parent)
    : QWidget(parent), m_model(model), m_open(new SidebarOpen(model, this)),
      m_selection(model, *m_open), m_rows(new SidebarModel(model, loader, marks, this)),
      m_thumbnails(new ThumbnailLoader(pipeline, this)), m_search(new QLineEdit(this)),
      m_tree(new SidebarTree(*m_rows, drags, pipeline, this)), m_pictures(new RowFades(m_tree)),
      m_arrivals(new RowFades(m_tree)), m_dots(new RowFades(m_tree)),
      m_reselect(new Coalescer([this] { showSelection(); }, this)) {
    m_search->setPlaceholderText(tr("Search"));
    m_search->setAccessibleName(tr("Search"));
    m_tree->setAccessibleName(tr("Sidebar"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    m_tree->setItemDelegate(
        new SidebarDelegate(*m_thumbnails, drags, {m_pictures, m_arrivals, m_dots}, m_tree));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_search);
    layout->addWidget(m_tree);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_rows->setQuery(text);
        emit queryChanged(text);
    });
    // The tree's constructor has already set its model. Setting another later would give the tree
    // a new selection model, and this connection would stay with the old one.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::chosen);
    connect(m_rows, &SidebarModel::followed, this, &SidebarView::followed);
    connect(m_open, &SidebarOpen::highlightedChanged, m_reselect, &Coalescer::trigger);
    connect(m_open, &SidebarOpen::scrollTo, this, &SidebarView::bringIntoSight);
    connect(m_tree, &SidebarTree::arranged, this, [this](const QList<SidebarItem>& rows) {
        highlight({rows.cbegin(), rows.cend()});
    });
    connect(&drags, &DragState::draggingChanged, m_tree->viewport(), qOverload<>(&QWidget::update));
    // Slots run in the order they are connected. The tree connected itself to the model in
    // setModel(), so it knows the new rows before expandShown() and reopenFolders() open any of
    // them.
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &SidebarView::expandShown);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &SidebarView::reopenFolders);
    connect(m_rows, &QAbstractItemModel::rowsInserted, m_reselect, &Coalescer::trigger);
    // Rows leaving the list are no choice of the user's.
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_quiet = true; });
    // The tree's selection drops removed rows without write() hearing of it, so the stored rows
    // are shown once more when the removal is over.
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_quiet = false;
        m_reselect->trigger();
    });
    connect(m_tree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { rememberExpansion(index, true); });
    connect(m_tree, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { rememberExpansion(index, false); });
    connect(m_tree, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (const std::optional<SidebarItem> item = m_rows->itemAt(index))
            emit activated(*item);
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &SidebarView::requestMenu);
    connect(m_thumbnails, &ThumbnailLoader::arrived, m_tree, [this](const QModelIndex& index) {
        m_pictures->start(index);
        m_tree->update(index);
    });
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &SidebarView::rowsCame);
    // The signal before the removal is used because rowsLeaving() still needs the rows' indexes,
    // data and places on screen.
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, &SidebarView::rowsLeaving);
    connect(m_rows, &QAbstractItemModel::dataChanged, this, &SidebarView::followEditingDots);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SidebarView::dropFarLoads);
    // Rows that were there before the connections brought no rowsInserted, so they are opened by
    // hand. An empty list gives a last row of -1 and the loop does not run.
    expandShown({}, 0, m_rows->rowCount() - 1);
    showSelection();
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps Escape from the line edit; other keys and events go on as usual.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit searchLeft();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::setResults(const QStringList& paths, bool searching) {
    m_rows->setResults(paths, searching);
}

// Stores the rows without going through write(), so nothing is opened, played or filtered.
void SidebarView::highlight(QSet<SidebarItem> rows) {
    m_selection.setHighlighted(std::move(rows));
    showSelection();
}

void SidebarView::chosen() {
    // Without this, rows selected by showSelection() or dropped with removed rows would count as a
    // choice and could open a file.
    if (m_quiet)
        return;
    QSet<SidebarItem> chosen;
    // The whole selection is read, not just what changed, because write() works out the added rows
    // itself.
    for (const QModelIndex& index : m_tree->selectionModel()->selectedIndexes()) {
        if (const std::optional<SidebarItem> item = m_rows->itemAt(index))
            chosen.insert(*item);
    }
    m_selection.write(chosen);
    // What is stored can differ from what was clicked. A click on Liked stores no row, and read()
    // then answers Liked from the filter.
    showSelection();
}

// The list shows what the selection reads, changing its own selection only on a difference.
void SidebarView::showSelection() {
    QItemSelection shown;
    for (const SidebarItem& item : m_selection.read()) {
        // A stored row that is not in the list now is only skipped, not forgotten; it is selected
        // again when its row comes in.
        const QModelIndex index = m_rows->indexOf(item);
        if (index.isValid())
            shown.select(index, index);
    }
    QItemSelectionModel& selectionModel = *m_tree->selectionModel();
    // Selected indexes come in no fixed order, so both lists are sorted before they are compared.
    QModelIndexList wanted = shown.indexes();
    QModelIndexList has = selectionModel.selectedIndexes();
    std::sort(wanted.begin(), wanted.end());
    std::sort(has.begin(), has.end());
    if (wanted == has)
        return;
    // chosen() runs inside select(). Left to act, it would write back only the rows in the list
    // and lose the stored ones that are not.
    m_quiet = true;
    selectionModel.select(shown, QItemSelectionModel::ClearAndSelect);
    m_quiet = false;
}

void SidebarView::followed(const SidebarSnapshot& before, const SidebarSnapshot& now) {
    // The outdated folder or project row goes before the selection is shown, so that it is not
    // laid onto the tree again.
    if (before.folder != now.folder)
        m_selection.folderChanged(now.folder);
    showSelection();
    showRenameField(now);
}

// Sections come in open, except Recents and Locations, which open as the user left them.
void SidebarView::expandShown(const QModelIndex& parent, int first, int last) {
    // Under a valid parent the new rows are no sections, and only projects among them come in
    // open.
    if (parent.isValid())
        return openProjects(parent, first, last);
    for (int row = first; row <= last; ++row) {
        const QModelIndex section = m_rows->index(row, 0);
        const QString* key = expansionKey(m_rows->sectionAt(section));
        // A section without a key opens, and so does one whose setting was never written. Only a
        // stored false keeps it closed.
        const bool open = !key || Settings::current().boolean(*key).value_or(true);
        // The old value is put back rather than false, so that a caller that had already raised
        // the flag keeps it raised. rememberExpansion() would otherwise store what this code
        // opens.
        const bool wasQuiet = std::exchange(m_quiet, true);
        m_tree->setExpanded(section, open);
        m_quiet = wasQuiet;
        // Projects read at start come in with their section.
        if (const int projects = m_rows->rowCount(section); projects > 0)
            openProjects(section, 0, projects - 1);
    }
}

// A project comes in open unless the user closed it earlier in the run.
void SidebarView::openProjects(const QModelIndex& parent, int first, int last) {
    // Projects lie directly under the section heading. A parent that has a parent itself is deeper
    // in the section, where the rows are no projects to open.
    if (m_rows->sectionAt(parent) != SidebarModel::Section::project || parent.parent().isValid())
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_rows->index(row, 0, parent);
        const std::optional<QString> project = m_rows->projectAt(index);
        if (!project || m_collapsedProjects.contains(*project))
            continue;
        const bool wasQuiet = std::exchange(m_quiet, true);
        m_tree->expand(index);
        m_quiet = wasQuiet;
    }
}

// Rows come in with the rows under them: every folder row among them that was open opens again.
// A folder whose listing is still to come opens when its rows come. A listing can bring thousands
// of rows at once, so only sections and folders are looked at.
void SidebarView::reopenFolders(const QModelIndex& parent, int first, int last) {
    // Saves the walk over the new rows as long as no folder is remembered as open.
    if (m_openFolders.isEmpty())
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_rows->index(row, 0, parent);
        // Top rows are sections and pass without being folders; below them, files are skipped
        // before the dearer itemAt().
        if (parent.isValid() && !index.data(SidebarModel::isFolderRole).toBool())
            continue;
        const std::optional<SidebarItem> item = m_rows->itemAt(index);
        if (item && m_openFolders.contains(*item)) {
            const bool wasQuiet = std::exchange(m_quiet, true);
            m_tree->expand(index);
            m_quiet = wasQuiet;
        }
        // This comes after expand(), so a folder opened just above is entered as well. With A and
        // A/B remembered, A opens first and the walk inside it then opens B. Rows that are closed
        // are not entered.
        if (const int count = m_rows->rowCount(index); count > 0 && m_tree->isExpanded(index))
            reopenFolders(index, 0, count - 1);
    }
}

void SidebarView::rememberExpansion(const QModelIndex& index, bool expanded) {
    if (m_quiet)
        return;
    // Projects come in open, so the closed ones are remembered; folders come in closed, so the
    // open ones are. Both sets belong to the view and are not written to the settings.
    if (index.parent().isValid()) {
        const std::optional<SidebarItem> item = m_rows->itemAt(index);
        if (const SidebarItem::Project* project = item ? item->asProject() : nullptr) {
            if (expanded)
                m_collapsedProjects.remove(project->url);
            else
                m_collapsedProjects.insert(project->url);
            return;
        }
        if (item && expanded)
            m_openFolders.insert(*item);
        else if (item)
            m_openFolders.remove(*item);
        return;
    }
    // A section without a key cannot stay closed: it is expanded again at once. That brings
    // another call here with expanded true, which does nothing for such a section, so there is no
    // loop.
    if (const QString* key = expansionKey(m_rows->sectionAt(index)))
        Settings::current().setValue(*key, expanded);
    else if (!expanded)
        m_tree->expand(index);
}

void SidebarView::requestMenu(const QPoint& at) {
    const QModelIndex index = m_tree->indexAt(at);
    const std::optional<SidebarItem> clicked = m_rows->itemAt(index);
    // Empty space and rows without an item bring no menu.
    if (!clicked)
        return;
    QList<SidebarItem> items;
    // A click inside the selection means the whole of it, a click outside only the row hit. With a
    // and b selected, a right-click on b gives both and one on c gives c alone; the selection does
    // not change either way.
    if (m_tree->selectionModel()->isSelected(index)) {
        for (const QModelIndex& selected : m_tree->selectionModel()->selectedIndexes()) {
            if (const std::optional<SidebarItem> item = m_rows->itemAt(selected))
                items.append(*item);
        }
    } else {
        items.append(*clicked);
    }
    // The tree reports the point in its viewport's coordinates, so it is the viewport that maps it
    // to the screen.
    emit contextMenuRequested(items, m_tree->viewport()->mapToGlobal(at));
}

// The Trash row comes in materializing when the first file goes to the Trash. A project row
// comes with its green dot, if it has one, as it stands.
void SidebarView::rowsCame(const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_rows->index(row, 0, parent);
        const auto kind = SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt());
        if (kind == SidebarModel::Kind::trash)
            m_arrivals->start(index, Motion::snappy());
        // Recorded without starting a fade. followEditingDots() then finds no difference for this
        // project and leaves the dot as it is.
        if (kind == SidebarModel::Kind::project && index.data(SidebarModel::currentRole).toBool())
            m_editing.insert(index.data(SidebarModel::pathRole).toString());
    }
}

// The green dot of the project being edited scales and fades in as its video opens, and out as
// another item opens.
void SidebarView::followEditingDots(const QModelIndex& first, const QModelIndex& last) {
    // Data changes arrive for other reasons too, so each project's state is compared with
    // m_editing. A project that becomes current is inserted and its dot starts; the next change
    // finds it there and starts nothing. The set holds paths, which stay right when rows above
    // come or go.
    for (int row = first.row(); row <= last.row(); ++row) {
        const QModelIndex index = m_rows->index(row, 0, first.parent());
        if (SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt()) !=
            SidebarModel::Kind::project)
            continue;
        const QString video = index.data(SidebarModel::pathRole).toString();
        const bool editing = index.data(SidebarModel::currentRole).toBool();
        if (editing == m_editing.contains(video))
            continue;
        if (editing)
            m_editing.insert(video);
        else
            m_editing.remove(video);
        m_dots->start(index, Motion::snappy());
    }
}

// It goes the same way when the last one is put back.
void SidebarView::rowsLeaving(const QModelIndex& parent, int first, int last) {
    // The Trash row lies in the Library section, so removals elsewhere, such as a long folder
    // listing, are passed over without looking at their rows.
    if (parent != m_rows->sectionIndex(SidebarModel::Section::library))
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_rows->index(row, 0, parent);
        if (SidebarModel::Kind(index.data(SidebarModel::kindRole).toInt()) ==
            SidebarModel::Kind::trash)
            RowExit::start(*m_tree, index, Motion::snappy());
    }
}

// Thumbnails are decoded only for rows on screen; loads for rows scrolled away stop.
void SidebarView::dropFarLoads() {
    // Both rectangles are in viewport coordinates. A row inside a closed folder has an empty
    // rectangle, which intersects nothing, so its load is dropped as well.
    const QRect visible = m_tree->viewport()->rect();
    m_thumbnails->keepOnly(
        [&](const QModelIndex& index) { return m_tree->visualRect(index).intersects(visible); });
}

void SidebarView::bringIntoSight(const SidebarItem& row) {
    const QModelIndex index = m_rows->indexOf(row);
    // QTreeView::scrollTo() also opens closed parents of the row, so a row in a closed folder
    // comes into view.
    if (index.isValid())
        m_tree->scrollTo(index);
}

// A file's name is edited in the row the rename named; a project's title in the project's row.
void SidebarView::showRenameField(const SidebarSnapshot& now) {
    // With no rename under way the index stays invalid, and the code below only takes the old
    // field away.
    QModelIndex index;
    QString name;
    std::function<void(const std::optional<QString>&)> finish;
    // A project's rename goes first: while one is set, a file's rename gets no field.
    if (now.renamingProject) {
        // Copied, because the callback keeps it and runs long after the snapshot passed in may be
        // gone.
        const QString project = *now.renamingProject;
        index = m_rows->indexOf(SidebarItem::project(project));
        name = index.data().toString();
        finish = [this, project](const std::optional<QString>& title) {
            m_model.projects().finishProjectRename(project, title);
        };
    } else if (now.renaming && now.renamingInSidebar && now.renamingRow) {
        const QString url = *now.renaming;
        index = rowOf(url, *now.renamingRow);
        name = paths::lastComponent(url);
        finish = [this, url](const std::optional<QString>& newName) {
            m_model.files().finishRename(url, newName);
        };
    }
    // A field whose row is still the renamed one is left alone, so that a snapshot that changed
    // something else does not cost the user the text typed so far.
    if (m_renaming.isValid() && m_renaming != index)
        m_tree->setIndexWidget(m_renaming, nullptr); // the old field goes
    m_renaming = index;
    if (!index.isValid() || m_tree->indexWidget(index))
        return;
    // The field takes the name's place; the row's icon stays in sight.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(SidebarDelegate::textStart(), 0, 4, 0);
    layout->addWidget(new InlineRenameField(name, std::move(finish)));
    // The tree takes ownership of the holder, which was made without a parent, and of the layout
    // and field inside it.
    m_tree->setIndexWidget(index, holder);
}

// The tree row of the file whose identifier names its section and root.
QModelIndex SidebarView::rowOf(const QString& url, const QString& rowIdentifier) const {
    // Drops the part before the first bar and keeps all the rest, so a root with a bar in it stays
    // whole: "x|/a|b" gives "/a|b".
    const QString root = rowIdentifier.section(u'|', 1, -1);
    using Section = SidebarItem::Node::Section;
    // The section is not read from the identifier. Each of the eight pairings of section and kind
    // builds a node, and the one whose own identifier is the same is the match, so the format
    // stays with SidebarHighlight.
    for (const Section section :
         {Section::recents, Section::locations, Section::results, Section::project}) {
        for (const bool isFolder : {false, true}) {
            const SidebarItem::Node node{section, root, url, isFolder};
            if (SidebarHighlight::rowIdentifier(node) != rowIdentifier)
                continue;
            // A match whose row is not in the list does not end the search; the next pairing may
            // still name a listed row. If none does, the index is invalid and no field is shown.
            if (const QModelIndex index = m_rows->indexOf(SidebarItem::node(node)); index.isValid())
                return index;
        }
    }
    return {};
}
