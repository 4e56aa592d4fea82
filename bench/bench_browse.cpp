// Opens a folder of 2,000 24-megapixel JPEGs and steps through 50 of them the way a user holding
// the right arrow does, one step every 150 ms, and prints how many steps missed their slot: the
// display image not shown before the next step. Goal: none late, with the neighbours decoded
// ahead. Also printed: the median time from a step to its display image, next to the median cold
// display decode of one such photo measured in the same run.
#include "core/decoded_photo.h"
#include "core/photo_decoder.h"
#include "detailed_image.h"
#include "median.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "support/test_home.h"
#include "wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int photoCount = 2000;
constexpr int stepCount = 50;
constexpr int stepMs = 150;
constexpr int decodeRuns = 7;

// One detailed photo under every name: each name is its own file to the image caches, while the
// disk holds one copy.
QString makeFolder(const QString& folder) {
    const QString first = folder + "/photo-0000.jpg";
    detailedImage(6000, 4000).save(first, "JPEG", 90);
    for (int i = 1; i < photoCount; ++i) {
        const QString name = folder + QString::asprintf("/photo-%04d.jpg", i);
        if (link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0)
            std::perror("link");
    }
    return first;
}

// A step counts from the moment it is asked for to the first notice after the display image of
// the new item is stored; a step whose image did not show before the next step counts as
// endless.
std::vector<double> stepThrough(GalleryModel& model) {
    std::vector<double> latencies;
    QElapsedTimer clock;
    std::optional<QString> expected;
    // Held so that the new photo can be told from it: notices come before each store.
    std::shared_ptr<const DecodedPhoto> before;
    const auto shown = [&] {
        if (!expected || model.browsing().currentURL() != expected || !model.browsing().photo() ||
            model.browsing().photo() == before)
            return;
        latencies.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        expected.reset();
    };
    QObject::connect(&model, &GalleryModel::willChange, &model, shown);
    QEventLoop loop;
    QTimer timer;
    int steps = 0;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (expected)
            latencies.push_back(std::numeric_limits<double>::infinity());
        if (steps++ == stepCount) {
            expected.reset();
            loop.quit();
            return;
        }
        const int position = model.browsing().currentPosition();
        expected = model.browsing().visibleImages().at(position);
        before = model.browsing().photo();
        clock.start();
        model.browsing().navigate(1);
        shown();
    });
    timer.start(stepMs);
    loop.exec();
    QObject::disconnect(&model, &GalleryModel::willChange, &model, nullptr);
    return latencies;
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("making %d photos of 6000 x 4000...\n", photoCount);
    const QString first = makeFolder(dir.path());

    const double cold =
        medianMs(decodeRuns, [&] { PhotoDecoder::decode(first, 3200, ImageGeometry::Fit::close); });

    GalleryModel model;
    model.browsing().open(dir.path());
    if (!waitFor([&] { return !model.browsing().isScanning() && model.browsing().photo(); },
                 60000)) {
        std::printf("the folder did not open\n");
        return 1;
    }
    const std::vector<double> latencies = stepThrough(model);
    const double step = median(latencies);
    const auto late =
        std::count_if(latencies.begin(), latencies.end(), [](double ms) { return std::isinf(ms); });

    std::printf(
        "late steps: %td of %zu, each a display image not shown within its %d ms (goal 0)\n", late,
        latencies.size(), stepMs);
    std::printf("step to display image: %.2f ms (median); cold display decode (3200): %.1f ms "
                "(median of %d); ratio %.2f\n",
                step, cold, decodeRuns, step / cold);
    return 0;
}
