/*
 * Builds the bar as a column, the row of controls above a fold that holds the track editor, and
 * keeps it in step with the model and the video. A change in either triggers m_refresh, whose
 * callback takes a Look of their state, stops if it equals m_shown, and otherwise updates the
 * buttons, times, middle group and fold. Clicks go the other way: they call the model or the
 * controller and leave the buttons alone until the next refresh. The background is painted apart
 * from the controls, through a pixmap kept between paints.
 */
#include "ui/editor/video_timeline.h"

#include "core/motion.h"
#include "core/time_text.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "ui/editor/edit_toolbar.h"
#include "ui/editor/icon_button.h"
#include "ui/editor/live_time.h"
#include "ui/editor/playback_bar.h"
#include "ui/editor/playback_bubble.h"
#include "ui/editor/speed_menu.h"
#include "ui/editor/timeline_background.h"
#include "ui/editor/track_editor.h"
#include "ui/editor/track_fold.h"
#include "video/video_controller.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int playSide = 30;
constexpr int playSymbol = 16;
constexpr int timeWidth = 40;
constexpr int editingTimeWidth = 92;
constexpr int flexibleSpace = 8;
constexpr int toolbarSpacing = 4;

// Passing the owner installs the layout on it, so the owner must not have a layout yet.
QHBoxLayout* rowLayout(QWidget* owner, int spacing) {
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The tool tip carries the shortcut keys as well; the accessible name is the bare action.
void describe(QWidget* control, const QString& help, const QString& name) {
    control->setToolTip(help);
    control->setAccessibleName(name);
}

} // namespace

VideoTimeline::VideoTimeline(GalleryModel& model, VideoController& video, VideoFrames& frames,
                             const EditorServices& services, bool floating, QWidget* stage,
                             QWidget* parent)
    : QWidget(parent), m_model(model), m_video(video), m_floating(floating),
      m_play(new IconButton(playSide, playSymbol)), m_edit(new IconButton), m_mute(new IconButton),
      m_speed(new SpeedMenu(model)), m_fold(new TrackFold),
      m_groupFade(new QVariantAnimation(this)) {
    // The height is fixed to the size hint, so it comes from the row, the margins and whatever the
    // fold asks for.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (floating)
        setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margins + TimelineBackground::shadowMargins(floating));
    column->setSpacing(0);
    // Both middle groups are made once; the row lays out whichever is shown.
    m_playingGroup = makePlayingGroup(frames, stage);
    // Both groups must exist before makeRow() adds them. The buttons and groups are made without a
    // parent and get one when they enter a layout.
    m_editingGroup = makeEditingGroup();
    column->addWidget(makeRow());
    column->addWidget(m_fold);
    trackSlot()->layout()->addWidget(new TrackEditor(model, video, frames, services));

    connect(m_play, &QAbstractButton::clicked, this, [this] { m_video.togglePlay(false); });
    connect(m_edit, &QAbstractButton::clicked, this,
            [this] { m_model.editing().toggleVideoEditing(); });
    connect(m_mute, &QAbstractButton::clicked, this,
            [this] { m_video.setMuted(!m_video.isMuted()); });
    connect(&model, &GalleryModel::willChange, &m_refresh, &Coalescer::trigger);
    connect(&video, &OpenVideo::willChange, &m_refresh, &Coalescer::trigger);
    // The animation's own value is unused; it only ticks. Progress comes from the time past the
    // delay: with a fade of 200 ms, 310 ms gives (310 - 260) / 200 = 0.25, and anything up to 260
    // ms clamps to 0. The floor of 1 avoids dividing by zero when the resolved duration is zero.
    connect(m_groupFade, &QVariantAnimation::valueChanged, this, [this] {
        const Animation fade = Motion::resolved(Motion::fade());
        const double faded = double(m_groupFade->currentTime() - groupFadeDelay) /
                             std::max<qint64>(fade.duration.count(), 1);
        m_groupOpacity->setOpacity(fade.easing.valueForProgress(std::clamp(faded, 0.0, 1.0)));
    });
    // Without the effect the group is drawn directly, at full opacity. If the fade lasts no time,
    // progress is still 0 at the end, and this is what makes the group appear.
    connect(m_groupFade, &QVariantAnimation::finished, this,
            [this] { m_groupOpacity->setEnabled(false); });
    // Comes last because it uses m_total, m_editingTime and the row's buttons.
    refresh();
}

