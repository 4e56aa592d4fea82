#include "ui/grid/grid_view.h"

#include "model/gallery_model.h"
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
    setViewMode(IconMode);
    setFlow(LeftToRight);
    setWrapping(true);
    setResizeMode(Adjust);
    setVerticalScrollMode(ScrollPerPixel);
    setViewportMargins(sideMargin, sideMargin, sideMargin, sideMargin);
    applyGridSize();
}

int GridView::columnsFor(double width, double gridSize) {
    return std::max(
        1, int((width - 2 * padding + cellSpacing) / (gridSize + cellPadding + cellSpacing)));
}

void GridView::applyGridSize() {
    m_gridSize = gallery().gridSize();
    cells().setCellSize(m_gridSize);
    const int pitch = int(std::ceil(m_gridSize + cellPadding + cellSpacing));
    setGridSize(QSize(pitch, pitch));
}

void GridView::follow() {
    if (gallery().gridSize() == m_gridSize)
        return;
    applyGridSize();
    cellSizeChanged();
    countColumns(false);
}

// The list view keeps room for its vertical scroll bar whether the bar shows or not.
int GridView::offeredWidth() const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return maximumViewportSize().width() - bar + 2 * sideMargin;
}

void GridView::countColumns(bool always) {
    const int columns = columnsFor(offeredWidth(), m_gridSize);
    if (!always && columns == m_columns)
        return;
    const bool changed = columns != m_columns;
    m_columns = columns;
    gallery().setGridColumns(columns);
    if (changed)
        emit columnsChanged(columns);
}

void GridView::resizeEvent(QResizeEvent* event) {
    ThumbnailView::resizeEvent(event);
    countColumns(false);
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
    gallery().show(pathAt(index), false);
    gallery().setViewMode(::ViewMode::single);
}
