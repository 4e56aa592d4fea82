// Shows a 6000 x 4000 photo in the photo canvas (offscreen) and prints: the time until its larger
// decode arrives after a zoom to 250 %, the paint time of each frame while panning the zoomed
// photo from one edge to the other (median, 95th percentile and worst; goal under 16 ms), the
// paint time at fit as the baseline, and the time from the step to the next photo until it is
// painted when it was decoded ahead (goal: within one 16 ms frame), beside the cold display
// decode of the first photo.
#include "core/image_pipeline.h"
#include "detailed_image.h"
#include "median.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/viewer/photo_canvas.h"
#include "wait_for.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double frameGoalMs = 16;
constexpr QSize canvasSize{1600, 1000};
constexpr int panFrames = 240;

// From the left limit to the right one and back along a slight diagonal, one step a frame.
std::vector<double> panFrameTimes(GalleryModel& model, PhotoCanvas& canvas) {
    std::vector<double> times;
    canvas.repaint(); // the first paint after a change of image sets up the backing store
    const QSizeF limits = model.view().panLimits();
    for (int frame = 0; frame < panFrames; ++frame) {
        const double t = double(frame) / (panFrames - 1);
        const double x = limits.width() * (t < 0.5 ? 4 * t - 1 : 3 - 4 * t);
        model.view().setPan(QSizeF(x, limits.height() * (t - 0.5)));
        times.push_back(elapsedMs([&] { canvas.repaint(); }));
    }
    return times;
}

void report(const char* name, std::vector<double> times) {
    const auto late =
        std::count_if(times.begin(), times.end(), [](double ms) { return ms >= frameGoalMs; });
    std::sort(times.begin(), times.end());
    std::printf("%s: %zu frames, median %.2f ms, p95 %.2f ms, worst %.2f ms, %td at or over "
                "%.0f ms\n",
                name, times.size(), times[times.size() / 2], times[times.size() * 95 / 100],
                times.back(), late, frameGoalMs);
}

// From the step to the first paint of the next photo.
double stepMs(GalleryModel& model, PhotoCanvas& canvas) {
    QElapsedTimer clock;
    clock.start();
    model.browsing().navigate(1);
    waitFor(
        [&] {
            return model.browsing().photo() &&
                   canvas.drawnImage().cacheKey() == model.browsing().photo()->image.cacheKey();
        },
        10000);
    canvas.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("making two photos of 6000 x 4000...\n");
    const QImage picture = detailedImage(6000, 4000);
    for (const char* name : {"/a.jpg", "/b.jpg"})
        picture.save(dir.path() + name, "JPEG", 90);

    GalleryModel model;
    PhotoCanvas canvas(model, ImagePipeline::current(), Qt::black);
    canvas.resize(canvasSize);
    canvas.show();
    model.browsing().open(dir.path() + "/a.jpg");
    QElapsedTimer clock;
    clock.start();
    if (!waitFor([&] { return model.browsing().photo() != nullptr; }, 60000)) {
        std::printf("the photo did not open\n");
        return 1;
    }
    std::printf("cold display decode (open to photo): %.0f ms, %d x %d\n",
                double(clock.nsecsElapsed()) / 1e6, model.browsing().photo()->image.width(),
                model.browsing().photo()->image.height());
    waitFor([] { return false; }, 300);
    report("pan at fit (baseline)", panFrameTimes(model, canvas));

    clock.restart();
    model.view().setZoom(2.5, std::nullopt);
    if (!waitFor([&] { return !canvas.sharperImage().isNull(); }, 60000)) {
        std::printf("no larger decode arrived\n");
        return 1;
    }
    std::printf("larger decode after the zoom: %.0f ms, %d x %d\n",
                double(clock.nsecsElapsed()) / 1e6, canvas.sharperImage().width(),
                canvas.sharperImage().height());
    report("pan at 250 % with the larger decode", panFrameTimes(model, canvas));

    // The next photo is decoded ahead once the current one is shown.
    const QString next = dir.path() + "/b.jpg";
    waitFor([&] { return ImagePipeline::current().cached(next, false).has_value(); }, 60000);
    std::printf("step to the next photo, decoded ahead: %.2f ms (goal under %.0f ms)\n",
                stepMs(model, canvas), frameGoalMs);
    return 0;
}
