#include "media/mpv_picture.h"

#include <QOpenGLContext>

#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

constexpr uint64_t outputSwitch = 1;

void call(void* update) {
    (*static_cast<MpvPicture::Update*>(update))();
}

void setOutput(mpv_handle* mpv, const char* output) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    node.u.string = const_cast<char*>(output);
    mpv_set_property_async(mpv, outputSwitch, "vo", MPV_FORMAT_NODE, &node);
}

} // namespace

std::unique_ptr<MpvPicture> MpvPicture::make(std::shared_ptr<MpvClient> client, Update update,
                                             Update answered) {
    if (!client || !QOpenGLContext::currentContext())
        return nullptr;
    std::unique_ptr<MpvPicture> picture(
        new MpvPicture(std::move(client), std::make_unique<Update>(std::move(update)),
                       std::make_unique<Update>(std::move(answered))));
    mpv_opengl_init_params gl{procAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&picture->m_context, picture->m_client->get(), params) < 0)
        return nullptr;
    mpv_render_context_set_update_callback(picture->m_context, call, picture->m_update.get());
    // The client is this picture's own, so its events are the answers to it. Changing the output
    // takes effect also for a file playing; loads wait until the core has answered
    // (MpvClient::loadsWaitForPicture), since a file loaded while the switch is under way can
    // miss it.
    mpv_set_wakeup_callback(picture->m_client->get(), call, picture->m_answered.get());
    setOutput(picture->m_client->get(), "libmpv");
    return picture;
}

MpvPicture::Output MpvPicture::output() {
    // The queue also holds the core's other news, which this client has no use for: read it all.
    while (true) {
        const mpv_event* event = mpv_wait_event(m_client->get(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return m_output;
        if (event->event_id == MPV_EVENT_SET_PROPERTY_REPLY &&
            event->reply_userdata == outputSwitch && m_output == Output::switching)
            m_output = event->error >= 0 ? Output::here : Output::refused;
    }
}

MpvPicture::~MpvPicture() {
    if (!m_context)
        return;
    // Once these return no callback runs or is about to.
    mpv_set_wakeup_callback(m_client->get(), nullptr, nullptr);
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    // Freed under a file that plays, the context would take the file's picture along for good;
    // moved to no output first, the file keeps it for the next picture. This waits for the core,
    // which never waits on this thread while advanced control is off.
    mpv_set_property_string(m_client->get(), "vo", "null");
    mpv_render_context_free(m_context);
}

void MpvPicture::render(unsigned framebuffer, QSize size) {
    // Also lets mpv do the work it needs this thread for. Without a new frame the last one is
    // drawn again: the widget's whole picture is drawn each time.
    if (mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME)
        ++m_framesDrawn;
    mpv_opengl_fbo target{static_cast<int>(framebuffer), size.width(), size.height(), 0};
    int flip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_context, params);
}

void MpvPicture::setBackground(const QColor& colour) {
    const QByteArray name = colour.name(QColor::HexRgb).toLatin1();
    // The option's name changed between mpv's versions; the one this build lacks does nothing.
    for (const char* option : {"background", "background-color"}) {
        mpv_node node{};
        node.format = MPV_FORMAT_STRING;
        node.u.string = const_cast<char*>(name.constData());
        mpv_set_property_async(m_client->get(), 0, option, MPV_FORMAT_NODE, &node);
    }
}
