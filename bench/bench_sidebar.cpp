// Opens a folder of 5,000 photos in the sidebar's Locations tree and prints the time from the
// click on its disclosure mark to the first painted rows (against a bare readdir of the folder),
// then the paint time of each frame while scrolling from top to bottom at four rows per 16 ms
// frame. Goals: every frame under 16 ms, no thumbnail decode on the main thread, and only rows
// that came on screen asking for a thumbnail. Runs on any Qt platform.
#include "core/image_pipeline.h"
#include "median.h"
#include "model/gallery_model.h"
#include "photo_folder.h"
#include "shown_sidebar.h"
#include "support/test_home.h"
#include "wait_for.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int photoCount = 5000;
// Distinct pictures; the other names are links to them.
constexpr int pictureCount = 40;
constexpr int runs = 5;
constexpr double frameGoalMs = 16;

// From the expansion of the folder's row to the first paint of its rows.
double firstRowsMs(GalleryModel& model, ImagePipeline& pipeline, const QString& pictures,
                   const QString& folder) {
    ShownSidebar shown(model, pipeline);
    const auto row = [&](const QString& path) { return shown.location(pictures, path); };
    if (!shown.reveal(pictures, folder))
        return -1;
    QElapsedTimer clock;
    clock.start();
    shown.view.tree().expand(row(folder));
    if (!waitFor([&] { return shown.view.rows().rowCount(row(folder)) == photoCount; }, 60000))
        return -1;
    shown.view.tree().viewport()->repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

std::vector<double> scrollThrough(GalleryModel& model, ImagePipeline& pipeline,
                                  const QString& pictures, const QString& folder) {
    ShownSidebar shown(model, pipeline);
    const auto row = [&](const QString& path) { return shown.location(pictures, path); };
    shown.reveal(pictures, folder);
    shown.view.tree().expand(row(folder));
    waitFor([&] { return shown.view.rows().rowCount(row(folder)) == photoCount; }, 60000);
    return shown.scrollThrough(int(frameGoalMs));
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    const QString pictures = QDir::homePath() + "/Pictures";
    const QString folder = pictures + "/Trip";
    std::printf("making %d photos of 1600 x 1200...\n", photoCount);
    makeLinkedPhotos(folder, photoCount, pictureCount, "Img %d.jpg");

    CountedDecodes decodes;
    GalleryModel model;
    ImagePipeline pipeline(decodes.decode());

    std::vector<double> first;
    for (int run = 0; run < runs; ++run)
        first.push_back(firstRowsMs(model, pipeline, pictures, folder));
    const double bare = medianMs(runs, [&] { bareListing(folder); });
    std::printf("first rows of %d photos: median %.1f ms (bare readdir %.2f ms)\n", photoCount,
                median(first), bare);

    decodes.all = 0;
    ImagePipeline cold(decodes.decode());
    printScroll(scrollThrough(model, cold, pictures, folder), frameGoalMs, decodes, photoCount);
    return 0;
}
