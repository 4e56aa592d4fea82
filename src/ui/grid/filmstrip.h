#pragma once

#include "ui/grid/thumbnail_view.h"

// The strip of small thumbnails under the item in single view, keeping the current item in its
// middle.
class Filmstrip : public ThumbnailView {
    Q_OBJECT
public:
    static constexpr int height = 76;
    static constexpr double cellSize = 56;

    Filmstrip(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline,
              QWidget* parent = nullptr);

protected:
    void reveal(const QModelIndex& current, bool appearing) override;
};