QWidget* VideoTimeline::trackSlot() const {
    return m_fold->trackSlot();
}

QWidget* VideoTimeline::makeRow() {
    auto* rowWidget = new QWidget;
    rowWidget->setFixedHeight(rowHeight);
    auto* row = rowLayout(rowWidget, spacing);
    row->addWidget(m_play, 0, Qt::AlignVCenter);
    // Both groups stretch, but a hidden widget takes no room in a layout, so the shown one gets
    // all the space between its neighbours.
    row->addWidget(m_playingGroup, 1);
    row->addWidget(m_editingGroup, 1);
    row->addWidget(m_speed, 0, Qt::AlignVCenter);
    row->addWidget(m_edit, 0, Qt::AlignVCenter);
    // On the floating bar m_filmstrip stays null, so its users must check it.
    if (!m_floating) {
        m_filmstrip = new IconButton;
        connect(m_filmstrip, &QAbstractButton::clicked, this,
                [this] { m_model.view().toggleFilmstrip(); });
        row->addWidget(m_filmstrip, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_mute, 0, Qt::AlignVCenter);
    return rowWidget;
}

QWidget* VideoTimeline::makePlayingGroup(VideoFrames& frames, QWidget* stage) {
    auto* group = new QWidget;
    auto* row = rowLayout(group, spacing);
    row->addWidget(new LiveTime(
        m_video, [](double seconds) { return formatTime(seconds); }, timeWidth, Qt::AlignRight));
    row->addWidget(new PlaybackBar(m_video, frames, stage), 1);
    m_total = new TimeLabel(timeWidth, Qt::AlignLeft);
    row->addWidget(m_total);
    return group;
}

QWidget* VideoTimeline::makeEditingGroup() {
    auto* group = new QWidget;
    auto* row = rowLayout(group, spacing);
    m_editingTime = new LiveTime(
        m_video,
        [this](double seconds) {
            // The duration is read at each call, not captured, so a length that becomes known
            // later shows up.
            return tr("%1 / %2").arg(formatTime(seconds), formatTime(m_video.duration()));
        },
        editingTimeWidth, Qt::AlignLeft);
    row->addWidget(m_editingTime);
    // Takes up the spare width, which pushes the toolbar to the right end.
    row->addSpacerItem(new QSpacerItem(flexibleSpace, 0, QSizePolicy::Expanding));
    m_editToolbar = new QWidget;
    rowLayout(m_editToolbar, toolbarSpacing)->addWidget(new EditToolbar(m_model, m_video));
    row->addWidget(m_editToolbar);
    return group;
}

// The values are matched to Look's fields by position. Neighbours share a type, so a swapped pair
// would still compile.
VideoTimeline::Look VideoTimeline::look() const {
    return Look{m_video.isPlaying(),
                m_video.isMuted(),
                m_model.editing().isEditingVideo(),
                m_model.view().showFilmstripInVideo(),
                m_video.speed(),
                m_model.editing().playbackSpeed(),
                m_video.duration(),
                m_video.failed()};
}

// Touches the controls only when what they show has changed.
void VideoTimeline::refresh() {
    // Before the first refresh m_shown is empty, which equals no Look, so that call goes through.
    const Look now = look();
    if (m_shown == now)
        return;
    // Both flags compare with the previous look and must be worked out before m_shown is
    // overwritten.
    const bool firstLook = !m_shown;
    const bool editingChanged = firstLook || m_shown->editing != now.editing;
    m_shown = now;
    showButtons(now);
    m_speed->follow(now.speed, now.chosenSpeed);
    m_total->setText(formatTime(now.duration));
    // This text holds the duration too, which can change while the playhead stands still.
    m_editingTime->refresh();
    // Limited to a change of editing, so that muting or pausing during a fade doesn't start it
    // over. The first look appears without a fade.
    if (editingChanged)
        showGroup(now.editing, !firstLook);
    m_fold->follow(now.editing);
}

// The edit button stays enabled during editing even if the video has failed, so the user can still
// leave.
void VideoTimeline::showButtons(const Look& look) {
    m_play->setSymbol(look.playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    describe(m_play, look.playing ? tr("Pause (Space)") : tr("Play (Space)"),
             look.playing ? tr("Pause") : tr("Play"));
    m_edit->setSymbol(QStringLiteral("pencil"));
    m_edit->setActive(look.editing);
    // A video that can't be played has nothing to edit.
    m_edit->setEnabled(look.editing || !look.failed);
    describe(m_edit, look.editing ? tr("Done Editing (Return or Esc)") : tr("Edit (Return or C)"),
             look.editing ? tr("Done Editing") : tr("Edit Video"));
    if (m_filmstrip) {
        m_filmstrip->setSymbol(look.filmstrip ? QStringLiteral("rectangle.bottomthird.inset.filled")
                                              : QStringLiteral("rectangle"));
        describe(m_filmstrip, look.filmstrip ? tr("Hide photos") : tr("Show photos"),
                 look.filmstrip ? tr("Hide Filmstrip") : tr("Show Filmstrip"));
    }
    m_mute->setSymbol(look.muted ? QStringLiteral("speaker.slash.fill")
                                 : QStringLiteral("speaker.wave.2.fill"));
    describe(m_mute, look.muted ? tr("Unmute (M)") : tr("Mute (M)"),
             look.muted ? tr("Unmute") : tr("Mute"));
}

// The old group goes in the same frame; the new one fades in a moment later.
void VideoTimeline::showGroup(bool editing, bool fade) {
    QWidget* shown = editing ? m_editingGroup : m_playingGroup;
    QWidget* hidden = editing ? m_playingGroup : m_editingGroup;
    // Stopping early doesn't emit finished, so the effect has to be switched off here or it would
    // stay at partial opacity.
    m_groupFade->stop();
    if (m_groupOpacity)
        m_groupOpacity->setEnabled(false);
    hidden->hide();
    shown->show();
    if (!fade)
        return;
    // The effect must exist before the animation starts, as the valueChanged handler uses it
    // unchecked. The group owns it, and setting it deletes the group's earlier one. At opacity 0
    // the group holds its place in the row during the delay.
    m_groupOpacity = new QGraphicsOpacityEffect(shown);
    m_groupOpacity->setOpacity(0);
    shown->setGraphicsEffect(m_groupOpacity);
    const Animation fadeIn = Motion::resolved(Motion::fade());
    m_groupFade->setStartValue(0.0);
    m_groupFade->setEndValue(1.0);
    m_groupFade->setDuration(groupFadeDelay + int(fadeIn.duration.count()));
    m_groupFade->start();
}

void VideoTimeline::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is painted anew when the size, pixel ratio or palette differs from what it was
    // made for. It starts out null, so the first paint fills it.
    if (m_backdrop.deviceIndependentSize() != QSizeF(size()) ||
        m_backdrop.devicePixelRatio() != ratio || m_backdropPalette != palette().cacheKey()) {
        m_backdrop = QPixmap((QSizeF(size()) * ratio).toSize());
        // With the ratio set, painting uses widget coordinates: at ratio 2, a bar 800 wide has
        // 1600 pixels.
        m_backdrop.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, and the floating bar's window shows through
        // wherever nothing is painted.
        m_backdrop.fill(Qt::transparent);
        QPainter backdrop(&m_backdrop);
        TimelineBackground::paint(backdrop, *this, m_floating);
        m_backdropPalette = palette().cacheKey();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
}
