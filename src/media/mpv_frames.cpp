#include "media/mpv_frames.h"

#include "media/mpv_picture.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

// What the caller's thread and the drawing thread share.
struct DrawnFrames {
    QMutex mutex;
    QSize size{1, 1};
    QColor background = Qt::black;
    QImage newest;
    // A delivery is posted and has not yet told the caller's thread of the newest image.
    bool delivering = false;
    std::atomic<int> frames{0};
};

namespace {

// Desktop OpenGL's pixel order of QImage::Format_RGB32 on little-endian machines, which the
// window paints without converting.
constexpr GLenum bgraPixels = 0x80E1;

// mpv's software renderer draws fastest into rows that start on this many bytes.
constexpr qsizetype softwareAlignment = 64;

constexpr int noRenderer = -1;
// The renderer set in place of the machine's, and the machine's once found out.
std::atomic<int> setRendererIndex{noRenderer};
std::atomic<int> machineRendererIndex{noRenderer};

std::optional<MpvFrames::Renderer> rendererAt(int index) {
    if (index == noRenderer)
        return std::nullopt;
    return static_cast<MpvFrames::Renderer>(index);
}

// An image of rows aligned for the software renderer.
QImage alignedImage(QSize size, QImage::Format format) {
    const qsizetype stride = (qsizetype(size.width()) * 4 + softwareAlignment - 1) /
                             softwareAlignment * softwareAlignment;
    void* bits = std::aligned_alloc(softwareAlignment, stride * size.height());
    return QImage(static_cast<uchar*>(bits), size.width(), size.height(), stride, format, std::free,
                  bits);
}

// Whether the X display offers the extension.
bool hasExtension(xcb_connection_t* connection, const char* name) {
    const xcb_query_extension_cookie_t cookie =
        xcb_query_extension(connection, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const bool present = reply && reply->present;
    std::free(reply);
    return present;
}

// An X display without direct rendering (DRI3 or DRI2), such as Xvfb's, leaves Mesa only its
// software OpenGL: known so without making a context, which would load that driver (LLVM, some
// fifty megabytes resident, and a tenth of a second) for nothing.
bool openGLOnlyInSoftware() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    return !hasExtension(x11->connection(), "DRI3") && !hasExtension(x11->connection(), "DRI2");
}

void noteMachineRenderer(MpvFrames::Renderer renderer) {
    int unknown = noRenderer;
    machineRendererIndex.compare_exchange_strong(unknown, static_cast<int>(renderer));
}

} // namespace

// Lives on the drawing thread, with its OpenGL context, when it draws through one, current there
// from start() to stop().
class FrameDrawer {
public:
    FrameDrawer(std::shared_ptr<MpvClient> client, std::shared_ptr<DrawnFrames> shared,
                MpvFrames* frames)
        : m_client(std::move(client)), m_shared(std::move(shared)), m_frames(frames) {}

    // Calls posted to it run on the drawing thread.
    QObject& anchor() { return m_anchor; }
    bool start();
    void stop();
    // From any thread: a draw runs soon, once however often it is asked for until then.
    void requestDraw();

private:
    bool makeContext();
    // What a draw gives to show: none while what shows stays, a null image for the background
    // alone.
    using Shown = std::optional<QImage>;

    void draw();
    Shown drawWithOpenGL(QSize size);
    Shown drawInMemory(QSize size);
    bool fitTarget(QSize size);
    void freeTarget();
    QImage& freeImage(QSize size);
    void readyPages(QImage& image);
    void publish(const QImage& image);

    QObject m_anchor;
    std::shared_ptr<MpvClient> m_client;
    std::shared_ptr<DrawnFrames> m_shared;
    MpvFrames* m_frames;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<MpvPicture> m_picture;
    std::atomic<bool> m_drawAsked{false};
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    QSize m_targetSize;
    QColor m_background;
    bool m_bgra = true;
    // Images drawn into before: one may be shown, one waiting to be, one drawn into now.
    std::vector<QImage> m_images;
    // The image whose pages were touched last while no video showed.
    qint64 m_readied = 0;
};

