#pragma once

#include "platform/task_handle.h"
#include "platform/work_queue.h"
#include "ui/common/failed_pictures.h"

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <optional>

class ImagePipeline;
class QImage;

// The thumbnails one item view paints. A cell asks while it is painted: a picture in the
// pipeline's cache is there in the same turn, anything else is loaded in the background and its
// cell redrawn when it comes. Loads for cells that scrolled away are cancelled, so fast scrolling
// never queues a decode for every item passed. Keeps its own copies cut to the cell's tile, so
// painting neither scales a full thumbnail nor clips.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    struct Thumbnail {
        QPixmap pixmap;
        std::optional<double> duration;
    };

    explicit ThumbnailLoader(ImagePipeline& pipeline, QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The square a picture is cut to: its side and corner radius in points, and the pixels a
    // point takes on the screen.
    struct Tile {
        double size = 56;
        double radius = 0;
        qreal ratio = 1;
    };

    // The picture of the item at index, filling the tile with its corners rounded; none while it
    // loads or when it cannot be decoded.
    const Thumbnail* thumbnail(const QPersistentModelIndex& index, const QString& path,
                               const Tile& tile);
    // Starts loading the item's picture before its cell comes on screen, unless it is cut, on its
    // way or failed. Unlike a painted cell it never cuts on the main thread.
    void prefetch(const QPersistentModelIndex& index, const QString& path, const Tile& tile);
    // Keeps about as many cut pictures of tile as count cells hold.
    void keepCut(int count, const Tile& tile);
    // Cancels every load whose cell is no longer wanted.
    void keepOnly(const std::function<bool(const QModelIndex&)>& wanted);
    int loading() const { return int(m_loads.size()); }

signals:
    void arrived(const QModelIndex& index);

private:
    struct Load {
        QPersistentModelIndex index;
        TaskHandle handle;
    };

    const Thumbnail* cut(const QString& path, const Tile& tile);
    const Thumbnail* keep(const QString& path, const Tile& tile, QImage cut,
                          std::optional<double> duration);
    void start(const QPersistentModelIndex& index, const QString& path, const Tile& tile);
    static QCoro::Task<> fetch(QPointer<ThumbnailLoader> self, QString path, Tile tile,
                               TaskHandle handle);
    void finish(const QString& path);

    ImagePipeline& m_pipeline;
    QHash<QString, Load> m_loads;
    FailedPictures m_failed;
    QCache<QString, Thumbnail> m_cut;
    // Declared last, so that it finishes its work before the rest goes.
    WorkQueue m_cutting;
};
