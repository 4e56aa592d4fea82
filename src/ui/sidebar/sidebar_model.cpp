/*
 * Presents the sidebar as a Qt item model over a tree of Row objects under an invisible top row.
 * Indexes carry a pointer to their Row; folder rows take their contents from the FolderLoader,
 * which is asked when a view wants to fetch and reports back by signal. Changes to the gallery
 * model and the rename state go through one coalescer to a refresh, while changes to the live
 * state go through another that only redraws a few rows. Rows also convert to SidebarItem tags and
 * back, so that a selection can be held without an index.
 */
#include "ui/sidebar/sidebar_model.h"

#include "core/display_names.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/rename_state.h"
#include "model/sidebar_live.h"
#include "platform/coalescer.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "ui/commands/commands.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/sidebar/folder_loader.h"
#include "ui/sidebar/sidebar_model_row.h"

#include <QKeySequence>

namespace {

// Only the tree sections reach this with a meaning of their own; whatever isn't Recents or Results
// counts as Locations. Project rows get their tag section directly in itemAt.
SidebarItem::Node::Section tagSection(SidebarModel::Section section) {
    switch (section) {
    case SidebarModel::Section::recents:
        return SidebarItem::Node::Section::recents;
    case SidebarModel::Section::results:
        return SidebarItem::Node::Section::results;
    default:
        return SidebarItem::Node::Section::locations;
    }
}

} // namespace

// The top row has no parent and is never shown: it stands for the invalid index. The sections are
// placed before the signals are connected, so a handler finds the tree built.
SidebarModel::SidebarModel(GalleryModel& model, FolderLoader& loader, CurrentRowMarks& marks,
                           QObject* parent)
    : QAbstractItemModel(parent), m_model(model), m_loader(loader), m_marks(marks),
      m_top(Row::make(Kind::section, Section::library, nullptr)),
      m_shown(SidebarSnapshot::of(model)), m_refresh(new Coalescer([this] { refresh(); }, this)),
      m_liveRefresh(new Coalescer(
          [this] {
              // The library and project sections must both be among the top rows here, as they are
              // followed without a test. Redrawing leaves the structure of the tree alone.
              if (Row* liked = childOfKind(*section(Section::library), Kind::liked))
                  redraw(*liked);
              // A music row's button follows the file being heard.
              for (const auto& project : section(Section::project)->children) {
                  for (const auto& row : project->children)
                      redraw(*row);
              }
          },
          this)) {
    placeSections();
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
    connect(&model.files().renameState(), &RenameState::willChange, m_refresh, &Coalescer::trigger);
    connect(&model.sidebarLive(), &SidebarLive::willChange, m_liveRefresh, &Coalescer::trigger);
    connect(&model, &GalleryModel::folderContentsChanged, this, &SidebarModel::refreshFolder);
    connect(&model, &GalleryModel::folderOrderChanged, &loader, &FolderLoader::reorder);
    connect(&loader, &FolderLoader::listed, this, &SidebarModel::listed);
    // The loader has settled what some paths are, which can affect roots in more than one section,
    // so this syncs without naming one; the UserFolders signal below concerns Locations alone.
    connect(&loader, &FolderLoader::resolved, this, [this] { syncRoots(); });
    connect(&UserFolders::shared(), &UserFolders::changed, this,
            [this] { syncRoots(Section::locations, rootsOf(Section::locations)); });
    // A mark names a path, not a row, and one path may show in several trees, so the redraw goes
    // by url.
    connect(&marks, &CurrentRowMarks::markChanged, this,
            [this](const QString& url) { redrawRowsOf(url); });
}

SidebarModel::~SidebarModel() = default;

// The invalid index gives the top row, so methods that take a parent need no special case for the
// top level. Methods about a single row must test validity themselves.
SidebarModel::Row* SidebarModel::rowAt(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Row*>(index.internalPointer()) : m_top.get();
}

