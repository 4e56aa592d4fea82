// Lists a folder of 20,000 entries into the sidebar's Locations tree and prints the time from
// opening its row until every row is in the tree, against a bare readdir of the same folder, and
// the longest the main thread went without turning its event loop meanwhile. Goals: within 2x
// the bare listing; the main thread never blocked for 16 ms or more.
#include "core/image_pipeline.h"
#include "median.h"
#include "model/gallery_model.h"
#include "photo_folder.h"
#include "shown_sidebar.h"
#include "support/test_home.h"
#include "wait_for.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int fileCount = 19000;
constexpr int folderCount = 1000;
constexpr int runs = 5;
constexpr double blockGoalMs = 16;

// Empty files are enough: the tree lists names, it does not read pictures.
void makeFolder(const QString& folder) {
    QDir().mkpath(folder);
    for (int i = 0; i < folderCount; ++i)
        QDir().mkdir(folder + QString::asprintf("/Day %d", i));
    for (int i = 0; i < fileCount; ++i) {
        QFile file(folder + QString::asprintf("/Img %d.jpg", i));
        file.open(QIODevice::WriteOnly);
    }
}

struct Run {
    double rowsMs = -1;
    double longestBlockMs = 0;
};

// From opening the folder's row until all its rows are in the tree, with a fresh loader so that
// nothing is listed yet.
Run listIntoTree(GalleryModel& model, ImagePipeline& pipeline, const QString& pictures,
                 const QString& folder) {
    ShownSidebar shown(model, pipeline);
    SidebarView& view = shown.view;
    const auto row = [&](const QString& path) { return shown.location(pictures, path); };
    Run run;
    if (!shown.reveal(pictures, folder))
        return run;

    QElapsedTimer beat;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        run.longestBlockMs = std::max(run.longestBlockMs, double(beat.nsecsElapsed()) / 1e6);
        beat.restart();
    });
    ticks.start(1);
    beat.start();
    QElapsedTimer clock;
    clock.start();
    view.tree().expand(row(folder));
    if (waitFor([&] { return view.rows().rowCount(row(folder)) == fileCount + folderCount; },
                60000))
        run.rowsMs = double(clock.nsecsElapsed()) / 1e6;
    view.tree().viewport()->repaint();
    return run;
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    const QString pictures = QDir::homePath() + "/Pictures";
    const QString folder = pictures + "/Everything";
    std::printf("making %d files and %d folders...\n", fileCount, folderCount);
    makeFolder(folder);

    GalleryModel model;
    ImagePipeline pipeline;
    std::vector<double> rows;
    std::vector<double> blocks;
    for (int i = 0; i < runs; ++i) {
        const Run run = listIntoTree(model, pipeline, pictures, folder);
        rows.push_back(run.rowsMs);
        blocks.push_back(run.longestBlockMs);
    }
    const double bare = medianMs(runs, [&] { bareListing(folder); });
    const double listing = medianMs(runs, [&] { FolderLoader::list(folder); });
    std::printf("bare readdir: %.2f ms; the loader's listing off the main thread: %.2f ms\n", bare,
                listing);
    std::printf("all %d rows in the tree: median %.1f ms = %.1fx bare (goal 2x)\n",
                fileCount + folderCount, median(rows), median(rows) / bare);
    std::printf("longest main-thread block while listing: median %.1f ms, worst %.1f ms "
                "(goal under %.0f ms)\n",
                median(blocks), percentile(blocks, 1), blockGoalMs);
    return 0;
}
