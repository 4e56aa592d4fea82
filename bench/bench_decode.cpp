// Decodes a 24-megapixel JPEG with camera-like detail, a 12-megapixel HEIC and a 24-megapixel
// DNG with a full-size preview, each as a thumbnail (520) and a display image (3200), and prints
// the medians next to the median full-size decode of the same file. Goals: a JPEG thumbnail at
// most 0.5 times its full decode, a display image at most 0.8 times, and an image with a large
// enough embedded preview at most 0.1 times.
#include "core/photo_decoder.h"
#include "median.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <libraw.h>
#include <vector>

namespace {

constexpr int runs = 7;

// Smooth value noise at three scales plus grain: compresses like a detailed photo.
QImage detailedImage(int width, int height) {
    QRandomGenerator random(7);
    const auto lattice = [&random](int cells) {
        std::vector<float> values(static_cast<size_t>((cells + 1) * (cells + 1)));
        for (float& value : values)
            value = static_cast<float>(random.generateDouble());
        return values;
    };
    const std::vector<std::pair<int, std::vector<float>>> octaves{
        {8, lattice(8)}, {64, lattice(64)}, {512, lattice(512)}};
    const auto sample = [](const std::pair<int, std::vector<float>>& octave, double u, double v) {
        const int cells = octave.first;
        const double x = u * cells;
        const double y = v * cells;
        const int ix = std::min(static_cast<int>(x), cells - 1);
        const int iy = std::min(static_cast<int>(y), cells - 1);
        const double tx = x - ix;
        const double ty = y - iy;
        const auto at = [&](int i, int j) {
            return octave.second[static_cast<size_t>(j * (cells + 1) + i)];
        };
        const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
        const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
        return top * (1 - ty) + bottom * ty;
    };
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const double n = 0.55 * sample(octaves[0], u, v) + 0.3 * sample(octaves[1], u, v) +
                             0.15 * sample(octaves[2], u, v);
            const int grain = static_cast<int>(random.bounded(16)) - 8;
            line[x] = qRgb(
                std::clamp(static_cast<int>(255 * n) + grain, 0, 255),
                std::clamp(static_cast<int>(200 * (1 - n) + 40 * std::sin(u * 20)) + grain, 0, 255),
                std::clamp(static_cast<int>(128 + 100 * std::sin(v * 13 + n * 5)) + grain, 0, 255));
        }
    }
    return image;
}

// Developing the sensor data at full size: what a RAW costs without its preview.
void developRaw(const QString& path) {
    auto raw = std::make_unique<LibRaw>(0);
    raw->open_file(QFile::encodeName(path).constData());
    raw->unpack();
    raw->dcraw_process();
    LibRaw::dcraw_clear_mem(raw->dcraw_make_mem_image());
}

void report(const char* name, const QString& path, const std::function<void()>& fullDecode,
            double thumbnailGoal, double displayGoal) {
    const double full = medianMs(runs, fullDecode);
    const double thumbnail = medianMs(runs, [&] { PhotoDecoder::decode(path, 520); });
    const double display = medianMs(runs, [&] { PhotoDecoder::decode(path, 3200); });
    std::printf("%s: full decode %.1f ms\n", name, full);
    const auto line = [full](const char* what, double ms, double goal) {
        std::printf("  %-14s %7.1f ms  ratio %.2f", what, ms, ms / full);
        if (goal > 0)
            std::printf(" (goal <= %.1f)", goal);
        std::printf("\n");
    };
    line("thumbnail 520", thumbnail, thumbnailGoal);
    line("display 3200", display, displayGoal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    const QString heic = dir.filePath("photo.heic");
    const QString dng = dir.filePath("photo.dng");
    std::printf("making the files...\n");
    const QImage camera = detailedImage(6000, 4000);
    camera.save(jpeg, "JPEG", 90);
    const QImage phone = camera.copy(0, 0, 4032, 3024);
    fixtures::writeHeif(heic, phone, fixtures::HeifCodec::hevc, 1, phone, 320);
    fixtures::writeDng(dng, camera.size(), camera);

    report(
        "JPEG 6000 x 4000", jpeg, [&] { PhotoDecoder::decode(jpeg, 6000); }, 0.5, 0.8);
    // libheif has no scaled decode and the phone-sized thumbnail is too small: no goal.
    report(
        "HEIC 4032 x 3024", heic, [&] { PhotoDecoder::decode(heic, 4032); }, 0, 0);
    report(
        "DNG 6000 x 4000 with a full-size preview", dng, [&] { developRaw(dng); }, 0.1, 0.1);
    return 0;
}