QModelIndex SidebarModel::indexOf(const Row& row) const {
    if (&row == m_top.get())
        return {};
    // The index keeps the bare address of the Row, so a Row must not be moved or freed while an
    // index to it is in use. Its position must equal its place among its parent's children, or
    // parent() and index() would disagree.
    return createIndex(row.position, 0, const_cast<Row*>(&row));
}

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
    const Row* above = rowAt(parent);
    if (column != 0 || row < 0 || row >= int(above->children.size()))
        return {};
    return indexOf(*above->children[size_t(row)]);
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    // A section's parent is the top row, which turns into the invalid index, as Qt expects for
    // top-level rows. Any other row needs a parent pointer that is set.
    return indexOf(*rowAt(child)->parent);
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children. The invalid index has column -1, so it passes and counts the
    // sections.
    if (parent.column() > 0)
        return 0;
    return int(rowAt(parent)->children.size());
}

int SidebarModel::columnCount(const QModelIndex&) const {
    return 1;
}

// A folder not listed yet can be opened; once listed, only when it has something to show.
bool SidebarModel::hasChildren(const QModelIndex& parent) const {
    const Row* row = rowAt(parent);
    if (row->kind == Kind::node && row->node->isFolder())
        return row->node->state() != FolderItem::Children::none;
    return !row->children.empty();
}

// True for a folder that was never listed and for one whose listing is stale. While a listing is
// under way it is false, so a view doesn't keep asking for the same folder.
bool SidebarModel::canFetchMore(const QModelIndex& parent) const {
    const Row* row = rowAt(parent);
    if (row->kind != Kind::node || !row->node->isFolder() || row->node->isLoading())
        return false;
    return row->node->state() == FolderItem::Children::notLoaded || row->node->isStale();
}

void SidebarModel::fetchMore(const QModelIndex& parent) {
    ensureListed(parent);
}

// Asks the loader for the folder's children and drops the result; the rows are put in by the
// listed slot, connected in the constructor. Rows that aren't tree nodes are ignored.
void SidebarModel::ensureListed(const QModelIndex& index) {
    const Row* row = rowAt(index);
    if (row->kind == Kind::node)
        m_loader.children(*row->node);
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    const Row* row = rowAt(index);
    if (!index.isValid())
        return {};
    // Kind and badge apply to any row, so they are answered before the split by kind; a row
    // without a badge gives 0.
    if (role == kindRole)
        return int(row->kind);
    if (role == badgeRole)
        return badge(*row);
    switch (row->kind) {
    case Kind::node:
        return nodeData(*row, role);
    case Kind::project:
    case Kind::projectMedia:
        return projectData(*row, role);
    default:
        return fixedData(*row, role);
    }
}

QVariant SidebarModel::nodeData(const Row& row, int role) const {
    const QString& url = row.node->url();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayNames::name(url);
    case Qt::ToolTipRole:
        return row.node->isFolder() ? tr("%1 · double-click to open").arg(url) : url;
    case pathRole:
        return url;
    case isFolderRole:
        // A recent folder or a location stands for a folder, also once it is gone.
        return row.node->isFolder() || (url == row.root && row.section != Section::results);
    case currentRole:
        return isCurrent(row);
    // Only the result itself names its folder, not the files under a folder that was found. A
    // result /a/b/c.jpg gives the display name of /a/b.
    case locationRole:
        if (row.section == Section::results && url == row.root)
            return DisplayNames::name(paths::parent(url));
        return {};
    default:
        return {};
    }
}

