#pragma once

#include "ui/sidebar/sidebar_item.h"
#include "ui/sidebar/sidebar_selection.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QSet>
#include <QWidget>

class Coalescer;
class CurrentRowMarks;
class DragState;
class FolderLoader;
class GalleryModel;
class ImagePipeline;
class RowFades;
class QLineEdit;
class SidebarModel;
class SidebarOpen;
class SidebarTree;
class ThumbnailLoader;
struct SidebarSnapshot;

// The sidebar column: the search field over the one list of sections. The list's selection and
// the model follow each other through SidebarSelection; which of Recents and Locations are open is
// kept across runs. Menus, opening rows, drags and the search itself are hooked on from outside:
// the view only says what was asked.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    static const QString recentsExpandedKey;
    static const QString locationsExpandedKey;

    SidebarView(GalleryModel& model, ImagePipeline& pipeline, FolderLoader& loader,
                CurrentRowMarks& marks, DragState& drags, QWidget* parent = nullptr);

    QLineEdit& searchField() const { return *m_search; }
    SidebarTree& tree() const { return *m_tree; }
    SidebarModel& rows() const { return *m_rows; }
    SidebarSelection& selection() { return m_selection; }
    SidebarOpen& opener() const { return *m_open; }
    ThumbnailLoader& thumbnails() const { return *m_thumbnails; }
    // Pictures that came after their rows were drawn, fading in.
    const RowFades& pictureFades() const { return *m_pictures; }
    // Rows that came into the list while it was shown, materializing.
    const RowFades& rowArrivals() const { return *m_arrivals; }
    const RowFades& editingDots() const { return *m_dots; }

    // Shows the search's results while the search field holds text.
    void setResults(const QStringList& paths, bool searching);
    // Highlights the rows, as opening a row or dropping files onto the tree does.
    void highlight(QSet<SidebarItem> rows);

signals:
    void queryChanged(const QString& query);
    // Escape in the search field: the keys go back to what the window shows.
    void searchLeft();
    // A right-click: the selection when the clicked row is in it, else the clicked row alone.
    void contextMenuRequested(const QList<SidebarItem>& selection, const QPoint& globalPos);
    // A double-click or Return on a row.
    void activated(const SidebarItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chosen();
    void showSelection();
    void followed(const SidebarSnapshot& before, const SidebarSnapshot& now);
    void expandShown(const QModelIndex& parent, int first, int last);
    void openProjects(const QModelIndex& parent, int first, int last);
    void reopenFolders(const QModelIndex& parent, int first, int last);
    void rememberExpansion(const QModelIndex& index, bool expanded);
    void requestMenu(const QPoint& at);
    void dropFarLoads();
    void rowsCame(const QModelIndex& parent, int first, int last);
    void followEditingDots(const QModelIndex& first, const QModelIndex& last);
    void rowsLeaving(const QModelIndex& parent, int first, int last);
    void bringIntoSight(const SidebarItem& row);
    // The in-place rename field of the row the model's rename names, or none.
    void showRenameField(const SidebarSnapshot& now);
    QModelIndex rowOf(const QString& url, const QString& rowIdentifier) const;

    GalleryModel& m_model;
    SidebarOpen* m_open;
    SidebarSelection m_selection;
    SidebarModel* m_rows;
    ThumbnailLoader* m_thumbnails;
    QLineEdit* m_search;
    SidebarTree* m_tree;
    RowFades* m_pictures;
    RowFades* m_arrivals;
    RowFades* m_dots;
    // The main videos of the project rows that show the green dot.
    QSet<QString> m_editing;
    Coalescer* m_reselect;
    QPersistentModelIndex m_renaming;
    // Set while the view changes the list's selection itself, or rows leave.
    bool m_quiet = false;
    // The folder rows the user opened, kept while their rows are gone (a search shows results in
    // place of their sections, a listing is read again) so they open again when they come back.
    QSet<SidebarItem> m_openFolders;
    // Main videos of the projects the user closed; every other project shows open.
    QSet<QString> m_collapsedProjects;
};
