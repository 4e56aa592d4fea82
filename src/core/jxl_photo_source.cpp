/*
 * Reads the whole file into memory and runs one libjxl decoder over it in two stages. The
 * constructor feeds in the bytes and stops at the basic info, which settles whether the source is
 * open and what size it states. decodeFull then resumes that same decoder for the pixels without
 * rewinding it, so it needs an open source and is meant to be called once. A stop request is
 * noticed each time the decoder hands work to the thread pool.
 */
#include "core/jxl_photo_source.h"

#include "core/image_buffers.h"
#include "core/image_geometry.h"

#include <QFile>

#include <jxl/decode_cxx.h>
#include <jxl/thread_parallel_runner_cxx.h>

struct JxlPhotoSource::State {
    // The decoder reads from this buffer without copying it, so the bytes must stay unchanged
    // while it works.
    QByteArray bytes;
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    JxlThreadParallelRunnerPtr runner =
        JxlThreadParallelRunnerMake(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    // Zeroed, so the stated size is 0 x 0 until the header has been read.
    JxlBasicInfo info{};
    bool haveInfo = false;
    // Points at the source's m_stop rather than copying it: a token set later through stopWhen()
    // reaches the runner installed in the constructor.
    const std::stop_token* stop = nullptr;
};

namespace {

// Alignment 0 means packed rows of width * 4 bytes, so the output image must have no padding
// between its rows.
constexpr JxlPixelFormat rgba{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

} // namespace

JxlPhotoSource::JxlPhotoSource(const QString& path) : d(std::make_unique<State>()) {
    d->stop = &m_stop;
    // The thread pool takes no more work once the decode is stopped, and the decoder then fails.
    const JxlParallelRunner stoppable = [](void* opaque, void* jxl, JxlParallelRunInit init,
                                           JxlParallelRunFunction run, uint32_t start,
                                           uint32_t end) -> JxlParallelRetCode {
        const auto* state = static_cast<const State*>(opaque);
        if (state->stop->stop_requested())
            return -1;
        return JxlThreadParallelRunner(state->runner.get(), jxl, init, run, start, end);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    d->bytes = file.readAll();
    JxlDecoder* decoder = d->decoder.get();
    if (JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(decoder, stoppable, d.get()) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder, reinterpret_cast<const uint8_t*>(d->bytes.constData()),
                           static_cast<size_t>(d->bytes.size())) != JXL_DEC_SUCCESS)
        return;
    JxlDecoderCloseInput(decoder);
    d->haveInfo = JxlDecoderProcessInput(decoder) == JXL_DEC_BASIC_INFO &&
                  JxlDecoderGetBasicInfo(decoder, &d->info) == JXL_DEC_SUCCESS;
}

JxlPhotoSource::~JxlPhotoSource() = default;

// Too few bytes to tell counts as no match, so an empty head gives false.
bool JxlPhotoSource::isJxl(const QByteArray& head) {
    const JxlSignature signature = JxlSignatureCheck(
        reinterpret_cast<const uint8_t*>(head.constData()), static_cast<size_t>(head.size()));
    return signature == JXL_SIG_CODESTREAM || signature == JXL_SIG_CONTAINER;
}

bool JxlPhotoSource::isOpen() const {
    return d->haveInfo;
}

QSize JxlPhotoSource::statedSize() const {
    return {static_cast<int>(d->info.xsize), static_cast<int>(d->info.ysize)};
}

QImage JxlPhotoSource::decodeFull(int maxPixels, ImageGeometry::Fit) {
    QSize upright = statedSize();
    // The orientations from this value on swap the sides: 4000 x 3000 gets a buffer of 3000 x
    // 4000.
    if (d->info.orientation >= JXL_ORIENT_TRANSPOSE)
        upright.transpose();
    // libjxl fills the fourth byte with opaque when the image has no alpha.
    QImage image = ImageBuffers::image(upright, d->info.alpha_bits ? QImage::Format_RGBA8888
                                                                   : QImage::Format_RGBX8888);
    if (image.isNull())
        return {};
    for (;;) {
        // The decoder first asks for a buffer, then reports the finished image. Every other
        // status, including the error that follows a stop, ends in a null image, which also keeps
        // the loop from spinning.
        switch (JxlDecoderProcessInput(d->decoder.get())) {
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (JxlDecoderSetImageOutBuffer(d->decoder.get(), &rgba, image.bits(),
                                            static_cast<size_t>(image.sizeInBytes())) !=
                JXL_DEC_SUCCESS)
                return {};
            break;
        case JXL_DEC_FULL_IMAGE:
            // Scaled first, so that only the smaller image is converted for drawing.
            return ImageGeometry::forDrawing(ImageGeometry::fitted(image, maxPixels));
        default:
            return {};
        }
    }
}
