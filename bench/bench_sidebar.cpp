// Opens a folder of 5,000 photos in the sidebar's Locations tree and prints the time from the
// click on its disclosure mark to the first painted rows (against a bare readdir of the folder),
// then the paint time of each frame while scrolling from top to bottom at four rows per 16 ms
// frame. Goals: every frame under 16 ms, no thumbnail decode on the main thread, and only rows
// that came on screen asking for a thumbnail. Runs on any Qt platform.
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "median.h"
#include "model/gallery_model.h"
#include "photo_folder.h"
#include "platform/allocator.h"
#include "support/test_home.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/common/drag_state.h"
#include "ui/sidebar/folder_loader.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/sidebar_tree.h"
#include "ui/sidebar/sidebar_view.h"
#include "wait_for.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int photoCount = 5000;
// Distinct pictures; the other names are links to them.
constexpr int pictureCount = 40;
constexpr int runs = 5;
constexpr double frameGoalMs = 16;

struct Shown {
    FolderLoader loader;
    CurrentRowMarks marks;
    DragState drags;
    SidebarView view;

    Shown(GalleryModel& model, ImagePipeline& pipeline)
        : view(model, pipeline, loader, marks, drags) {
        view.resize(260, 800);
        view.show();
    }

    SidebarItem row(const QString& root, const QString& path) const {
        return SidebarItem::node({SidebarItem::Node::Section::locations, root, path, true});
    }
    QModelIndex indexOf(const SidebarItem& item) const { return view.rows().indexOf(item); }
};

// From the expansion of the folder's row to the first paint of its rows.
double firstRowsMs(GalleryModel& model, ImagePipeline& pipeline, const QString& pictures,
                   const QString& folder) {
    Shown shown(model, pipeline);
    const SidebarItem root = shown.row(pictures, pictures);
    if (!waitFor([&] { return shown.indexOf(root).isValid(); }, 10000))
        return -1;
    shown.view.tree().expand(shown.indexOf(root));
    const SidebarItem big = shown.row(pictures, folder);
    if (!waitFor([&] { return shown.indexOf(big).isValid(); }, 10000))
        return -1;
    QElapsedTimer clock;
    clock.start();
    shown.view.tree().expand(shown.indexOf(big));
    if (!waitFor([&] { return shown.view.rows().rowCount(shown.indexOf(big)) == photoCount; },
                 60000))
        return -1;
    shown.view.tree().viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

std::vector<double> scrollThrough(GalleryModel& model, ImagePipeline& pipeline,
                                  const QString& pictures, const QString& folder) {
    Shown shown(model, pipeline);
    const SidebarItem root = shown.row(pictures, pictures);
    waitFor([&] { return shown.indexOf(root).isValid(); }, 10000);
    shown.view.tree().expand(shown.indexOf(root));
    const SidebarItem big = shown.row(pictures, folder);
    waitFor([&] { return shown.indexOf(big).isValid(); }, 10000);
    shown.view.tree().expand(shown.indexOf(big));
    waitFor([&] { return shown.view.rows().rowCount(shown.indexOf(big)) == photoCount; }, 60000);
    QScrollBar* bar = shown.view.tree().verticalScrollBar();
    std::vector<double> frames;
    QEventLoop loop;
    QTimer frame;
    QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
        bar->setValue(bar->value() + 4 * 24);
        QElapsedTimer clock;
        clock.start();
        shown.view.tree().viewport()->repaint();
        frames.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (bar->value() >= bar->maximum())
            loop.quit();
    });
    frame.start(int(frameGoalMs));
    loop.exec();
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    returnLargeBlocksToTheSystem();
    testing::TestHome home;
    QApplication app(argc, argv);
    const QString pictures = QDir::homePath() + "/Pictures";
    const QString folder = pictures + "/Trip";
    std::printf("making %d photos of 1600 x 1200...\n", photoCount);
    makeLinkedPhotos(folder, photoCount, pictureCount, "Img %d.jpg");

    const QThread* mainThread = QThread::currentThread();
    std::atomic<int> decodes{0};
    std::atomic<int> decodesOnMain{0};
    const ImagePipeline::Decode decode = [&](const QString& path, int maxPixels,
                                             std::stop_token stop) {
        ++decodes;
        if (QThread::currentThread() == mainThread)
            ++decodesOnMain;
        return PhotoDecoder::decode(path, maxPixels, ImageGeometry::Fit::exact, stop);
    };
    GalleryModel model;
    ImagePipeline pipeline(decode);

    std::vector<double> first;
    for (int run = 0; run < runs; ++run)
        first.push_back(firstRowsMs(model, pipeline, pictures, folder));
    const double bare = medianMs(runs, [&] { bareListing(folder); });
    std::printf("first rows of %d photos: median %.1f ms (bare readdir %.2f ms)\n", photoCount,
                median(first), bare);

    decodes = 0;
    ImagePipeline cold(decode);
    const std::vector<double> frames = scrollThrough(model, cold, pictures, folder);
    const auto late =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= frameGoalMs; });
    std::printf("scroll: %zu frames, median %.2f ms, p99 %.2f ms, slowest %.2f ms, %td at or "
                "over %.0f ms\n",
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.99),
                percentile(frames, 1), late, frameGoalMs);
    std::printf("thumbnails decoded while scrolling: %d of %d rows; on the main thread: %d "
                "(goal 0)\n",
                decodes.load(), photoCount, decodesOnMain.load());
    return 0;
}
