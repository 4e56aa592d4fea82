#include "media/mpv_picture.h"

#include <QOpenGLContext>
#include <QPainter>
#include <QRegion>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// The notes of the video's size as shown, told apart by these.
enum VideoSizeNote : uint64_t { shownWidth = 1, shownHeight };

void setOutput(mpv_handle* mpv, const char* output) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(output);
    mpv_set_property_async(mpv, 0, "vo", MPV_FORMAT_NODE, &node);
}

} // namespace

std::unique_ptr<MpvPicture> MpvPicture::make(std::shared_ptr<MpvClient> client, Update update,
                                             Api api) {
    const bool openGL = api == Api::openGL;
    if (!client || (openGL && !QOpenGLContext::currentContext()))
        return nullptr;
    std::unique_ptr<MpvPicture> picture(
        new MpvPicture(std::move(client), std::make_unique<Update>(std::move(update))));
    mpv_opengl_init_params gl{procAddress, nullptr};
    mpv_render_param openGLParams[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_param softwareParams[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&picture->m_context, picture->m_client->get(),
                                  openGL ? openGLParams : softwareParams) < 0)
        return nullptr;
    mpv_render_context_set_update_callback(
        picture->m_context, [](void* data) { (*static_cast<Update*>(data))(); },
        picture->m_update.get());
    if (!openGL)
        picture->watchVideoSize();
    // Changing the output takes effect at once, also for a file playing; one still loading can
    // miss it, which is why loads wait for the picture (MpvClient::loadsWaitForPicture).
    setOutput(picture->m_client->get(), "libmpv");
    return picture;
}

MpvPicture::~MpvPicture() {
    if (!m_context)
        return;
    // Once this returns no callback runs or is about to.
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    if (m_watchesVideoSize) {
        mpv_set_wakeup_callback(m_client->get(), nullptr, nullptr);
        mpv_unobserve_property(m_client->get(), shownWidth);
        mpv_unobserve_property(m_client->get(), shownHeight);
    }
    // Freed under a file that plays, the context would take the file's picture along for good;
    // moved to no output first, the file keeps it for the next picture. This waits for the core,
    // which never waits on this thread while advanced control is off.
    mpv_set_property_string(m_client->get(), "vo", "null");
    mpv_render_context_free(m_context);
}

// Asking the core while drawing would wait on it, and the core can be waiting for this very draw
// (a new file's first frame, held up so until mpv gives up on it). The size comes as notes to this
// picture's client instead, read without waiting; a new one asks for a draw, which fits the bars to
// it.
void MpvPicture::watchVideoSize() {
    m_watchesVideoSize = true;
    observeVideoSize();
    mpv_set_wakeup_callback(
        m_client->get(), [](void* data) { (*static_cast<Update*>(data))(); }, m_update.get());
}

// A new observation is told the size as it is now, changed or not.
void MpvPicture::observeVideoSize() {
    mpv_handle* mpv = m_client->get();
    mpv_unobserve_property(mpv, shownWidth);
    mpv_unobserve_property(mpv, shownHeight);
    mpv_observe_property(mpv, shownWidth, "video-out-params/dw", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, shownHeight, "video-out-params/dh", MPV_FORMAT_INT64);
}

// After the video changed (another file), the size known may be the file's before, until the core
// tells it anew.
void MpvPicture::takeVideoSize() {
    bool changed = false;
    for (mpv_event* event = mpv_wait_event(m_client->get(), 0);
         event && event->event_id != MPV_EVENT_NONE; event = mpv_wait_event(m_client->get(), 0)) {
        changed = changed || event->event_id == MPV_EVENT_VIDEO_RECONFIG;
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        const int value = property->format == MPV_FORMAT_INT64
                              ? static_cast<int>(*static_cast<const int64_t*>(property->data))
                              : 0;
        if (event->reply_userdata == shownWidth)
            m_videoSize.setWidth(value);
        else if (event->reply_userdata == shownHeight)
            m_videoSize.setHeight(value);
    }
    if (changed) {
        m_videoSize = QSize();
        observeVideoSize();
    }
}

// Also lets mpv do the work it needs this thread for. Without a new frame the last one is drawn
// again: the widget's whole picture is drawn each time. True when a new frame came.
bool MpvPicture::noteFrame() {
    if (m_watchesVideoSize)
        takeVideoSize();
    if (mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME) {
        ++m_framesDrawn;
        m_barsUnknown = m_watchesVideoSize && !m_videoSize.isValid();
        return true;
    }
    if (m_videoSize.isValid())
        m_barsUnknown = false;
    return false;
}

void MpvPicture::render(unsigned framebuffer, QSize size) {
    noteFrame();
    mpv_opengl_fbo target{static_cast<int>(framebuffer), size.width(), size.height(), 0};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_context, params);
}

// Without a new frame, the image is drawn only where the core told it shows a video: clearing it
// costs mpv about as much as drawing a frame, all the more into a new image whose pages are
// touched for the first time, while a file opens.
MpvPicture::Drawn MpvPicture::render(QImage& image) {
    if (!noteFrame()) {
        if (!m_videoSize.isValid())
            return Drawn::notYet;
        if (m_videoSize.isEmpty())
            return Drawn::background;
    }
    int size[] = {image.width(), image.height()};
    // mpv's name of QImage::Format_RGB32's bytes in memory on little-endian machines.
    char format[] = "bgr0";
    size_t stride = static_cast<size_t>(image.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_context, params);
    // The size of a new file's first frame often came while mpv drew it.
    if (m_barsUnknown) {
        takeVideoSize();
        m_barsUnknown = !m_videoSize.isValid();
    }
    fillBars(image);
    return m_barsUnknown ? Drawn::notYet : Drawn::frame;
}

// The software renderer leaves the bars black: they are painted in the background colour here,
// around the picture fitted as mpv fits it.
void MpvPicture::fillBars(QImage& image) const {
    if (m_videoSize.width() <= 0 || m_videoSize.height() <= 0)
        return;
    const QSize fitted = m_videoSize.scaled(image.size(), Qt::KeepAspectRatio);
    const QRect picture(
        QPoint((image.width() - fitted.width()) / 2, (image.height() - fitted.height()) / 2),
        fitted);
    QPainter painter(&image);
    const QRegion bars = QRegion(image.rect()).subtracted(picture);
    for (const QRect& bar : bars)
        painter.fillRect(bar, m_background);
}

void MpvPicture::setBackground(const QColor& colour) {
    m_background = colour;
    const QByteArray name = colour.name(QColor::HexRgb).toLatin1();
    // The option's name changed between mpv's versions; the one this build lacks does nothing.
    for (const char* option : {"background", "background-color"}) {
        mpv_node node{};
        node.format = MPV_FORMAT_STRING;
        node.u.string = const_cast<char*>(name.constData());
        mpv_set_property_async(m_client->get(), 0, option, MPV_FORMAT_NODE, &node);
    }
}