// The first picture of the process finds out the machine's renderer, from the display or else
// from its OpenGL context; a software renderer needs no context.
bool FrameDrawer::start() {
    if (!MpvFrames::renderer() && openGLOnlyInSoftware())
        noteMachineRenderer(MpvFrames::Renderer::software);
    if (MpvFrames::renderer() != MpvFrames::Renderer::software && !makeContext())
        return false;
    if (MpvFrames::renderer() == MpvFrames::Renderer::software) {
        stop();
        m_picture = MpvPicture::make(
            m_client, [this] { requestDraw(); }, MpvPicture::Api::software);
    } else {
        m_picture = MpvPicture::make(m_client, [this] { requestDraw(); });
    }
    if (!m_picture) {
        stop();
        return false;
    }
    requestDraw();
    return true;
}

bool FrameDrawer::makeContext() {
    m_context = std::make_unique<QOpenGLContext>();
    if (!m_context->create()) {
        m_context.reset();
        return false;
    }
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(m_context->format());
    m_surface->create();
    if (!m_surface->isValid() || !m_context->makeCurrent(m_surface.get())) {
        stop();
        return false;
    }
    m_bgra = !m_context->isOpenGLES() || m_context->hasExtension("GL_EXT_read_format_bgra");
    const auto* name =
        reinterpret_cast<const char*>(m_context->functions()->glGetString(GL_RENDERER));
    noteMachineRenderer(MpvFrames::rendererFor(name ? name : ""));
    return true;
}

void FrameDrawer::stop() {
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    // mpv's objects in the context go first, with it current.
    m_picture.reset();
    freeTarget();
    if (m_context)
        m_context->doneCurrent();
    m_context.reset();
    m_surface.reset();
    m_images.clear();
    m_bgra = true;
}

void FrameDrawer::requestDraw() {
    if (!m_drawAsked.exchange(true))
        QMetaObject::invokeMethod(
            &m_anchor, [this] { draw(); }, Qt::QueuedConnection);
}

void FrameDrawer::draw() {
    m_drawAsked = false;
    if (!m_picture)
        return;
    QSize size;
    QColor background;
    {
        QMutexLocker lock(&m_shared->mutex);
        size = m_shared->size;
        background = m_shared->background;
    }
    if (background != m_background) {
        m_background = background;
        m_picture->setBackground(background);
    }
    const int before = m_picture->framesDrawn();
    // Waits until the frame is due: this thread paces playback.
    const Shown shown = m_context ? drawWithOpenGL(size) : drawInMemory(size);
    if (m_picture->framesDrawn() != before)
        ++m_shared->frames;
    if (shown)
        publish(*shown);
}

FrameDrawer::Shown FrameDrawer::drawWithOpenGL(QSize size) {
    if (!fitTarget(size))
        return std::nullopt;
    m_picture->render(m_framebuffer, size);
    QImage& image = freeImage(size);
    QOpenGLFunctions* gl = m_context->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl->glReadPixels(0, 0, size.width(), size.height(), m_bgra ? bgraPixels : GL_RGBA,
                     GL_UNSIGNED_BYTE, image.bits());
    return image;
}

FrameDrawer::Shown FrameDrawer::drawInMemory(QSize size) {
    QImage& image = freeImage(size);
    switch (m_picture->render(image)) {
    case MpvPicture::Drawn::frame:
        return image;
    case MpvPicture::Drawn::background:
        readyPages(image);
        return QImage();
    case MpvPicture::Drawn::notYet:
        break;
    }
    return std::nullopt;
}

