// A project of 500 photos in the sidebar's Project section: the time from starting the project to
// the first painted rows, then the paint time of each frame while scrolling from top to bottom
// at four rows per 16 ms frame. Goals: every frame under 16 ms and no thumbnail decoded on the
// main thread. Runs on any Qt platform.
#include "core/image_pipeline.h"
#include "median.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "photo_folder.h"
#include "shown_sidebar.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "wait_for.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int mediaCount = 500;
constexpr int pictureCount = 40;
constexpr int runs = 5;
constexpr double frameGoalMs = 16;

// Whether the project's row holds all of its rows: one for each file and one more.
bool listed(const ShownSidebar& shown, const QStringList& files) {
    const QModelIndex project = shown.view.rows().indexOf(SidebarItem::project(files.first()));
    return shown.view.rows().rowCount(project) == int(files.size()) + 1;
}

// From starting the project to the first paint of its rows.
double firstRowsMs(GalleryModel& model, ImagePipeline& pipeline, const QStringList& files) {
    ShownSidebar shown(model, pipeline);
    QElapsedTimer clock;
    clock.start();
    model.projects().newProject(files);
    if (!waitFor([&] { return listed(shown, files); }, 60000))
        return -1;
    shown.view.tree().viewport()->repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    model.projects().closeProject(files.first());
    return ms;
}

std::vector<double> scrollThrough(GalleryModel& model, ImagePipeline& pipeline,
                                  const QStringList& files) {
    ShownSidebar shown(model, pipeline);
    model.projects().newProject(files);
    waitFor([&] { return listed(shown, files); }, 60000);
    std::vector<double> frames = shown.scrollThrough(int(frameGoalMs));
    model.projects().closeProject(files.first());
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    const QString folder = QDir::homePath() + "/Trip";
    std::printf("making %d photos of 1600 x 1200...\n", mediaCount);
    makeLinkedPhotos(folder, mediaCount, pictureCount, "Img %d.jpg");
    fixtures::writeFile(folder + "/Trip.mp4", "video");
    QStringList files{folder + "/Trip.mp4"};
    for (int i = 0; i < mediaCount; ++i)
        files.append(folder + QString::asprintf("/Img %d.jpg", i));

    CountedDecodes decodes;
    GalleryModel model;
    ImagePipeline pipeline(decodes.decode());

    std::vector<double> first;
    for (int run = 0; run < runs; ++run)
        first.push_back(firstRowsMs(model, pipeline, files));
    std::printf("first rows of a project of %d photos: median %.1f ms, slowest %.1f ms\n",
                mediaCount, median(first), percentile(first, 1));

    decodes.all = 0;
    ImagePipeline cold(decodes.decode());
    printScroll(scrollThrough(model, cold, files), frameGoalMs, decodes, mediaCount);
    return 0;
}
