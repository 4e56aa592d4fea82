#include "ui/grid/filmstrip.h"

#include "ui/grid/thumbnail_delegate.h"

namespace {

constexpr int cellSpacing = 6;
constexpr int sidePadding = 16;

} // namespace

Filmstrip::Filmstrip(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
                     QWidget* parent)
    : ThumbnailView(model, rows, pipeline, parent) {
    setObjectName(QStringLiteral("filmstrip"));
    cells().setCellSize(cellSize);
    setFlow(LeftToRight);
    setWrapping(false);
    setSpacing(cellSpacing / 2);
    setFixedHeight(height);
    setViewportMargins(sidePadding - cellSpacing / 2, 0, sidePadding - cellSpacing / 2, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
}

void Filmstrip::reveal(const QModelIndex& current, bool) {
    if (current.isValid())
        scrollTo(current, PositionAtCenter);
}
