#pragma once

#include "platform/coalescer.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

class GalleryModel;
struct EditorServices;
class IconButton;
class LiveTime;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class SpeedMenu;
class TimeLabel;
class TrackFold;
class VideoController;
class VideoFrames;

// The controls bar of the open video, docked under it or floating over it in full screen: play
// and pause; the times around the playback bar, or while the user edits, the time and the edit
// toolbar; the speed menu; the editor's switch; the filmstrip's (docked only); and mute. The
// track editor sits under the row while the user edits and folds away when editing ends.
//
// It keeps presentation state only: every action is one call of the model or the controller. It
// redraws once per burst of their changes, and only when what it shows differs; the time texts
// alone follow the playhead.
class VideoTimeline final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 30;
    static constexpr int spacing = 10;
    static constexpr QMargins margins{14, 10, 14, 12};
    // The docked bar's height while the track editor is folded away.
    static constexpr int foldedHeight = margins.top() + rowHeight + margins.bottom();
    // The new middle group fades in this long after the old one went.
    static constexpr int groupFadeDelay = 260;

    VideoTimeline(GalleryModel& model, VideoController& video, VideoFrames& frames,
                  const EditorServices& services, bool floating, QWidget* stage,
                  QWidget* parent = nullptr);

    bool isFloating() const { return m_floating; }
    IconButton* playButton() const { return m_play; }
    IconButton* editButton() const { return m_edit; }
    // None on the floating bar.
    IconButton* filmstripButton() const { return m_filmstrip; }
    IconButton* muteButton() const { return m_mute; }
    SpeedMenu* speedMenu() const { return m_speed; }
    QWidget* playingGroup() const { return m_playingGroup; }
    QWidget* editingGroup() const { return m_editingGroup; }
    TimeLabel* totalTime() const { return m_total; }
    // The place of the edit toolbar in the editing form of the row.
    QWidget* editToolbarSlot() const { return m_editToolbar; }
    TrackFold* trackFold() const { return m_fold; }
    QWidget* trackSlot() const;
    // The new middle group's fade, for whoever needs to see its end.
    QVariantAnimation* groupFade() const { return m_groupFade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the bar shows, compared before anything is touched.
    struct Look {
        bool playing = false;
        bool muted = false;
        bool editing = false;
        bool filmstrip = false;
        float speed = 1;
        float chosenSpeed = 1;
        double duration = 0;
        bool failed = false;

        bool operator==(const Look&) const = default;
    };

    QWidget* makeRow();
    QWidget* makePlayingGroup(VideoFrames& frames, QWidget* stage);
    QWidget* makeEditingGroup();
    Look look() const;
    void refresh();
    void showButtons(const Look& look);
    void showGroup(bool editing, bool fade);

    GalleryModel& m_model;
    VideoController& m_video;
    bool m_floating;
    IconButton* m_play;
    IconButton* m_edit;
    IconButton* m_filmstrip = nullptr;
    IconButton* m_mute;
    SpeedMenu* m_speed;
    QWidget* m_playingGroup = nullptr;
    QWidget* m_editingGroup = nullptr;
    LiveTime* m_editingTime = nullptr;
    TimeLabel* m_total = nullptr;
    QWidget* m_editToolbar = nullptr;
    TrackFold* m_fold;
    QGraphicsOpacityEffect* m_groupOpacity = nullptr;
    QVariantAnimation* m_groupFade;
    QPixmap m_backdrop;
    qint64 m_backdropPalette = 0;
    std::optional<Look> m_shown;
    Coalescer m_refresh{[this] { refresh(); }};
};
