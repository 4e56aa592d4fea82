/*
 * Watches a window's drag events, lights it while a usable file from outside hovers over it and
 * opens the first local file dropped. It works as an event filter: returning true keeps the four
 * drag events from the window's own handlers, and other events pass through. The light set on
 * enter is put out on leave or drop.
 */
#include "ui/window/window_drop.h"

#include "ui/common/drag_session.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

WindowDrop::WindowDrop(QWidget& window, std::function<void(bool)> lit,
                       std::function<void(const QString&)> open)
    : QObject(&window), m_lit(std::move(lit)), m_open(std::move(open)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

// A web link followed by two local files gives the first of those files; the rest are ignored.
std::optional<QString> WindowDrop::firstLocalFile(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return std::nullopt;
}

bool WindowDrop::isFromInside(const QDropEvent& event) {
    // source() is set only for drags started in this application.
    return event.source() != nullptr || event.mimeData()->hasFormat(DragSession::privateType());
}

bool WindowDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
        // enter comes first because it also answers the drag: were the operands swapped, a drag
        // from inside would skip it and go unanswered. Such a drag is accepted but does not light
        // the window.
        m_lit(enter(*static_cast<QDropEvent*>(event)) &&
              !isFromInside(*static_cast<QDropEvent*>(event)));
        return true;
    case QEvent::DragMove:
        // Answers each move anew; the light stays as enter left it.
        enter(*static_cast<QDropEvent*>(event));
        return true;
    case QEvent::DragLeave:
        m_lit(false);
        return true;
    case QEvent::Drop:
        drop(*static_cast<QDropEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Some sources delete the original after an accepted move: only a copy is ever taken, and a
// source that offers no copy is refused.
bool WindowDrop::enter(QDropEvent& event) {
    if (!(event.possibleActions() & Qt::CopyAction) || !firstLocalFile(*event.mimeData())) {
        event.ignore();
        return false;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

void WindowDrop::drop(QDropEvent& event) {
    m_lit(false);
    const std::optional<QString> path = firstLocalFile(*event.mimeData());
    if (!path || !(event.possibleActions() & Qt::CopyAction)) {
        event.ignore();
        return;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    // Opening waits for the next turn of the event loop, so the drop is answered first. The path
    // is copied, as the event is gone by then, and nothing opens if this object is destroyed
    // meanwhile.
    QTimer::singleShot(0, this, [this, path = *path] { m_open(path); });
}
