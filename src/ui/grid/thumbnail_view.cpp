#include "ui/grid/thumbnail_view.h"

#include "model/browsing.h"
#include "model/files.h"
#include "model/gallery_list_model.h"
#include "model/gallery_model.h"
#include "platform/coalescer.h"
#include "ui/common/cell_motion.h"
#include "ui/common/item_menu.h"
#include "ui/common/thumbnail_loader.h"
#include "ui/grid/thumbnail_delegate.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <utility>

ThumbnailView::ThumbnailView(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
                             QWidget* parent)
    : QListView(parent), m_model(model), m_rows(rows),
      m_loader(new ThumbnailLoader(pipeline, this)),
      m_delegate(new ThumbnailDelegate(*m_loader, this)),
      m_motion(new CellMotion(viewport(),
                              [this] { return QPoint(horizontalOffset(), verticalOffset()); })),
      m_refresh(new Coalescer([this] { refresh(); }, this)),
      m_current(model.browsing().currentURL()), m_multi(model.browsing().isMultiSelection()) {
    setModel(&rows);
    setItemDelegate(m_delegate);
    m_delegate->setMotion(m_motion);
    m_delegate->setMultiSelection(m_multi);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setUniformItemSizes(true);
    setMovement(Static);
    setFrameShape(NoFrame);
    connect(m_loader, &ThumbnailLoader::arrived, this, &ThumbnailView::pictureArrived);
    connect(&rows, &QAbstractItemModel::dataChanged, this, &ThumbnailView::marksChanged);
    connect(&rows, &QAbstractItemModel::modelReset, m_motion, &CellMotion::clear);
    connect(&model, &GalleryModel::willChange, m_refresh, &Coalescer::trigger);
    // New rows start unmarked.
    const auto remark = [this] {
        m_marked.clear();
        m_rowsChanged = true;
        m_refresh->trigger();
    };
    connect(&rows, &QAbstractItemModel::modelReset, this, remark);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, remark);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_rowsChanged = true;
        m_refresh->trigger();
    });
    markRows();
}

QString ThumbnailView::pathAt(const QModelIndex& index) const {
    return index.data(GalleryListModel::pathRole).toString();
}

QModelIndex ThumbnailView::currentRow() const {
    if (!m_current)
        return {};
    const QModelIndexList found =
        m_rows.match(m_rows.index(0), GalleryListModel::pathRole, *m_current, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void ThumbnailView::refresh() {
    const bool multi = m_model.browsing().isMultiSelection();
    if (multi != m_multi) {
        // A cell keeps its own selection mark when the selection shrinks to one; all redraw.
        m_multi = multi;
        m_delegate->setMultiSelection(multi);
        m_motion->expectAllMarks();
        viewport()->update();
    }
    follow();
    markRows();
    // Rows that came or went move the current item's cell, though the item stays current.
    const bool rowsChanged = std::exchange(m_rowsChanged, false);
    if (m_model.browsing().currentURL() == m_current && !rowsChanged)
        return;
    m_current = m_model.browsing().currentURL();
    if (!isVisible())
        return;
    executeDelayedItemsLayout();
    reveal(currentRow(), false);
}

// Assistive technology reads a row as selected while its cell is current or chosen. The view's
// own selection carries that; clicks never change it, the model's selection does.
void ThumbnailView::markRows() {
    QSet<QString> marked = m_multi ? m_model.browsing().selection() : QSet<QString>();
    if (const std::optional<QString> current = m_model.browsing().currentURL())
        marked.insert(*current);
    if (marked == m_marked)
        return;
    m_marked = std::move(marked);
    QItemSelection rows;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const QModelIndex index = m_rows.index(row);
        if (m_marked.contains(pathAt(index)))
            rows.select(index, index);
    }
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

bool ThumbnailView::onScreen(const QModelIndex& index) const {
    return isVisible() && visualRect(index).intersects(viewport()->rect());
}

// A picture that comes while its cell shows fades in; one that came before shows at once.
void ThumbnailView::pictureArrived(const QModelIndex& index) {
    if (onScreen(index))
        m_motion->expectPicture(pathAt(index));
    update(index);
}

// Mark changes of cells off the screen are not animated.
void ThumbnailView::marksChanged(const QModelIndex& top, const QModelIndex& bottom,
                                 const QList<int>& roles) {
    using Role = GalleryListModel::Role;
    const bool marks = roles.isEmpty() || std::any_of(roles.begin(), roles.end(), [](int role) {
                           return role == Role::likedRole || role == Role::currentRole ||
                                  role == Role::selectedRole;
                       });
    if (!marks)
        return;
    for (int row = top.row(); row <= bottom.row(); ++row) {
        const QModelIndex index = m_rows.index(row);
        if (onScreen(index))
            m_motion->expectMarks(pathAt(index));
    }
}

void ThumbnailView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    m_motion->painted();
}

void ThumbnailView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    doItemsLayout();
    reveal(currentRow(), true);
}

