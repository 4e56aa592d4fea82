#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class Coalescer;
class GalleryModel;

// The few sidebar values that change more often than the sidebar should be rebuilt. Recomputed
// once per burst of model changes, on the next turn of the event loop, and published only when
// they differ. Holds the model weakly; the model owns it.
class SidebarLive : public QObject {
    Q_OBJECT
public:
    struct State {
        // The display name of the folder likes go to; "Liked" without an open folder.
        QString likedName;
        // How many items of the open folder are liked.
        int likedCount = 0;
        // The music file being previewed.
        std::optional<QString> previewingAudio;

        bool operator==(const State&) const = default;
    };

    explicit SidebarLive(GalleryModel& model);

    const State& state() const { return m_state; }

signals:
    void willChange();

private:
    static State read(const GalleryModel& model);
    void refresh();

    QPointer<GalleryModel> m_model;
    State m_state;
    Coalescer* m_refresh;
};
