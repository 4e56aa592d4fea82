#pragma once

#include "core/image_pipeline.h"
#include "counted_decodes.h"
#include "median.h"
#include "model/gallery_model.h"
#include "ui/common/drag_state.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/sidebar/folder_loader.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_tree.h"
#include "ui/sidebar/sidebar_view.h"
#include "wait_for.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// The sidebar shown on its own, 260 × 800, with a folder loader of its own, so nothing is listed
// yet when it is made.
struct ShownSidebar {
    FolderLoader loader;
    CurrentRowMarks marks;
    DragState drags;
    SidebarView view;

    ShownSidebar(GalleryModel& model, ImagePipeline& pipeline)
        : view(model, pipeline, loader, marks, drags) {
        view.resize(260, 800);
        view.show();
    }

    // The row of a folder in the Locations section under the root; invalid until it is listed.
    QModelIndex location(const QString& root, const QString& path) const {
        return view.rows().indexOf(
            SidebarItem::node({SidebarItem::Node::Section::locations, root, path, true}));
    }

    // Expands the root's row once it is listed and waits for the folder's row under it; false when
    // either never came.
    bool reveal(const QString& root, const QString& folder) {
        if (!waitFor([&] { return location(root, root).isValid(); }, 10000))
            return false;
        view.tree().expand(location(root, root));
        return waitFor([&] { return location(root, folder).isValid(); }, 10000);
    }

    // Scrolls the tree from top to bottom, four rows a frame, a frame every frameMs; gives the
    // paint time of each frame in milliseconds.
    std::vector<double> scrollThrough(int frameMs) {
        QScrollBar* bar = view.tree().verticalScrollBar();
        std::vector<double> frames;
        QEventLoop loop;
        QTimer frame;
        QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
            bar->setValue(bar->value() + 4 * 24);
            QElapsedTimer clock;
            clock.start();
            view.tree().viewport()->repaint();
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (bar->value() >= bar->maximum())
                loop.quit();
        });
        frame.start(frameMs);
        loop.exec();
        return frames;
    }
};

// Prints the frames of a scroll through the rows against the goal, and the thumbnails decoded
// meanwhile.
inline void printScroll(const std::vector<double>& frames, double goalMs,
                        const CountedDecodes& decodes, int rows) {
    const auto late =
        std::count_if(frames.begin(), frames.end(), [=](double ms) { return ms >= goalMs; });
    std::printf("scroll: %zu frames, median %.2f ms, p99 %.2f ms, slowest %.2f ms, %td at or "
                "over %.0f ms\n",
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.99),
                percentile(frames, 1), late, goalMs);
    std::printf("thumbnails decoded while scrolling: %d of %d rows; on the main thread: %d "
                "(goal 0)\n",
                decodes.all.load(), rows, decodes.onMain.load());
}
