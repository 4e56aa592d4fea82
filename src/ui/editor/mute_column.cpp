/*
 * Places two switches beside the tracks and forwards their clicks to the model's editing. A click
 * does not change a button here: symbols, tips and states come only from follow(), so the buttons
 * are blank until its first call. A filter on the parent's events keeps the column at the right
 * edge.
 */
#include "ui/editor/mute_column.h"

#include "model/edit_state.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/editor/icon_button.h"
#include "ui/editor/track_layout.h"

#include <QEvent>

namespace {

QString speaker(bool off) {
    return off ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

// Centred in a slot of the column that starts at top and is height high.
void centre(IconButton* button, double top, double height) {
    // With a column of 32 and a button of 26, x is 3.
    button->move((MuteColumn::columnWidth - MuteColumn::buttonSide) / 2,
                 int(top + (height - MuteColumn::buttonSide) / 2));
}

void tell(IconButton* button, const QString& tip) {
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

} // namespace

MuteColumn::MuteColumn(GalleryModel& model, QWidget* parent)
    : QWidget(parent), m_videoSound(new IconButton(buttonSide, symbolSize, this)),
      m_audioTrack(new IconButton(buttonSide, symbolSize, this)) {
    resize(columnWidth, int(track::laneTop + track::rowHeight));
    centre(m_videoSound, track::trackTop, track::trackHeight);
    centre(m_audioTrack, track::laneTop, track::rowHeight);
    connect(m_videoSound, &QAbstractButton::clicked, this,
            [&model] { model.editing().toggleVideoSound(); });
    connect(m_audioTrack, &QAbstractButton::clicked, this,
            [&model] { model.editing().toggleAudioTrack(); });
    // The parent must not be null: it is watched here and measured in place().
    parent->installEventFilter(this);
    place();
}

void MuteColumn::follow(const EditState& edit) {
    // Sound moved to the audio track shows as off too, but only the user's own switch makes the
    // button active. While it is moved, the button is disabled and its tip says why.
    m_videoSound->setSymbol(speaker(edit.videoAudioMuted || edit.videoSoundOff));
    m_videoSound->setActive(edit.videoSoundOff);
    m_videoSound->setEnabled(!edit.videoAudioMuted);
    tell(m_videoSound, edit.videoAudioMuted ? tr("The video’s sound is on the audio track")
                       : edit.videoSoundOff ? tr("Unmute Video Sound")
                                            : tr("Mute Video Sound"));
    m_audioTrack->setSymbol(speaker(edit.audioTrackOff));
    m_audioTrack->setActive(edit.audioTrackOff);
    // Without audio clips there is nothing to switch, though the symbol still shows the flag.
    m_audioTrack->setEnabled(!edit.audio.isEmpty());
    tell(m_audioTrack, edit.audioTrackOff ? tr("Unmute Audio Track") : tr("Mute Audio Track"));
}

bool MuteColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

void MuteColumn::place() {
    move(parentWidget()->width() - columnWidth, 0);
}
