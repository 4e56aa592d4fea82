#pragma once

#include "platform/file_stamp.h"
#include "platform/task_handle.h"
#include "ui/common/failed_pictures.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <optional>

class ImagePipeline;
class QImage;

// The pictures of the segments that come from other files: each file's thumbnail, cut once to
// cover a tile and shared by every tile of that file. A thumbnail in the pipeline's cache is there
// at once; any other is loaded in the background, and arrived() tells when one comes. A piece
// whose file has changed since it came into the edit shows none, as one whose file is gone.
class ExternalFrames final : public QObject {
    Q_OBJECT
public:
    ExternalFrames(ImagePipeline& pipeline, QSizeF tile, QObject* parent = nullptr);
    ~ExternalFrames() override;

    // In device pixels: a tile times the ratio. None while it loads or when the file has no
    // picture; the first ask starts the load.
    std::optional<QPixmap> at(const QString& path, double devicePixelRatio);
    int loading() const { return int(m_loads.size()); }
    // The file is as stamped, by its stamp read once in the background: false while that is read
    // (arrived() tells when it is) and for a file gone or changed.
    bool isAsStamped(const QString& file, const FileStamp& stamp);

signals:
    void arrived();

private:
    void start(const QString& path);
    static QCoro::Task<> fetch(QPointer<ExternalFrames> self, QString path, TaskHandle handle);
    void keep(const QString& path, const QImage& image);
    void readStamp(const QString& file);

    ImagePipeline& m_pipeline;
    QSizeF m_size;
    double m_ratio = 0;
    QHash<QString, QPixmap> m_cut;
    QHash<QString, TaskHandle> m_loads;
    // Files without a picture, which are not asked for again.
    FailedPictures m_failed;
    // The stamps read, none for a file gone, and the files whose stamp is being read.
    QHash<QString, std::optional<FileStamp>> m_stamps;
    QSet<QString> m_readingStamps;
};
