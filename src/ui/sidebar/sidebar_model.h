#pragma once

#include "ui/sidebar/sidebar_item.h"
#include "ui/sidebar/sidebar_snapshot.h"

#include <QAbstractItemModel>
#include <QMultiHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Coalescer;
class CurrentRowMarks;
class FolderItem;
class FolderLoader;
class GalleryModel;
struct RowRange;

// The rows of the sidebar: Library (New Folder…, Trash while something was trashed, All, Liked),
// Project, then either the search results or Recents and Locations with their folder trees.
// It follows the model through SidebarSnapshot, once per burst of changes, and changes only the
// rows that differ: rows are inserted, removed or redrawn, never reset, so the view keeps its
// expansion, selection and scrolling. The current item's rows redraw through CurrentRowMarks, the
// Liked row through the model's SidebarLive, a folder's rows when its listing arrives.
class SidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind {
        section,
        newFolder,
        trash,
        all,
        liked,
        projectPlaceholder,
        // A project's own row, its files' rows (the main video first) and its Add Media… row.
        project,
        projectMedia,
        addMedia,
        noResults,
        node
    };
    enum class Section { library, project, results, recents, locations };
    enum Role {
        kindRole = Qt::UserRole + 1,
        pathRole,
        // The row stands for a folder: a folder, or a recent folder or location even once gone.
        isFolderRole,
        // The count a row shows at its end; 0 shows none.
        badgeRole,
        // A folder row of the open folder, or a file row of the current item.
        currentRole,
        // The symbol name of a row drawn with a symbol.
        symbolRole,
        // A search result's containing folder, shown as a second line.
        locationRole,
        // A project's music row whose file is being heard.
        previewingRole,
    };

    SidebarModel(GalleryModel& model, FolderLoader& loader, CurrentRowMarks& marks,
                 QObject* parent = nullptr);
    ~SidebarModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The tag of a row; none for headings, the button rows and the project placeholder.
    std::optional<SidebarItem> itemAt(const QModelIndex& index) const;
    QModelIndex indexOf(const SidebarItem& item) const;
    // The heading row of a section; invalid while the section is not shown.
    QModelIndex sectionIndex(Section section) const;
    std::optional<Section> sectionAt(const QModelIndex& index) const;

    // Lists a shown folder row's folder when it never was, or changed since.
    void ensureListed(const QModelIndex& index);
    // The main video of the project a project row or its file rows belong to.
    std::optional<QString> projectAt(const QModelIndex& index) const;
    // Carries out a click on the New Folder…, the Trash or an Add Media… row.
    void press(const QModelIndex& index);

    // The search field's text: while it is not empty, the results take the place of Recents and
    // Locations.
    void setQuery(const QString& query);
    const QString& query() const { return m_query; }
    // The search's results, best first, and whether it is still looking.
    void setResults(const QStringList& paths, bool searching);

    GalleryModel& gallery() const { return m_model; }
    // The files listed in the folder, in the tree's order; none while it is not listed yet.
    std::optional<QStringList> listedFiles(const QString& folder) const;

    // The folder's rows are listed again: files were made, moved or removed in it.
    void refreshFolder(const QString& folder);

signals:
    // The sidebar's rows follow a new snapshot of the model.
    void followed(const SidebarSnapshot& before, const SidebarSnapshot& now);

private:
    struct Row;

    Row* rowAt(const QModelIndex& index) const;
    QModelIndex indexOf(const Row& row) const;
    Row* section(Section section) const;
    Row* childOfKind(const Row& parent, Kind kind) const;
    // A project's row, or with a file the row of that file in it; the top row when there is none.
    const Row& projectRow(const QString& video, const std::optional<QString>& file) const;
    QVariant nodeData(const Row& row, int role) const;
    QVariant fixedData(const Row& row, int role) const;
    int badge(const Row& row) const;
    bool isCurrent(const Row& row) const;

    void refresh();
    void follow(const SidebarSnapshot& before);
    void placeSections();
    void placeSection(Section section, bool shown);
    void placeTrash();
    void placeProjects();
    void syncProjectRows(Row& project, const EditProject& shown);
    QVariant projectData(const Row& row, int role) const;
    void syncRoots();
    void syncRoots(Section section, const QStringList& paths);
    void syncChildren(Row& row);
    // Turns the rows under parent into one row per key, keeping the rows that stay.
    void syncRows(Row& parent, const QStringList& keys,
                  const std::function<std::unique_ptr<Row>(const QString&)>& make);
    void dropGone(Row& parent, const RowRange& range, QHash<QString, int>& arriving,
                  QMultiHash<QString, Row*>& moving);
    void placeMoving(Row& parent, const QStringList& keys, QMultiHash<QString, Row*>& moving);
    int moveRow(Row& parent, int from, int to);
    void addNew(Row& parent, const QStringList& keys,
                const std::function<std::unique_ptr<Row>(const QString&)>& make);
    void addRows(Row& parent, int first, std::vector<std::unique_ptr<Row>> rows);
    // The results' own line saying a finished search found nothing.
    void placeNoResults(Row& results, bool shown);
    void dropRows(Row& parent, int first, int last);
    std::unique_ptr<Row> makeNodeRow(Row& parent, FolderItem& node, const QString& root,
                                     Section section);
    void remember(Row& row);
    void forget(Row& row);
    void redraw(const Row& row);
    void redrawRowsOf(const QString& url);
    void listed(FolderItem* node);
    QStringList rootsOf(Section section) const;

    GalleryModel& m_model;
    FolderLoader& m_loader;
    CurrentRowMarks& m_marks;
    std::unique_ptr<Row> m_top;
    QMultiHash<const FolderItem*, Row*> m_rowsOfNode;
    SidebarSnapshot m_shown;
    // The Trash row's count as last drawn.
    int m_trashBadge = 0;
    QString m_query;
    QStringList m_results;
    bool m_searching = false;
    Coalescer* m_refresh;
    Coalescer* m_liveRefresh;
};
