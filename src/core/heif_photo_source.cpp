#include "core/heif_photo_source.h"

#include "core/image_geometry.h"
#include "core/photo_decoder.h"

#include <QFile>
#include <QThread>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using Image = std::unique_ptr<heif_image, ImageRelease>;

struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

void releaseImage(void* image) {
    heif_image_release(static_cast<heif_image*>(image));
}

// The decoded pixels in place, without a copy: the QImage releases libheif's image when it goes.
// libheif writes an opaque fourth byte when the file has no alpha.
QImage wrapped(Image image, bool alpha) {
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return {};
    return QImage(plane, width, height, stride,
                  alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888, releaseImage,
                  image.release());
}

// libheif limits each side, not the area: a square at this side is the largest image within the
// pixel limit.
const int sideLimit = static_cast<int>(std::ceil(std::sqrt(PhotoDecoder::pixelLimit)));

// Codecs pad a coded picture to whole coding blocks, of up to 64 pixels, beyond its stated size.
constexpr int codingBlock = 64;

// libheif allocates what the coded stream or a grid's canvas asks for, which may be far larger
// than the size the item states: no side of what it makes may be longer than the item's longer
// stated side and its padding.
void limitToStated(heif_context* context, const heif_image_handle* handle) {
    const int longer = std::max(heif_image_handle_get_ispe_width(handle),
                                heif_image_handle_get_ispe_height(handle));
    // libheif refuses a side at or over the limit. An item that states no size is held to the
    // pixel limit alone.
    heif_context_set_maximum_image_size_limit(
        context, longer > 0 ? std::min(longer + codingBlock + 1, sideLimit) : sideLimit);
}

// The handle's size has the file's rotation and crop applied, as the decoded picture has; a pixel
// more allows for the rounding of the crop. Anything larger is not the picture the file states.
bool asStated(const heif_image* image, const heif_image_handle* handle) {
    return heif_image_get_width(image, heif_channel_interleaved) <=
               heif_image_handle_get_width(handle) + 1 &&
           heif_image_get_height(image, heif_channel_interleaved) <=
               heif_image_handle_get_height(handle) + 1;
}

QImage decoded(heif_context* context, const heif_image_handle* handle, int maxPixels) {
    limitToStated(context, handle);
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 1;
    heif_image* raw = nullptr;
    const heif_error error = heif_decode_image(handle, &raw, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, options.get());
    Image image(raw);
    if (error.code != heif_error_Ok || !image || !asStated(image.get(), handle))
        return {};
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    // Scaled first, so that only the smaller image is converted for drawing, in place.
    QImage shown = wrapped(std::move(image), alpha);
    shown = ImageGeometry::fitted(shown, maxPixels);
    return ImageGeometry::forDrawing(std::move(shown));
}

} // namespace

HeifPhotoSource::HeifPhotoSource(const QString& path) : m_context(heif_context_alloc()) {
    heif_context_set_maximum_image_size_limit(m_context, sideLimit);
    // Phone photos are grids of tiles, which libheif decodes in parallel.
    heif_context_set_max_decoding_threads(m_context, QThread::idealThreadCount());
    if (heif_context_read_from_file(m_context, QFile::encodeName(path).constData(), nullptr).code !=
        heif_error_Ok)
        return;
    if (heif_context_get_primary_image_handle(m_context, &m_primary).code != heif_error_Ok)
        m_primary = nullptr;
}

HeifPhotoSource::~HeifPhotoSource() {
    if (m_primary)
        heif_image_handle_release(m_primary);
    heif_context_free(m_context);
}

bool HeifPhotoSource::isHeif(const QByteArray& head) {
    const heif_filetype_result type = heif_check_filetype(
        reinterpret_cast<const uint8_t*>(head.constData()), static_cast<int>(head.size()));
    return type == heif_filetype_yes_supported;
}

QSize HeifPhotoSource::statedSize() const {
    // The encoded size, before the file's rotation.
    const int width = heif_image_handle_get_ispe_width(m_primary);
    const int height = heif_image_handle_get_ispe_height(m_primary);
    return {width > 0 ? width : -1, height > 0 ? height : -1};
}

QImage HeifPhotoSource::embeddedThumbnail(int maxPixels, ImageGeometry::Fit) {
    const int count = heif_image_handle_get_number_of_thumbnails(m_primary);
    if (count <= 0)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(m_primary, ids.data(), count);
    Handle largest;
    for (heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(m_primary, id, &raw).code != heif_error_Ok)
            continue;
        Handle thumbnail(raw);
        const QSize size(heif_image_handle_get_ispe_width(raw),
                         heif_image_handle_get_ispe_height(raw));
        if (PhotoDecoder::exceedsPixelLimit(size))
            continue;
        if (!largest || heif_image_handle_get_width(thumbnail.get()) >
                            heif_image_handle_get_width(largest.get()))
            largest = std::move(thumbnail);
    }
    return largest ? decoded(m_context, largest.get(), maxPixels) : QImage();
}

QImage HeifPhotoSource::decodeFull(int maxPixels, ImageGeometry::Fit) {
    return decoded(m_context, m_primary, maxPixels);
}
