#pragma once

#include "core/decoded_photo.h"
#include "platform/task_handle.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class ImagePipeline;

// A larger decode of the photo on screen, for a view zoomed beyond its display image: asked of
// the image pipeline (off the main thread), up to the file's full size, and held only while that
// photo is shown, so no other photo keeps a large image. A wish for more pixels than the decode
// under way gives, or another photo, cancels it.
class SharperDecode : public QObject {
    Q_OBJECT
public:
    explicit SharperDecode(ImagePipeline& pipeline, QObject* parent = nullptr);
    ~SharperDecode() override;

    // The view needs `needed` pixels along the longer side of `photo` (the display decode of the
    // file at path) now, and at most `largest` at any zoom. Asks for min(largest, the file's
    // size) when the photo held has fewer than needed and nothing larger was asked for it yet.
    void want(const QString& path, const DecodedPhoto& photo, int needed, int largest);
    // The larger image of photo once it arrived; null otherwise.
    QImage imageFor(const DecodedPhoto& photo) const;
    // Keeps what was decoded for photo; anything else is dropped and its decode cancelled.
    void follow(const DecodedPhoto* photo);

signals:
    void arrived();

private:
    void drop();
    static QCoro::Task<> fetch(QPointer<SharperDecode> self, ImagePipeline& pipeline, QString path,
                               int pixels, TaskHandle handle);

    ImagePipeline& m_pipeline;
    // The display image the larger one stands in for, by its cache key; 0 for none.
    qint64 m_base = 0;
    int m_baseSide = 0;
    int m_asked = 0;
    QImage m_image;
    TaskHandle m_task;
};