bool FrameDrawer::fitTarget(QSize size) {
    if (size == m_targetSize && m_framebuffer)
        return true;
    freeTarget();
    QOpenGLFunctions* gl = m_context->functions();
    gl->glGenTextures(1, &m_texture);
    gl->glBindTexture(GL_TEXTURE_2D, m_texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, m_context->isOpenGLES() ? GL_RGBA : GL_RGBA8, size.width(),
                     size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glGenFramebuffers(1, &m_framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    if (gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        freeTarget();
        return false;
    }
    m_targetSize = size;
    return true;
}

void FrameDrawer::freeTarget() {
    if (!m_context || !m_framebuffer)
        return;
    QOpenGLFunctions* gl = m_context->functions();
    gl->glDeleteFramebuffers(1, &m_framebuffer);
    gl->glDeleteTextures(1, &m_texture);
    m_framebuffer = m_texture = 0;
    m_targetSize = {};
}

// An image nobody else holds any longer, of that size.
QImage& FrameDrawer::freeImage(QSize size) {
    const QImage::Format format = m_bgra ? QImage::Format_RGB32 : QImage::Format_RGBX8888;
    for (QImage& image : m_images)
        if (image.isDetached() && image.size() == size && image.format() == format)
            return image;
    std::erase_if(m_images,
                  [&](const QImage& image) { return image.isDetached() && image.size() != size; });
    // OpenGL reads back into rows without padding.
    return m_images.emplace_back(m_context ? QImage(size, format) : alignedImage(size, format));
}

// While the core shows no video, a file opening, the image its first frame goes into has its pages
// touched: those of a new image are touched for the first time, which took a good part of that
// frame's draw.
void FrameDrawer::readyPages(QImage& image) {
    if (image.cacheKey() == m_readied)
        return;
    std::memset(image.bits(), 0, static_cast<size_t>(image.sizeInBytes()));
    m_readied = image.cacheKey();
}

void FrameDrawer::publish(const QImage& image) {
    bool post = false;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->newest = image;
        post = !m_shared->delivering;
        m_shared->delivering = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            m_frames, [frames = m_frames] { frames->deliver(); }, Qt::QueuedConnection);
}

MpvFrames::MpvFrames(std::shared_ptr<MpvClient> client, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<DrawnFrames>()), m_thread(new QThread),
      m_drawer(new FrameDrawer(std::move(client), m_shared, this)) {
    m_thread->setObjectName(QStringLiteral("video frames"));
    m_drawer->anchor().moveToThread(m_thread);
    connect(m_thread, &QThread::started, &m_drawer->anchor(), [this] {
        const bool drawing = m_drawer->start();
        QMetaObject::invokeMethod(
            this, [this, drawing] { emit attached(drawing); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

MpvFrames::~MpvFrames() {
    QMetaObject::invokeMethod(
        &m_drawer->anchor(),
        [this] {
            m_drawer->stop();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread->wait();
    delete m_drawer;
    delete m_thread;
}

void MpvFrames::setSize(QSize pixels) {
    pixels = pixels.expandedTo(QSize(1, 1));
    {
        QMutexLocker lock(&m_shared->mutex);
        if (pixels == m_shared->size)
            return;
        m_shared->size = pixels;
    }
    m_drawer->requestDraw();
}

void MpvFrames::setBackground(const QColor& colour) {
    {
        QMutexLocker lock(&m_shared->mutex);
        if (colour == m_shared->background)
            return;
        m_shared->background = colour;
    }
    m_drawer->requestDraw();
}

MpvFrames::Renderer MpvFrames::rendererFor(QByteArrayView openGLRenderer) {
    // Mesa's drivers that draw on the processor.
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"})
        if (openGLRenderer.contains(software))
            return Renderer::software;
    return Renderer::openGL;
}

void MpvFrames::setRenderer(std::optional<Renderer> renderer) {
    setRendererIndex = renderer ? static_cast<int>(*renderer) : noRenderer;
}

std::optional<MpvFrames::Renderer> MpvFrames::renderer() {
    const int set = setRendererIndex;
    return rendererAt(set != noRenderer ? set : machineRendererIndex.load());
}

QImage MpvFrames::image() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->newest;
}

int MpvFrames::framesDrawn() const {
    return m_shared->frames;
}

void MpvFrames::deliver() {
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->delivering = false;
    }
    emit imageReady();
}
