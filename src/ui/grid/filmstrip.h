#pragma once

#include "ui/grid/thumbnail_view.h"

#include <QHash>
#include <QRect>

#include <utility>
#include <vector>

// The strip of small thumbnails under the item in single view, keeping the current item in its
// middle. Cells that come into the list grow into place, cells that leave shrink away where they
// were, and the others slide to their new places; only cells on or near the screen animate.
class Filmstrip : public ThumbnailView {
    Q_OBJECT
public:
    static constexpr int height = 76;
    static constexpr double cellSize = 56;

    Filmstrip(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
              QWidget* parent = nullptr);

protected:
    void reveal(const QModelIndex& current, bool appearing) override;
    void paintEvent(QPaintEvent* event) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;

private:
    using Rows = std::pair<int, int>;

    // The rows first to last (not included) whose cells lie within a screen's width of it.
    Rows rowsNear() const;
    // Where the cell of index lies in the strip's content, whatever its scrolling.
    QRect placeOf(const QModelIndex& index) const;
    void noteBefore();
    void leaving(int first, int last);
    void arriving(int first, int last);
    void settle();
    void forget();

    // From the first row change of a burst until the cells are laid out anew: where the cells
    // near the screen were drawn before, the rows that were near, and the rows that came.
    bool m_changing = false;
    QHash<QString, QRect> m_before;
    Rows m_near;
    std::vector<Rows> m_arrived;
};
