#include "core/jpeg_reader.h"

#include "core/image_buffers.h"

#include <QtGlobal>

#include <algorithm>

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs stdio's FILE declared first.
#include <jpeglib.h>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "BGRA output is read as QImage::Format_RGB32");

namespace {

// The scale is k/8; libjpeg-turbo has fast paths for these.
constexpr int scaleSteps[] = {1, 2, 4, 8};

// A progressive file keeps the coefficients of the whole image whatever the scale: a few hundred
// bytes can claim gigabytes. libjpeg fails cleanly when it needs more than this.
constexpr long memoryCap = 1L << 30;
// Real progressive files have about ten scans; each scan costs a pass over the whole image.
constexpr int maxScans = 500;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void failDecode(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void quiet(j_common_ptr) {}

struct ProgressManager {
    jpeg_progress_mgr base;
    std::stop_token stop;
};

// libjpeg calls this between rows and scans; the failure jumps out of the decode.
void watchProgress(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > maxScans ||
        reinterpret_cast<ProgressManager*>(info->progress)->stop.stop_requested())
        failDecode(info);
}

} // namespace

struct JpegReader::State {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    ProgressManager progress{};
    bool headerRead = false;
};

JpegReader::JpegReader(const QByteArray& bytes) : d(std::make_unique<State>()) {
    d->info.err = jpeg_std_error(&d->errors.base);
    d->errors.base.error_exit = failDecode;
    d->errors.base.output_message = quiet;
    if (setjmp(d->errors.jump))
        return;
    jpeg_create_decompress(&d->info);
    d->info.mem->max_memory_to_use = memoryCap;
    d->progress.base.progress_monitor = watchProgress;
    d->info.progress = &d->progress.base;
    jpeg_mem_src(&d->info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    d->headerRead = jpeg_read_header(&d->info, TRUE) == JPEG_HEADER_OK;
}

JpegReader::~JpegReader() {
    jpeg_destroy_decompress(&d->info);
}

bool JpegReader::isJpeg(const QByteArray& head) {
    return head.startsWith("\xFF\xD8\xFF");
}

bool JpegReader::headerRead() const {
    return d->headerRead;
}

bool JpegReader::canRead() const {
    const J_COLOR_SPACE space = d->info.jpeg_color_space;
    return d->headerRead && (space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB);
}

QSize JpegReader::size() const {
    if (!d->headerRead)
        return {};
    return {static_cast<int>(d->info.image_width), static_cast<int>(d->info.image_height)};
}

namespace {

int longerSide(QSize size) {
    return std::max(size.width(), size.height());
}

// The smallest step that reaches the target, or close enough to it for a close fit.
int scaleFor(QSize source, QSize target, ImageGeometry::Fit fit) {
    const double reach = fit == ImageGeometry::Fit::close ? ImageGeometry::closeEnough : 1.0;
    for (int step : scaleSteps) {
        if (longerSide(source) * step >= longerSide(target) * reach * 8)
            return step;
    }
    return 8;
}

// Only trivially destructible locals below: a libjpeg error jumps back to the setjmp.
bool start(jpeg_decompress_struct& info, ErrorManager& errors, int scale) {
    if (setjmp(errors.jump))
        return false;
    info.scale_num = static_cast<unsigned>(scale);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRA;
    return jpeg_start_decompress(&info) == TRUE;
}

bool readRows(jpeg_decompress_struct& info, ErrorManager& errors, uchar* bits, qsizetype stride) {
    if (setjmp(errors.jump))
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = bits + stride * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

QImage JpegReader::read(QSize target, ImageGeometry::Fit fit, std::stop_token stop) {
    if (!canRead() || target.isEmpty())
        return {};
    d->progress.stop = std::move(stop);
    if (!start(d->info, d->errors, scaleFor(size(), target, fit)))
        return {};
    QImage image = ImageBuffers::image(
        QSize(static_cast<int>(d->info.output_width), static_cast<int>(d->info.output_height)),
        QImage::Format_RGB32);
    if (image.isNull() || !readRows(d->info, d->errors, image.bits(), image.bytesPerLine()))
        return {};
    // A step below the target was taken only when it is close enough.
    if (image.size() == target || longerSide(image.size()) < longerSide(target))
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
