#pragma once

#include "media/photo_info.h"
#include "platform/task_handle.h"
#include "platform/work_queue.h"

#include <QWidget>

#include <functional>
#include <optional>

class Coalescer;
class GalleryModel;
class QVBoxLayout;

// The metadata column: the current item's file, video and capture details, its like status and
// Show in File Manager. Metadata is read off the main thread once per current item; a result
// for an item that is no longer current is dropped.
class InspectorView : public QWidget {
    Q_OBJECT
public:
    using Reader = std::function<PhotoInfo(const QString&)>;

    explicit InspectorView(GalleryModel& model, Reader reader = PhotoInfo::read,
                           QWidget* parent = nullptr);
    ~InspectorView() override;

    const PhotoInfo& info() const { return m_info; }

signals:
    // A read record was stored.
    void infoStored();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Shown {
        std::optional<QString> url;
        PhotoInfo info;
        bool liked = false;
        qsizetype clips = 0;

        bool operator==(const Shown&) const = default;
    };

    void refresh();
    void startLoading();
    QCoro::Task<> load(QString url, TaskHandle handle);
    Shown current() const;
    void rebuild(const Shown& shown);

    GalleryModel& m_model;
    Reader m_reader;
    PhotoInfo m_info;
    std::optional<QString> m_loadingFor;
    TaskHandle m_loading;
    std::optional<Shown> m_shown;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
    Coalescer* m_refresh;
    WorkQueue m_queue{QStringLiteral("inspector")};
};
