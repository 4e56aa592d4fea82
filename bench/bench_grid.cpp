// Shows a folder of 10,000 photos in the grid at cell sizes 90 and 320 and prints, for each: the
// time until the first screen of thumbnails is painted, cold (nothing decoded) and warm (all in
// the thumbnail cache), then the time of each frame (the scroll and its paint) while scrolling from
// top to bottom at one row per 16 ms frame. Goals: every frame under 16 ms, no thumbnail decode on
// the main thread, no file system call on the main thread while scrolling, and a resident size
// under the thumbnail cache's limit plus 100 MiB. Runs on any Qt platform (offscreen, or a real
// display to watch).
#include "core/image_pipeline.h"
#include "counted_decodes.h"
#include "main_thread_file_calls.h"
#include "median.h"
#include "model/browsing.h"
#include "model/gallery_list_model.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "photo_folder.h"
#include "support/test_home.h"
#include "ui/grid/grid_view.h"
#include "wait_for.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int photoCount = 10000;
// Distinct pictures; the other names are links to them.
constexpr int pictureCount = 40;
constexpr double frameGoalMs = 16;
constexpr qint64 mebibyte = 1 << 20;
constexpr QSize window{1200, 800};

qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The rows whose cells are on screen.
std::vector<QModelIndex> visibleCells(const GridView& grid) {
    std::vector<QModelIndex> cells;
    const QRect screen = grid.viewport()->rect();
    for (int row = 0; row < grid.model()->rowCount(); ++row) {
        const QModelIndex index = grid.model()->index(row, 0);
        if (grid.visualRect(index).intersects(screen))
            cells.push_back(index);
    }
    return cells;
}

// From show to the first paint after which every visible cell has its thumbnail.
double firstScreenMs(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline) {
    GridView grid(model, rows, pipeline);
    grid.resize(window);
    QElapsedTimer clock;
    clock.start();
    grid.show();
    const auto painted = [&] {
        const std::vector<QModelIndex> cells = visibleCells(grid);
        return !cells.empty() &&
               std::all_of(cells.begin(), cells.end(), [&](const QModelIndex& cell) {
                   return pipeline.cached(cell.data(GalleryListModel::pathRole).toString(), true);
               });
    };
    if (!waitFor(painted, 120000))
        return -1;
    grid.viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Scroll {
    std::vector<double> frames;
    qint64 peakBytes = 0;
    int fileCalls = 0;
    QStringList firstPaths;
};

// One row a frame from top to bottom; each frame is timed from the scroll to the end of its paint.
Scroll scrollThrough(GalleryModel& model, GalleryListModel& rows, ImagePipeline& pipeline) {
    GridView grid(model, rows, pipeline);
    grid.resize(window);
    grid.show();
    waitFor([] { return false; }, 200);
    QScrollBar* bar = grid.verticalScrollBar();
    const int step = grid.gridSize().height();
    Scroll scroll;
    QEventLoop loop;
    QTimer frame;
    MainThreadFileCalls::start();
    QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(bar->value() + step);
        grid.viewport()->repaint();
        scroll.frames.push_back(double(clock.nsecsElapsed()) / 1e6);
        MainThreadFileCalls::stop();
        scroll.peakBytes = std::max(scroll.peakBytes, residentBytes());
        MainThreadFileCalls::resume();
        if (bar->value() >= bar->maximum())
            loop.quit();
    });
    frame.start(int(frameGoalMs));
    loop.exec();
    MainThreadFileCalls::stop();
    scroll.fileCalls = MainThreadFileCalls::count();
    scroll.firstPaths = MainThreadFileCalls::firstPaths();
    return scroll;
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("making %d photos of 1600 x 1200...\n", photoCount);
    makeLinkedPhotos(dir.path(), photoCount, pictureCount, "photo-%05d.jpg");

    CountedDecodes decodes;

    GalleryModel model;
    model.browsing().open(dir.path());
    if (!waitFor(
            [&] {
                return !model.browsing().isScanning() &&
                       model.browsing().visibleImages().size() == photoCount;
            },
            60000)) {
        std::printf("the folder did not open\n");
        return 1;
    }
    GalleryListModel rows(model);
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();
    std::printf("resident before the grid: %lld MiB\n", before / mebibyte);

    for (const double size : {90.0, 320.0}) {
        model.view().setGridSize(size);
        ImagePipeline pipeline(decodes.decode());
        const double cold = firstScreenMs(model, rows, pipeline);
        const double warm = firstScreenMs(model, rows, pipeline);
        const Scroll scroll = scrollThrough(model, rows, pipeline);
        const auto late = std::count_if(scroll.frames.begin(), scroll.frames.end(),
                                        [](double ms) { return ms >= frameGoalMs; });
        std::printf("size %.0f: first screen %.0f ms cold, %.0f ms warm\n", size, cold, warm);
        std::printf("  scroll: %zu frames, median %.2f ms, p99 %.2f ms, max %.2f ms, %td at or "
                    "over %.0f ms\n",
                    scroll.frames.size(), percentile(scroll.frames, 0.5),
                    percentile(scroll.frames, 0.99), percentile(scroll.frames, 1), late,
                    frameGoalMs);
        std::printf("  peak resident %lld MiB, %lld MiB more than before the grid (goal under "
                    "%lld MiB)\n",
                    scroll.peakBytes / mebibyte, (scroll.peakBytes - before) / mebibyte,
                    ImagePipeline::thumbnailCacheBytes / mebibyte + 100);
        std::printf("  file system calls on the main thread while scrolling: %d (goal 0)\n",
                    scroll.fileCalls);
        for (const QString& path : scroll.firstPaths)
            std::printf("    %s\n", qPrintable(path));
    }
    std::printf("thumbnail decodes on the main thread: %d (goal 0)\n", decodes.onMain.load());
    return 0;
}
