/*
 * Waits for the right moment to run the preload work once on a thread pool. Model changes lead to
 * check, which starts the work at once for a video, or arms the event filter when a photo is shown
 * in a folder that holds a video. The filter then finds the canvas, waits for its paint and
 * schedules start, which drops the watchers and hands the work over.
 */
#include "app/video_preload.h"

#include "core/gallery_scanner.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "platform/coalescer.h"
#include "ui/viewer/photo_canvas.h"

#include <QEvent>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <algorithm>

VideoPreload::VideoPreload(GalleryModel& model, QWidget& window, Work work, QObject* parent)
    : QObject(parent), m_model(model), m_window(window), m_work(std::move(work)),
      m_check(new Coalescer([this] { check(); }, this)) {
    connect(&m_model, &GalleryModel::willChange, m_check, &Coalescer::trigger);
    // The model may already show something and send no further notice, so a first check is
    // requested here.
    m_check->trigger();
}

void VideoPreload::start() {
    if (m_started)
        return;
    // Set before anything else, so a later check, paint or timer finds the work already started.
    m_started = true;
    disconnect(&m_model, nullptr, m_check, nullptr);
    m_window.removeEventFilter(this);
    if (auto* canvas = m_window.findChild<PhotoCanvas*>())
        canvas->removeEventFilter(this);
    // An empty work function is allowed and runs nothing. Moving it gives the worker its own copy,
    // so the job doesn't depend on this object staying alive.
    if (m_work)
        QThreadPool::globalInstance()->start(std::move(m_work));
}

void VideoPreload::check() {
    if (m_started || m_armed)
        return;
    const Browsing& browsing = m_model.browsing();
    if (browsing.isVideo()) {
        start();
        return;
    }
    // Nothing is armed yet, so the next change of the model checks again, for instance once the
    // photo has loaded.
    if (!browsing.photo() || !folderHoldsVideo())
        return;
    m_armed = true;
    m_window.installEventFilter(this);
    // A canvas that already painted the photo would paint no more; one pixel of it asks for that.
    if (auto* canvas = m_window.findChild<PhotoCanvas*>())
        canvas->update(QRect(0, 0, 1, 1));
}

bool VideoPreload::folderHoldsVideo() {
    const QStringList& images = m_model.browsing().images();
    // QStringList shares its data between copies, so an unchanged listing keeps the same data
    // pointer. A folder of thousands of paths is thus not searched again at every change notice.
    if (images.constData() != m_listing) {
        m_listing = images.constData();
        m_listingHasVideo = std::any_of(images.begin(), images.end(), [](const QString& path) {
            return GalleryScanner::isVideo(path);
        });
    }
    return m_listingHasVideo;
}

// The canvas is found as the window is about to paint, and the work starts in a later turn than
// the canvas's paint with the photo.
bool VideoPreload::eventFilter(QObject* watched, QEvent* event) {
    if (!m_armed || m_started)
        return QObject::eventFilter(watched, event);
    // A filter sees the event before the window does, so the canvas is being watched by the time
    // this update paints it. Installing the filter again at later updates doesn't stack it, as Qt
    // keeps one entry per filter object.
    if (watched == &m_window && event->type() == QEvent::UpdateRequest) {
        if (auto* canvas = m_window.findChild<PhotoCanvas*>())
            canvas->installEventFilter(this);
    } else if (event->type() == QEvent::Paint && qobject_cast<PhotoCanvas*>(watched) &&
               m_model.browsing().photo()) {
        // The canvas has not painted yet when the filter sees this event; the zero timer lets that
        // paint finish first. Several paints may queue several calls, and start ignores those
        // after the first.
        QTimer::singleShot(0, this, &VideoPreload::start);
    }
    return QObject::eventFilter(watched, event);
}