void ThumbnailView::hideEvent(QHideEvent* event) {
    QListView::hideEvent(event);
    m_loader->keepOnly([](const QModelIndex&) { return false; });
}

// A click acts when the button comes up on the cell it went down on, with the modifier keys held
// then; a press that is dragged away from its cell does nothing.
void ThumbnailView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = index;
    event->accept();
}

// The second click of a double click is a click too.
void ThumbnailView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

// The list view's own rubber band and drag selection are not used.
void ThumbnailView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index == pressed)
        m_model.browsing().click(pathAt(index), QGuiApplication::keyboardModifiers());
}

void ThumbnailView::forgetPress() {
    m_pressed = QPersistentModelIndex();
}

QMenu* ThumbnailView::menuFor(int row) {
    const QString path = pathAt(m_rows.index(row));
    return ItemMenu::make(m_model, m_model.files().menuItems(path), this);
}

void ThumbnailView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    QMenu* menu = menuFor(index.row());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ThumbnailView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    followScrolling();
}

void ThumbnailView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    followScrolling();
    fitCutPictures();
}

void ThumbnailView::updateGeometries() {
    QListView::updateGeometries();
    followScrolling();
}

// Cells are placed first, so that asking where a cell lies never lays the view out midway. A
// hidden view wants no pictures at all: its cells are nowhere on screen.
void ThumbnailView::followScrolling() {
    if (!isVisible())
        return;
    executeDelayedItemsLayout();
    dropFarLoads();
    prefetchNear();
}

void ThumbnailView::cellSizeChanged() {
    fitCutPictures();
    viewport()->update();
}

// Two screens of cut pictures: scrolling back a screen finds them, and no more are kept (farther
// back, the pipeline still holds the thumbnails to cut again).
void ThumbnailView::fitCutPictures() {
    const QSize cell = m_delegate->sizeHint({}, {});
    const int across = viewport()->width() / cell.width() + 1;
    const int down = viewport()->height() / cell.height() + 1;
    m_loader->keepCut(2 * across * down, {m_delegate->cellSize(), 0, devicePixelRatioF()});
}

// The screen and one cell's margin around it: the cells whose pictures are wanted.
QRect ThumbnailView::nearRect() const {
    const int margin = int(m_delegate->cellSize());
    return viewport()->rect().adjusted(-margin, -margin, margin, margin);
}

// Loads of cells farther away are cancelled.
void ThumbnailView::dropFarLoads() {
    m_loader->keepOnly([this, near = nearRect()](const QModelIndex& index) {
        return visualRect(index).intersects(near);
    });
}

// The cells just off the screen load before they are scrolled to. Rows lie in reading order, so
// the near ones are one run found by halving.
void ThumbnailView::prefetchNear() {
    const QRect near = nearRect();
    const auto before = [&](int row) {
        const QRect cell = visualRect(m_rows.index(row));
        return cell.bottom() < near.top() || cell.right() < near.left();
    };
    int low = 0;
    int high = m_rows.rowCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    const ThumbnailLoader::Tile tile = m_delegate->tile(devicePixelRatioF());
    const QRect screen = viewport()->rect();
    for (int row = low; row < m_rows.rowCount(); ++row) {
        const QModelIndex index = m_rows.index(row);
        const QRect cell = visualRect(index);
        if (!cell.isValid() || !cell.intersects(near))
            break;
        // Cells on screen ask as they are painted, which shows a cached picture at once.
        if (!cell.intersects(screen))
            m_loader->prefetch(index, pathAt(index), tile);
    }
}
