#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QSet>

#include <optional>

class CellMotion;
class Coalescer;
class GalleryListModel;
class GalleryModel;
class ImagePipeline;
class QMenu;
class ThumbnailDelegate;
class ThumbnailLoader;

// What the filmstrip and the grid share: cells painted by ThumbnailDelegate over the rows of
// GalleryListModel, clicks passed to the model with the modifier keys held when the button comes
// up, the item menu on a right-click, and thumbnails asked for only while the view shows: for
// the cells on screen and, ahead of scrolling, those within one cell of its edges. The view
// never changes the model's selection itself.
class ThumbnailView : public QListView {
    Q_OBJECT
public:
    ThumbnailView(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
                  QWidget* parent = nullptr);

    // The menu of a right-click on the item at row; the caller owns it.
    QMenu* menuFor(int row);
    ThumbnailLoader& loader() const { return *m_loader; }
    ThumbnailDelegate& cells() const { return *m_delegate; }
    CellMotion& motion() const { return *m_motion; }

protected:
    // The current item changed, the rows changed (the filter, a sort, items that left or came),
    // or the view came on screen (appearing true): the current item's cell is scrolled into view.
    virtual void reveal(const QModelIndex& current, bool appearing) = 0;
    // Another model change the view follows; the base keeps the marks and the current item.
    virtual void follow() {}
    // After a change of the cell size.
    void cellSizeChanged();
    GalleryModel& gallery() const { return m_model; }
    QString pathAt(const QModelIndex& index) const;
    // The button's coming up then clicks nothing (a double click that acted itself).
    void forgetPress();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    bool onScreen(const QModelIndex& index) const;
    void pictureArrived(const QModelIndex& index);
    void marksChanged(const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles);
    QModelIndex currentRow() const;
    void markRows();
    void followScrolling();
    QRect nearRect() const;
    void dropFarLoads();
    void prefetchNear();
    void fitCutPictures();

    GalleryModel& m_model;
    GalleryListModel& m_rows;
    ThumbnailLoader* m_loader;
    ThumbnailDelegate* m_delegate;
    CellMotion* m_motion;
    Coalescer* m_refresh;
    std::optional<QString> m_current;
    // The rows changed since the last refresh: the current item's cell may lie elsewhere now.
    bool m_rowsChanged = false;
    // The cell the left button went down on, while it is down.
    QPersistentModelIndex m_pressed;
    bool m_multi = false;
    // The paths of the rows the view's selection holds.
    QSet<QString> m_marked;
};
