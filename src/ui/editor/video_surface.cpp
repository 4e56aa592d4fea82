#include "ui/editor/video_surface.h"

#include "media/mpv_frames.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

VideoSurface::VideoSurface(MpvClient::Sound sound, QWidget* parent)
    : QWidget(parent), m_sound(sound), m_background(Qt::black) {
    setAccessibleName(tr("Video"));
    // Every paint covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    MpvClient::wantPicture(m_sound, true);
}

VideoSurface::~VideoSurface() {
    m_frames.reset();
    if (m_attached)
        MpvClient::setPictureAttached(m_sound, false);
    stopWanting();
}

// A widget that can't draw stops holding loads up.
void VideoSurface::stopWanting() {
    if (!m_wanting)
        return;
    m_wanting = false;
    MpvClient::wantPicture(m_sound, false);
}

void VideoSurface::setBackground(const QColor& colour) {
    if (colour == m_background)
        return;
    m_background = colour;
    if (m_frames)
        m_frames->setBackground(colour);
    update();
}

int VideoSurface::framesDrawn() const {
    return m_frames ? m_frames->framesDrawn() : 0;
}

void VideoSurface::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startCore();
    if (m_frames)
        m_frames->setSize(pixelSize());
}

// Hidden, it keeps no images of its size, nor does the drawing thread: at full screen on a large
// display they weigh over a hundred megabytes. Shown again, the frame is drawn anew.
void VideoSurface::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_image = QImage();
    if (m_frames)
        m_frames->setSize(QSize(1, 1));
}

void VideoSurface::startCore() {
    if (m_asked)
        return;
    m_asked = true;
    // Making the core blocks while mpv starts: on a worker.
    QPointer<VideoSurface> self(this);
    QThreadPool::globalInstance()->start([self, sound = m_sound] {
        auto client = MpvClient::make(sound);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, client] {
                if (self)
                    self->attach(client);
            },
            Qt::QueuedConnection);
    });
}

void VideoSurface::attach(std::shared_ptr<MpvClient> client) {
    if (!client) {
        stopWanting();
        return;
    }
    m_frames = std::make_unique<MpvFrames>(std::move(client));
    m_frames->setBackground(m_background);
    m_frames->setSize(pixelSize());
    connect(m_frames.get(), &MpvFrames::attached, this, &VideoSurface::attached);
    connect(m_frames.get(), &MpvFrames::imageReady, this, &VideoSurface::takeImage);
}

void VideoSurface::attached(bool drawing) {
    if (!drawing) {
        stopWanting();
        return;
    }
    m_attached = true;
    MpvClient::setPictureAttached(m_sound, true);
    emit pictureAttached();
}

void VideoSurface::takeImage() {
    if (isVisible()) {
        m_image = m_frames->image();
        update();
    }
    const int drawn = m_frames->framesDrawn();
    if (drawn != m_framesShown) {
        m_framesShown = drawn;
        emit frameDrawn();
    }
}

QSize VideoSurface::pixelSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void VideoSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_frames)
        m_frames->setSize(pixelSize());
}

// The image is drawn at the widget's size in pixels; one of the size before a resize (or before
// the window moved to a screen of another pixel ratio) is stretched to it until the next comes.
void VideoSurface::paintEvent(QPaintEvent*) {
    if (m_frames)
        m_frames->setSize(pixelSize());
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), m_background);
    else
        painter.drawImage(QRectF(rect()), m_image);
}