QVariant SidebarModel::fixedData(const Row& row, int role) const {
    struct Look {
        QString title{};
        QString symbol{};
        QString help{};
    };
    // Kinds with a look of their own return from the first switch. The rest fall through to the
    // second, which names the section, so a new fixed kind without a case here would show its
    // section's title.
    const auto look = [&]() -> Look {
        switch (row.kind) {
        case Kind::newFolder:
            return {.title = tr("New Folder…"),
                    .symbol = QStringLiteral("folder.badge.plus"),
                    .help = tr("Create a folder and send likes to it (%1)")
                                .arg(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)
                                         .toString(QKeySequence::NativeText))};
        case Kind::trash:
            return {.title = tr("Trash"),
                    .symbol = QStringLiteral("trash"),
                    .help = tr("Show the Trash in File Manager")};
        case Kind::all:
            return {.title = tr("All"), .symbol = QStringLiteral("photo.on.rectangle")};
        case Kind::liked:
            return {.title = m_model.sidebarLive().state().likedName,
                    .symbol = QStringLiteral("heart")};
        case Kind::projectPlaceholder:
            return {.title = tr("Edit a video, or drop one here"),
                    .symbol = QStringLiteral("square.stack.3d.up")};
        case Kind::addMedia:
            return {.title = tr("Add Media…"),
                    .symbol = QStringLiteral("plus"),
                    .help = tr("Add videos, photos or music to this project. You can also drop "
                               "files on its row.")};
        case Kind::noResults:
            return {tr("No Results"), {}, {}};
        default:
            break;
        }
        switch (row.section) {
        case Section::library:
            return {tr("Library"), {}, {}};
        case Section::project:
            return {tr("Project"), {}, {}};
        case Section::results:
            // "Searching…" shows only until the first result comes; with one path found it reads
            // "Results", even if the search still runs. setResults tests the same condition to
            // know when to redraw the heading.
            return {m_searching && m_results.isEmpty() ? tr("Searching…") : tr("Results"), {}, {}};
        case Section::recents:
            return {tr("Recents"), {}, {}};
        case Section::locations:
            return {tr("Locations"), {}, {}};
        }
        return {};
    }();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return look.title;
    case Qt::ToolTipRole:
        // An invalid QVariant tells the view there is no help, where an empty string would still
        // be a value.
        return look.help.isEmpty() ? QVariant() : QVariant(look.help);
    case symbolRole:
        return look.symbol.isEmpty() ? QVariant() : QVariant(look.symbol);
    default:
        return {};
    }
}

int SidebarModel::badge(const Row& row) const {
    switch (row.kind) {
    case Kind::trash:
        return m_trashBadge;
    case Kind::all:
        // This counts the images the browsing model holds now, so with none the badge is 0 and the
        // row is also disabled in flags().
        return int(m_model.browsing().images().size());
    case Kind::liked:
        return m_model.sidebarLive().state().likedCount;
    default:
        return 0;
    }
}

// A folder is current while it is open; a file through its mark, so that stepping through the
// photos redraws only the two rows concerned.
bool SidebarModel::isCurrent(const Row& row) const {
    if (row.node->isFolder())
        return m_model.browsing().folder() == row.node->url();
    // The mark is asked by path, so the same file is current in each tree that shows it.
    return m_marks.isCurrent(row.node->url());
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    const Row* row = rowAt(index);
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (row->kind) {
    case Kind::all:
    case Kind::liked:
        // Nothing to filter without a listing.
        if (m_model.browsing().images().isEmpty())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Kind::project:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Kind::projectMedia:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    case Kind::node:
        // File rows drag out; drops are the tree's own to judge.
        if (row->node && !row->node->isFolder())
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    default:
        // Headings and rows that act as buttons stay enabled but can't be selected, so they never
        // become part of the selection.
        return Qt::ItemIsEnabled;
    }
}

std::optional<SidebarItem> SidebarModel::itemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return std::nullopt;
    const Row* row = rowAt(index);
    switch (row->kind) {
    case Kind::all:
        return SidebarItem::all();
    case Kind::liked:
        return SidebarItem::liked();
    case Kind::node:
        // The tag holds the row's section and root beside its path, since the path alone would not
        // tell apart two rows of one folder in different trees.
        return SidebarItem::node(
            {tagSection(row->section), row->root, row->node->url(), row->node->isFolder()});
    case Kind::project:
        return SidebarItem::project(row->url);
    case Kind::projectMedia:
        // The root is the project's video and the url the media file; indexOf uses both to find
        // the row again.
        return SidebarItem::node({SidebarItem::Node::Section::project, row->root, row->url, false});
    default:
        return std::nullopt;
    }
}

