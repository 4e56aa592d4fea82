/*
 * Turns a list of files into a Qt drag and reads such a drag back when it is dropped. mimeData()
 * and dragged() are the two ends: both standardize the paths and leave out repeats, and the marker
 * that one sets is the one the other requires. run() keeps the DragState filled for as long as the
 * drag lasts.
 */
#include "ui/common/drag_session.h"

#include "platform/paths.h"
#include "ui/common/drag_image.h"
#include "ui/common/drag_state.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// Under the pointer, just inside the top card's corner.
constexpr QPoint hotSpot(12, 12);

QStringList standardizedOnce(const QStringList& files) {
    QStringList result;
    for (const QString& file : files) {
        const QString path = paths::standardized(file);
        // Compared after standardizing, so two spellings of one path count once, at the place of
        // the first.
        if (!result.contains(path))
            result.append(path);
    }
    return result;
}

} // namespace

QString DragSession::privateType() {
    return QStringLiteral("application/x-morvane-drag");
}

QMimeData* DragSession::mimeData(const QStringList& files) {
    QList<QUrl> urls;
    for (const QString& path : standardizedOnce(files))
        urls.append(QUrl::fromLocalFile(path));
    auto* data = new QMimeData;
    data->setUrls(urls);
    // Only the presence of the type counts: dragged() tests for the format and never reads its
    // data.
    data->setData(privateType(), QByteArray());
    return data;
}

std::optional<QStringList> DragSession::dragged(const QMimeData& data, const QObject* source) {
    if (!source || !data.hasFormat(privateType()))
        return std::nullopt;
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (const std::optional<QString> path = paths::fromFileUrl(url); path && !path->isEmpty())
            files.append(*path);
    }
    if (files.isEmpty())
        return std::nullopt;
    return standardizedOnce(files);
}

std::optional<QStringList> DragSession::dragged(const QDropEvent& event) {
    return dragged(*event.mimeData(), event.source());
}

Qt::DropAction DragSession::run(QWidget& source, const QStringList& files, DragState& state,
                                ImagePipeline& pipeline) {
    auto* drag = new QDrag(&source);
    drag->setMimeData(mimeData(files));
    drag->setPixmap(DragImage::stack(files, pipeline, source.devicePixelRatioF()));
    drag->setHotSpot(hotSpot);
    // Has to come before exec(), which returns only once the drag is over.
    state.start(files);
    // Qt deletes the drag once it is over.
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    state.end();
    return action;
}
