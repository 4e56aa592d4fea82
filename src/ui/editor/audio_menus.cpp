/*
 * Builds the lane's two context menus, one for a clip and one for the lane itself. The helpers add
 * an entry or submenu with its icon, and each entry carries a closure that calls the model when it
 * is chosen. The closures copy the clip's id or the file, but hold the model by reference, so the
 * model must outlive the menu. Check marks and the choice of entries reflect the values passed in
 * or read while building, so a menu has to be built anew for each opening.
 */
#include "ui/editor/audio_menus.h"

#include "model/edit_state.h"
#include "model/gallery_model.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "platform/symbols.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

#include <functional>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("AudioMenus", text);
}

QAction* item(QMenu* menu, const QString& symbol, const QString& title,
              std::function<void()> action) {
    QAction* made = menu->addAction(Symbols::icon(symbol), title);
    // The symbol's name is kept on the action too, as an icon cannot be asked for it.
    made->setProperty(AudioMenus::symbolProperty, symbol);
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(made, &QAction::triggered, menu, std::move(action));
    return made;
}

QMenu* submenu(QMenu* menu, const QString& symbol, const QString& title) {
    QMenu* made = menu->addMenu(Symbols::icon(symbol), title);
    // A submenu is shown in its parent through its menuAction, so the name goes there.
    made->menuAction()->setProperty(AudioMenus::symbolProperty, symbol);
    return made;
}

// Marks only an exact match, so a volume of 0.7 marks no preset.
QString marked(bool exact, const QString& otherwise) {
    return exact ? QStringLiteral("checkmark") : otherwise;
}

// Fractions of a percent are cut off, not rounded: 0.5 gives 50% and 0.755 gives 75%.
QString percent(double share) {
    return tr("%1%").arg(qlonglong(share * 100));
}

void addVolume(QMenu* menu, GalleryModel& model, const AudioClip& clip) {
    QMenu* volume = submenu(menu, QStringLiteral("speaker.wave.2"), tr("Volume"));
    const QUuid id = clip.id;
    for (const float preset : AudioMenus::volumePresets) {
        item(volume, marked(clip.volume == preset, QStringLiteral("speaker.wave.2")),
             percent(preset), [&model, id, preset] { model.editing().setAudioVolume(id, preset); });
    }
    volume->addSeparator();
    // Offers whichever of the two applies. Unmute sets full volume, as the level before muting is
    // not known here.
    if (clip.volume != 0)
        item(volume, QStringLiteral("speaker.slash"), tr("Mute"),
             [&model, id] { model.editing().setAudioVolume(id, 0); });
    else
        item(volume, QStringLiteral("speaker.wave.2"), tr("Unmute"),
             [&model, id] { model.editing().setAudioVolume(id, 1); });
}

// Serves both fades; set decides which one an entry changes. It is copied into each entry, because
// the reference passed in is gone by the time the entry is chosen.
void addFade(QMenu* menu, const QString& title, const QString& symbol, double current,
             const std::function<void(double)>& set) {
    QMenu* fade = submenu(menu, symbol, title);
    for (const double length : AudioMenus::fadePresets) {
        // A length of 1.5 reads "1.5 s", with a point in every language.
        const QString name = length == 0 ? tr("Off") : QString::asprintf("%.1f s", length);
        item(fade, marked(current == length, QStringLiteral("waveform.path")), name,
             [set, length] { set(length); });
    }
}

} // namespace

namespace AudioMenus {

QMenu* clip(GalleryModel& model, const AudioClip& clip, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QUuid id = clip.id;
    item(menu, QStringLiteral("scissors"), tr("Split at Playhead"), [&model, id] {
        // cut is given no clip, so this one is selected first.
        model.editing().selectAudio(id);
        model.editing().cut();
    });
    addVolume(menu, model, clip);
    // Each fade menu passes a length for its own side and nullopt for the other.
    addFade(
        menu, tr("Fade In"), QStringLiteral("arrow.up.right"), clip.fadeIn,
        [&model, id](double length) { model.editing().setAudioFade(id, length, std::nullopt); });
    addFade(
        menu, tr("Fade Out"), QStringLiteral("arrow.down.right"), clip.fadeOut,
        [&model, id](double length) { model.editing().setAudioFade(id, std::nullopt, length); });
    menu->addSeparator();
    item(menu, QStringLiteral("trash"), tr("Delete"),
         [&model, id] { model.editing().deleteAudio(id); });
    return menu;
}

QMenu* lane(GalleryModel& model, bool videoAudioMuted, QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (videoAudioMuted)
        item(menu, QStringLiteral("arrow.uturn.backward"), tr("Restore Original Audio"),
             [&model] { model.editing().restoreVideoAudio(); });
    else
        item(menu, QStringLiteral("waveform"), tr("Detach Audio"),
             [&model] { model.editing().detachAudio(); });
    // Read once while the menu is built; without music the submenu is left out rather than shown
    // empty.
    const QStringList music = model.projects().projectAudio();
    if (!music.isEmpty()) {
        QMenu* add = submenu(menu, QStringLiteral("music.note"), tr("Add Music at Playhead"));
        for (const QString& file : music) {
            // The base name drops just the last suffix, so "a.b.mp3" shows as "a.b".
            item(add, QStringLiteral("music.note"), QFileInfo(file).completeBaseName(),
                 [&model, file] { model.editing().addAudio(file); });
        }
    }
    item(menu, QStringLiteral("square.and.arrow.down"), tr("Import Media…"),
         [&model] { model.projects().importMedia(); });
    return menu;
}

} // namespace AudioMenus