// The reverse of itemAt. It gives the invalid index when a tree tag has no row now, for instance
// when its folder isn't listed. The library section with its All and Liked rows must be in place,
// as they are followed without a test.
QModelIndex SidebarModel::indexOf(const SidebarItem& item) const {
    const Row* library = section(Section::library);
    if (item.isAll())
        return indexOf(*childOfKind(*library, Kind::all));
    if (item.isLiked())
        return indexOf(*childOfKind(*library, Kind::liked));
    if (const SidebarItem::Project* project = item.asProject())
        return indexOf(projectRow(project->url, std::nullopt));
    const SidebarItem::Node* tag = item.asNode();
    if (tag && tag->section == SidebarItem::Node::Section::project)
        return indexOf(projectRow(tag->root, tag->url));
    const FolderItem* node = tag ? m_loader.find(tag->url) : nullptr;
    if (!node)
        return {};
    // One loader item can stand behind several rows. If /home/a/Pictures shows under Recents and
    // under Locations, both rows share the item, and section and root pick the right one. The
    // folder flag must match too, so a tag made for a file doesn't find a folder of the same path.
    for (Row* row : m_rowsOfNode.values(node)) {
        if (tagSection(row->section) == tag->section && row->root == tag->root &&
            node->isFolder() == tag->isFolder)
            return indexOf(*row);
    }
    return {};
}

// Gives null when the section isn't placed at the moment, so a caller must test the result unless
// it knows the section is there.
SidebarModel::Row* SidebarModel::section(Section section) const {
    for (const auto& row : m_top->children) {
        if (row->section == section)
            return row.get();
    }
    return nullptr;
}

SidebarModel::Row* SidebarModel::childOfKind(const Row& parent, Kind kind) const {
    for (const auto& row : parent.children) {
        if (row->kind == kind)
            return row.get();
    }
    return nullptr;
}

QModelIndex SidebarModel::sectionIndex(Section which) const {
    const Row* row = section(which);
    return row ? indexOf(*row) : QModelIndex();
}

std::optional<SidebarModel::Section> SidebarModel::sectionAt(const QModelIndex& index) const {
    if (!index.isValid())
        return std::nullopt;
    // Any row answers with the section it belongs to, not just the headings.
    return rowAt(index)->section;
}

// Runs the rows that work as buttons and does nothing for others. An invalid index gives the top
// row, a section, and so does nothing either.
void SidebarModel::press(const QModelIndex& index) {
    switch (rowAt(index)->kind) {
    case Kind::newFolder:
        m_model.files().createFolder();
        break;
    case Kind::trash:
        Commands::get("trashFolder").run(m_model);
        break;
    case Kind::addMedia:
        // The root of this row names the project that takes the media.
        m_model.projects().importMedia(rowAt(index)->root);
        break;
    default:
        break;
    }
}

void SidebarModel::setQuery(const QString& query) {
    const bool wasSearching = !m_query.isEmpty();
    m_query = query;
    // The sections are placed again only when the query turns from empty to filled or back. Going
    // from "a" to "ab" keeps the tree, and going from "ab" to "" places them anew.
    if (wasSearching != !query.isEmpty())
        placeSections();
}

void SidebarModel::setResults(const QStringList& paths, bool searching) {
    // Must be worked out before the members are overwritten below. With a search running and no
    // paths yet, the first path turns the heading from "Searching…" to "Results", so this is true;
    // a second path leaves it false.
    const bool headingChanged =
        (m_searching && m_results.isEmpty()) != (searching && paths.isEmpty());
    m_results = paths;
    m_searching = searching;
    m_loader.resolve(paths);
    syncRoots(Section::results, paths);
    // The section may be absent, for example when results arrive after the query was cleared, so
    // it is tested before the redraw.
    if (Row* results = section(Section::results); results && headingChanged)
        redraw(*results);
}

// No value means the folder isn't known or wasn't listed yet; an empty list means it was listed
// and holds no files. For a listing of one subfolder and two photos it gives the two photos, in
// the loader's order.
std::optional<QStringList> SidebarModel::listedFiles(const QString& folder) const {
    const FolderItem* node = m_loader.find(folder);
    if (!node || node->state() == FolderItem::Children::notLoaded)
        return std::nullopt;
    QStringList files;
    for (const FolderItem* child : node->loaded()) {
        if (!child->isFolder())
            files.append(child->url());
    }
    return files;
}
