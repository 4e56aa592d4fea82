#pragma once

#include "ui/grid/thumbnail_cell.h"
#include "ui/grid/thumbnail_loader.h"

#include <QStyledItemDelegate>

// Paints the cells of the filmstrip and the grid over GalleryListModel rows, one painter pass per
// cell from ThumbnailCellLayout; never a widget per cell.
class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ThumbnailDelegate(ThumbnailLoader& loader, QObject* parent = nullptr);

    void setCellSize(double size) { m_size = size; }
    double cellSize() const { return m_size; }
    // The chosen marks show only for a selection of two or more.
    void setMultiSelection(bool multi) { m_multi = multi; }

    // The square every cell's picture is cut to, at the pixel ratio.
    ThumbnailLoader::Tile tile(qreal ratio) const;
    // The cell of a row, with what the loader knows of its picture.
    ThumbnailCell cell(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    ThumbnailLoader& m_loader;
    double m_size = 56;
    bool m_multi = false;
};
