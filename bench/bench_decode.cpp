// Decodes a 24-megapixel JPEG with camera-like detail, a phone-style HEIC (4032 x 3024 in tiles of
// 512 with a 320-pixel thumbnail) and a 24-megapixel DNG with a full-size preview, each as a
// thumbnail (520) and a display image (3200, as the image pipeline asks for it), and prints the
// medians next to a baseline measured in the same run. Goals: a JPEG thumbnail at most 0.5 times
// its full decode and a display image at most 0.35 times; the HEIC's provisional preview in under
// 150 ms and its thumbnail at most 0.5 times a one-thread decode into RGB, as it was decoded
// before; a RAW with a large enough preview at most 0.1 times developing it.
#include "core/decode_budget.h"
#include "core/photo_decoder.h"
#include "detailed_image.h"
#include "median.h"
#include "support/heif_grid.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <libheif/heif.h>
#include <libraw.h>
#include <memory>

namespace {

constexpr int runs = 7;
using ImageGeometry::Fit;

// Developing the sensor data at full size: what a RAW costs without its preview.
void developRaw(const QString& path) {
    auto raw = std::make_unique<LibRaw>(0);
    raw->open_file(QFile::encodeName(path).constData());
    raw->unpack();
    raw->dcraw_process();
    LibRaw::dcraw_clear_mem(raw->dcraw_make_mem_image());
}

// The primary image on libheif's own thread into RGB, converted for drawing and scaled.
QImage decodeHeifOnOneThread(const QString& path) {
    heif_context* context = heif_context_alloc();
    heif_context_set_max_decoding_threads(context, 0);
    heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr);
    heif_image_handle* handle = nullptr;
    heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const QImage view(plane, heif_image_get_width(image, heif_channel_interleaved),
                      heif_image_get_height(image, heif_channel_interleaved), stride,
                      QImage::Format_RGB888);
    const QImage thumbnail = view.convertToFormat(QImage::Format_RGB32)
                                 .scaled(520, 390, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return thumbnail;
}

void line(const char* what, double ms, double baseline, double goal) {
    std::printf("  %-22s %7.1f ms  ratio %.2f", what, ms, ms / baseline);
    if (goal > 0)
        std::printf(" (goal <= %.2f)", goal);
    std::printf("\n");
}

void report(const char* name, const QString& path, const char* baselineName,
            const std::function<void()>& baselineDecode, double thumbnailGoal, double displayGoal) {
    const double baseline = medianMs(runs, baselineDecode);
    const double thumbnail = medianMs(runs, [&] { PhotoDecoder::decode(path, 520); });
    const double display = medianMs(runs, [&] { PhotoDecoder::decode(path, 3200, Fit::close); });
    std::printf("%s: %s %.1f ms\n", name, baselineName, baseline);
    line("thumbnail 520", thumbnail, baseline, thumbnailGoal);
    line("display 3200", display, baseline, displayGoal);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DecodeBudget budget(PhotoDecoder::pixelLimit);
    DecodeBudget::install(&budget);
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("photo.jpg");
    const QString heic = dir.filePath("photo.heic");
    const QString dng = dir.filePath("photo.dng");
    std::printf("making the files...\n");
    const QImage camera = detailedImage(6000, 4000);
    camera.save(jpeg, "JPEG", 90);
    const QImage phone = camera.copy(0, 0, 4032, 3024);
    fixtures::writeTiledHeic(heic, phone, 512,
                             phone.scaled(320, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    fixtures::writeDng(dng, camera.size(), camera);

    report(
        "JPEG 6000 x 4000", jpeg, "full decode", [&] { PhotoDecoder::decode(jpeg, 6000); }, 0.5,
        0.35);
    report(
        "HEIC 4032 x 3024 in tiles", heic, "one-thread RGB decode",
        [&] { decodeHeifOnOneThread(heic); }, 0.5, 0);
    const double provisional = medianMs(runs, [&] { PhotoDecoder::preview(heic, 520); });
    std::printf("  %-22s %7.1f ms  (goal < 150 ms)\n", "provisional preview", provisional);
    report(
        "DNG 6000 x 4000 with a full-size preview", dng, "developed", [&] { developRaw(dng); }, 0.1,
        0.1);
    return 0;
}
