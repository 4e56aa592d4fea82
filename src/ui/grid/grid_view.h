#pragma once

#include "ui/grid/thumbnail_view.h"

// The thumbnails of the whole browsing list in rows. The cell size follows the model's grid size;
// the column count follows the width and is written to the model, so the arrow keys move by rows.
class GridView : public ThumbnailView {
    Q_OBJECT
public:
    static constexpr double cellSpacing = 6;

    GridView(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
             QWidget* parent = nullptr);

    // The columns that fit width for cells of side gridSize; at least one.
    static int columnsFor(double width, double gridSize);
    int columns() const { return m_columns; }

signals:
    void columnsChanged(int columns);

protected:
    void reveal(const QModelIndex& current, bool appearing) override;
    void follow() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyGridSize();
    int scrollBarWidth() const;
    int offeredWidth() const;
    bool scrolls() const;
    void centre();
    void countColumns(bool always);

    double m_gridSize = 0;
    int m_columns = 0;
};
