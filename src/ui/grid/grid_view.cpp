#include "ui/grid/grid_view.h"

#include "model/browsing.h"
#include "model/gallery_list_model.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "ui/grid/thumbnail_cell.h"
#include "ui/grid/thumbnail_delegate.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

constexpr double padding = 16;
// The list view puts half the spacing around each cell, so the margin takes the other part of
// the padding.
constexpr int sideMargin = int(padding - GridView::cellSpacing / 2);
constexpr double cellPadding = 2 * ThumbnailCellLayout::padding;

} // namespace

GridView::GridView(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
                   QWidget* parent)
    : ThumbnailView(model, rows, pipeline, parent) {
    setObjectName(QStringLiteral("grid"));
    setAccessibleName(tr("Grid"));
    setViewMode(IconMode);
    setFlow(LeftToRight);
    setWrapping(true);
    setResizeMode(Adjust);
    setVerticalScrollMode(ScrollPerPixel);
    setViewportMargins(sideMargin, sideMargin, sideMargin, sideMargin);
    applyGridSize();
    // The bar comes and goes with the number of rows.
    connect(&rows, &QAbstractItemModel::rowsInserted, this, &GridView::centre);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, &GridView::centre);
    connect(&rows, &QAbstractItemModel::modelReset, this, &GridView::centre);
}

int GridView::columnsFor(double width, double gridSize) {
    return std::max(
        1, int((width - 2 * padding + cellSpacing) / (gridSize + cellPadding + cellSpacing)));
}

void GridView::applyGridSize() {
    m_gridSize = gallery().view().gridSize();
    cells().setCellSize(m_gridSize);
    const int pitch = int(std::ceil(m_gridSize + cellPadding + cellSpacing));
    setGridSize(QSize(pitch, pitch));
}

void GridView::follow() {
    if (gallery().view().gridSize() == m_gridSize)
        return;
    applyGridSize();
    cellSizeChanged();
    countColumns(false);
    centre();
}

int GridView::scrollBarWidth() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
}

// The columns keep room for the vertical scroll bar whether the bar shows or not, so that its
// coming and going never changes their number. The side margins are not part of the offer: they
// follow from the columns.
int GridView::offeredWidth() const {
    return width() - 2 * frameWidth() - scrollBarWidth();
}

// The list view lays its cells out as if its scroll bar always showed, and wraps a row that fills
// its width exactly; the right margin leaves it that room and one point more. The left margin
// puts the grid in the middle of what shows, with the bar or without it.
// Worked out from the rows, not read from the bar, which the list view sets again on every
// scroll.
bool GridView::scrolls() const {
    const int lines = (model()->rowCount() + m_columns - 1) / std::max(m_columns, 1);
    return lines * gridSize().height() > maximumViewportSize().height();
}

void GridView::centre() {
    const int inside = width() - 2 * frameWidth();
    const int used = m_columns * gridSize().width();
    const int shownBar = scrolls() ? scrollBarWidth() : 0;
    const int left = std::max(sideMargin, (inside - shownBar - used) / 2);
    const int right = std::max(0, inside - scrollBarWidth() - used - 1 - left);
    const QMargins margins(left, sideMargin, right, sideMargin);
    if (margins != viewportMargins())
        setViewportMargins(margins);
}

void GridView::countColumns(bool always) {
    const int columns = columnsFor(offeredWidth(), m_gridSize);
    if (!always && columns == m_columns)
        return;
    const bool changed = columns != m_columns;
    m_columns = columns;
    centre();
    gallery().view().setGridColumns(columns);
    if (changed)
        emit columnsChanged(columns);
}

void GridView::resizeEvent(QResizeEvent* event) {
    ThumbnailView::resizeEvent(event);
    countColumns(false);
    centre();
}

void GridView::reveal(const QModelIndex& current, bool appearing) {
    if (appearing)
        countColumns(true);
    if (current.isValid())
        scrollTo(current, appearing ? PositionAtCenter : EnsureVisible);
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    ThumbnailView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    forgetPress();
    gallery().browsing().show(pathAt(index), false);
    gallery().view().setViewMode(::ViewMode::single);
}
