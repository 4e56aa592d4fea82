#pragma once

#include <QHash>
#include <QListView>
#include <QRect>

#include <utility>
#include <vector>

class CellMotion;
class DragState;
class GalleryModel;
class ImagePipeline;
class ProjectCardDelegate;
class ProjectPageModel;
class QMimeData;
class ThumbnailLoader;
class Waveforms;

// One shelf of one project as a grid of square cards, shown in place of the viewer: the import
// card first, then the project's photos and videos, or its music. A click selects a card; a
// double-click opens a photo or video, or plays or stops a music file, as the card's own play
// button does; cards drag out as files; a card's menu is the project file menu. Files dropped
// anywhere on the page, its margins included, join the project, each by itself; a drop that would
// add nothing is refused there, never passed on to the window. Cards that come materialize with
// the snappy motion, cards that go fade away where they were, and the others glide to their new
// places; only cards on or near the screen animate.
class ProjectGrid final : public QListView {
    Q_OBJECT
public:
    static constexpr int spacing = 6;
    static constexpr int margin = 16;

    ProjectGrid(GalleryModel& model, ImagePipeline& pipeline, DragState& drags,
                Waveforms& waveforms, QWidget* parent = nullptr);

    ProjectPageModel& cards() const { return *m_cards; }
    CellMotion& motion() const { return *m_motion; }
    // Columns for the cards' width and the grid's cell size: at least one.
    static int columns(int width, double cellSize);
    // The page's width that the list lays cards out in.
    int cardsWidth() const;
    bool isDropTarget() const { return m_dropTarget; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;

private:
    using Rows = std::pair<int, int>;

    void placeCells();
    // The screen and a screen's height above and below it: where cards animate.
    QRect nearRect() const;
    // Where the card of index lies in the page's content, whatever its scrolling.
    QRect placeOf(const QModelIndex& index) const;
    void noteBefore();
    void leaving(int first, int last);
    void arriving(int first, int last);
    void settle();
    void forget();
    void paintDropHighlight();
    void setDropTarget(bool target);
    QString pathAt(const QModelIndex& index) const;
    QStringList addable(const QMimeData& data, const QObject* source) const;

    GalleryModel& m_model;
    ImagePipeline& m_pipeline;
    DragState& m_drags;
    ProjectPageModel* m_cards;
    ThumbnailLoader* m_thumbnails;
    ProjectCardDelegate* m_delegate;
    CellMotion* m_motion;
    bool m_dropTarget = false;
    // From the first row change of a burst until the cards are laid out anew: where the cards
    // near the screen were drawn before, and the rows that came.
    bool m_changing = false;
    QHash<QString, QRect> m_before;
    std::vector<Rows> m_arrived;
};
