// Decodes a 24-megapixel JPEG with camera-like detail, a 12-megapixel HEIC and a 24-megapixel
// DNG with a full-size preview, each as a thumbnail (520) and a display image (3200), and prints
// the medians next to the median full-size decode of the same file. Goals: a JPEG thumbnail at
// most 0.5 times its full decode, a display image at most 0.8 times, and an image with a large
// enough embedded preview at most 0.1 times.
#include "core/photo_decoder.h"
#include "detailed_image.h"
#include "median.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <libraw.h>
#include <memory>

namespace {

constexpr int runs = 7;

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
