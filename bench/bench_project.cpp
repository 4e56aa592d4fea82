// A project of 500 photos in the sidebar's Project section: the time from starting the project to
// the first painted rows, then the paint time of each frame while scrolling from top to bottom
// at four rows per 16 ms frame. Goals: every frame under 16 ms and no thumbnail decoded on the
// main thread. Runs on any Qt platform.
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "median.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "photo_folder.h"
#include "platform/allocator.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/common/drag_state.h"
#include "ui/sidebar/current_row_marks.h"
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

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int mediaCount = 500;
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
    QModelIndex project(const QString& video) const {
        return view.rows().indexOf(SidebarItem::project(video));
    }
};

// From starting the project to the first paint of its rows.
double firstRowsMs(GalleryModel& model, ImagePipeline& pipeline, const QStringList& files) {
    Shown shown(model, pipeline);
    QElapsedTimer clock;
    clock.start();
    model.projects().newProject(files);
    if (!waitFor([&] { return shown.view.rows().rowCount(shown.project(files.first())) ==
                              int(files.size()) + 1; },
                 60000))
        return -1;
    shown.view.tree().viewport()->repaint();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    model.projects().closeProject(files.first());
    return ms;
}

std::vector<double> scrollThrough(GalleryModel& model, ImagePipeline& pipeline,
                                  const QStringList& files) {
    Shown shown(model, pipeline);
    model.projects().newProject(files);
    waitFor([&] { return shown.view.rows().rowCount(shown.project(files.first())) ==
                         int(files.size()) + 1; },
            60000);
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
    model.projects().closeProject(files.first());
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    returnLargeBlocksToTheSystem();
    testing::TestHome home;
    QApplication app(argc, argv);
    const QString folder = QDir::homePath() + "/Trip";
    std::printf("making %d photos of 1600 x 1200...\n", mediaCount);
    makeLinkedPhotos(folder, mediaCount, pictureCount, "Img %d.jpg");
    fixtures::writeFile(folder + "/Trip.mp4", "video");
    QStringList files{folder + "/Trip.mp4"};
    for (int i = 0; i < mediaCount; ++i)
        files.append(folder + QString::asprintf("/Img %d.jpg", i));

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
        first.push_back(firstRowsMs(model, pipeline, files));
    std::printf("first rows of a project of %d photos: median %.1f ms, slowest %.1f ms\n",
                mediaCount, median(first), percentile(first, 1));

    decodes = 0;
    ImagePipeline cold(decode);
    const std::vector<double> frames = scrollThrough(model, cold, files);
    const auto late =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= frameGoalMs; });
    std::printf("scroll: %zu frames, median %.2f ms, p99 %.2f ms, slowest %.2f ms, %td at or "
                "over %.0f ms\n",
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.99),
                percentile(frames, 1), late, frameGoalMs);
    std::printf("thumbnails decoded while scrolling: %d of %d rows; on the main thread: %d "
                "(goal 0)\n",
                decodes.load(), mediaCount, decodesOnMain.load());
    return 0;
}
