/*
 * Opens a RAW file with LibRaw in the constructor and turns its contents into upright images on
 * request. Both image calls go through preview, which reads the embedded picture once and keeps
 * it, and decodeFull falls back to developed only when that yields nothing. The orientation taken
 * at opening is applied to either result.
 */
#include "core/raw_photo_source.h"

#include "core/image_geometry.h"

#include <QFile>

#include <libraw.h>

namespace {

// LibRaw's flip codes, indexed by code, as EXIF orientations.
constexpr int orientationOfFlip[] = {1, 2, 4, 3, 5, 8, 6, 7};

struct ProcessedFree {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// LibRaw packs rows without padding, so the stride is given as width * 3. The view only borrows
// the pixels; the format conversion copies them, so the result outlives LibRaw's buffer.
QImage rgbImage(const uchar* pixels, int width, int height) {
    const QImage view(pixels, width, height, width * 3, QImage::Format_RGB888);
    return view.convertToFormat(QImage::Format_RGB32);
}

} // namespace

RawPhotoSource::RawPhotoSource(const QString& path) : m_raw(std::make_unique<LibRaw>(0)) {
    m_open = m_raw->open_file(QFile::encodeName(path).constData()) == LIBRAW_SUCCESS;
    // Developing clears the flip, so it is kept from the file's tags now.
    const int flip = m_raw->imgdata.sizes.flip;
    // Flip 5 gives orientation 8; a code outside the table counts as upright.
    m_orientation = flip >= 0 && flip < 8 ? orientationOfFlip[flip] : 1;
}

// Defined here because the header only forward-declares LibRaw, and unique_ptr needs the complete
// type to delete it.
RawPhotoSource::~RawPhotoSource() = default;

QSize RawPhotoSource::statedSize() const {
    const libraw_image_sizes_t& sizes = m_raw->imgdata.sizes;
    return {sizes.width > 0 ? sizes.width : -1, sizes.height > 0 ? sizes.height : -1};
}

QImage RawPhotoSource::embeddedThumbnail(int maxPixels, ImageGeometry::Fit fit) {
    return preview(maxPixels, fit);
}

QImage RawPhotoSource::decodeFull(int maxPixels, ImageGeometry::Fit fit) {
    const QImage image = preview(maxPixels, fit);
    return image.isNull() ? developed(maxPixels) : image;
}

QImage RawPhotoSource::preview(int maxPixels, ImageGeometry::Fit fit) {
    if (m_previewRead)
        return m_preview;
    // Set before the attempt, so a failed unpack is not repeated: later calls return the null
    // m_preview.
    m_previewRead = true;
    if (m_raw->unpack_thumb() != LIBRAW_SUCCESS)
        return {};
    const libraw_thumbnail_t& thumbnail = m_raw->imgdata.thumbnail;
    QImage image;
    if (thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG) {
        image = decodeBytes(QByteArray::fromRawData(thumbnail.thumb, thumbnail.tlength), maxPixels,
                            fit);
    } else if (thumbnail.tformat == LIBRAW_THUMBNAIL_BITMAP && thumbnail.tcolors == 3 &&
               thumbnail.tlength >= 3u * thumbnail.twidth * thumbnail.theight) {
        // The length test keeps rgbImage inside the buffer: 160 by 120 pixels need at least 57600
        // bytes.
        image = ImageGeometry::fitted(rgbImage(reinterpret_cast<const uchar*>(thumbnail.thumb),
                                               thumbnail.twidth, thumbnail.theight),
                                      maxPixels);
    }
    // The preview's own tags are ignored: the RAW's orientation holds for both.
    m_preview = ImageGeometry::oriented(image, m_orientation);
    return m_preview;
}

QImage RawPhotoSource::developed(int maxPixels) {
    libraw_output_params_t& params = m_raw->imgdata.params;
    // With a longer side of 6000, asking for 2048 develops at half size (3000), while asking for
    // 4000 needs full size.
    const QSize size = statedSize();
    // Half size skips the demosaic; take it whenever it still covers the size asked for.
    params.half_size = std::max(size.width(), size.height()) / 2 >= maxPixels;
    params.use_camera_wb = 1;
    params.output_bps = 8;
    // Stops LibRaw from rotating, since oriented does it below.
    params.user_flip = 0;
    if (m_raw->unpack() != LIBRAW_SUCCESS || m_raw->dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int error = 0;
    const std::unique_ptr<libraw_processed_image_t, ProcessedFree> processed(
        m_raw->dcraw_make_mem_image(&error));
    if (!processed || processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3 ||
        processed->bits != 8)
        return {};
    const QImage image = rgbImage(processed->data, processed->width, processed->height);
    return ImageGeometry::oriented(ImageGeometry::fitted(image, maxPixels), m_orientation);
}
