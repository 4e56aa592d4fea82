#pragma once

#include "ui/common/thumbnail_loader.h"
#include "ui/grid/thumbnail_cell.h"

#include <QStyledItemDelegate>

class CellMotion;
struct CellLook;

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
    // Cells then paint as they look at the moment; without it, as they are.
    void setMotion(CellMotion* motion) { m_motion = motion; }

    // The square every cell's picture is cut to, at the pixel ratio.
    ThumbnailLoader::Tile tile(qreal ratio) const;
    // The cell of a row, with what the loader knows of its picture.
    ThumbnailCell cell(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The cell of index as it looks now, in an image of option's size.
    QPixmap still(const QStyleOptionViewItem& option, const QModelIndex& index, qreal ratio) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    enum class Moment { live, still };
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   Moment moment) const;
    CellLook lookOf(const QString& path, const QRect& rect, const ThumbnailCellLayout& layout,
                    bool pictured, Moment moment) const;

    ThumbnailLoader& m_loader;
    CellMotion* m_motion = nullptr;
    double m_size = 56;
    bool m_multi = false;
};
