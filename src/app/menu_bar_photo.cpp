/*
 * Builds the Photo and Help menus, plus a Video menu of disabled titles, and keeps the Photo menu
 * in step with the model. The build methods register each Photo and Help entry under a name, with
 * a handler that acts on the model or on the menu bar itself. applyPhoto later uses the same names
 * to set titles, keys and enabled states from a MenuState snapshot. The names therefore have to
 * match in both places, and the entries have to be built before a snapshot is applied.
 */
#include "app/menu_bar.h"

#include "model/gallery_model.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QMenuBar>

namespace {

// The Video menu without an open video: its titles, disabled, so that the menu keeps its place
// and shape. An empty title is a separator.
const QStringList videoPlaceholders{
    QT_TRANSLATE_NOOP("MenuBar", "Play"),
    QString(),
    QT_TRANSLATE_NOOP("MenuBar", "Skip Back"),
    QT_TRANSLATE_NOOP("MenuBar", "Skip Forward"),
    QT_TRANSLATE_NOOP("MenuBar", "Playback Speed"),
    QString(),
    QT_TRANSLATE_NOOP("MenuBar", "Edit Video"),
    QT_TRANSLATE_NOOP("MenuBar", "Split at Playhead"),
    QString(),
    QT_TRANSLATE_NOOP("MenuBar", "Move Segment to Start"),
    QT_TRANSLATE_NOOP("MenuBar", "Move Segment to End"),
    QT_TRANSLATE_NOOP("MenuBar", "Save Segment as Clip"),
    QT_TRANSLATE_NOOP("MenuBar", "Save Segment to Folder…"),
    QString(),
    QT_TRANSLATE_NOOP("MenuBar", "Detach Audio"),
    QString(),
    QT_TRANSLATE_NOOP("MenuBar", "Revert to Original"),
    QT_TRANSLATE_NOOP("MenuBar", "Export Edited Video"),
    QString(),
    QT_TRANSLATE_NOOP("MenuBar", "Mute"),
};

} // namespace

void MenuBar::buildPhoto() {
    QMenu* menu = m_window.menuBar()->addMenu(tr("&Photo"));
    // The title is empty because it depends on the selection; applyPhoto fills it in, as it does
    // for trash and filter.
    add(menu, "like", QString(), {Qt::Key_F}, [this] { m_model.toggleLike(); });
    // No key is given here, since Space belongs to this entry only while the current item is not a
    // video; applyPhoto assigns it and takes it away.
    add(menu, "likeAndNext", tr("Like and Go to Next"), {},
        [this] { m_model.selectCurrent(true); });
    menu->addSeparator();
    add(menu, "previous", tr("Previous Item"), {Qt::Key_Left}, [this] { m_model.navigate(-1); });
    add(menu, "next", tr("Next Item"), {Qt::Key_Right}, [this] { m_model.navigate(1); });
    menu->addSeparator();
    add(menu, "trash", QString(), {}, [this] { m_model.trash(); });
    menu->addSeparator();
    add(menu, "filter", QString(), {Qt::Key_S}, [this] { m_model.toggleFilter(); });
}

// Takes every fact from the snapshot and asks the model nothing, so titles, keys and enabled
// states all describe the same moment. With three items selected, for example, the trash entry
// reads "Move 3 Items to Trash".
void MenuBar::applyPhoto(const MenuState& state) {
    set("like", state.likeTitle, state.canEdit);
    // Space plays and pauses a video.
    setKeys("likeAndNext",
            state.isVideo ? QList<QKeySequence>{} : QList<QKeySequence>{Qt::Key_Space});
    set("likeAndNext", state.canEdit);
    set("previous", state.canGoPrevious);
    set("next", state.canGoNext);
    set("trash",
        state.isMultiSelection ? tr("Move %1 Items to Trash").arg(state.selectedItemsCount)
                               : tr("Move to Trash"),
        state.canTrash);
    // Delete, as file managers use it, unless Edit ▸ Delete has it for a selected clip.
    const bool deletesClip = state.hasSelectedSegment || state.hasSelectedAudio;
    // An empty list takes the key away but leaves the entry itself usable from the menu whenever
    // canTrash holds.
    setKeys("trash", deletesClip ? QList<QKeySequence>{} : QList<QKeySequence>{Qt::Key_Delete});
    set("filter", state.onlySelected ? tr("Show All") : tr("Show Only Liked"), state.hasImages);
}

void MenuBar::buildVideo() {
    m_video = m_window.menuBar()->addMenu(tr("&Video"));
    m_video->setObjectName(QStringLiteral("videoMenu"));
    // The first title adds a disabled Play and the second, being empty, a separator, so the order
    // of the list is the order of the menu.
    for (const QString& title : videoPlaceholders) {
        if (title.isEmpty()) {
            m_video->addSeparator();
            continue;
        }
        // The list holds source texts merely marked for translation, so the lookup happens here.
        // The text goes through UTF-8 because tr takes a char pointer and one title has a
        // non-ASCII ellipsis; the temporary bytes live until the statement ends.
        m_video->addAction(tr(title.toUtf8().constData()))->setEnabled(false);
    }
}

void MenuBar::buildHelp() {
    QMenu* menu = m_window.menuBar()->addMenu(tr("&Help"));
    // Two shortcuts open the help. The handler sets the state to true instead of flipping it, so
    // using one again while the help is showing doesn't ask to close it.
    add(menu, "help", tr("Morvane Help"), {Qt::Key_F1, ctrl(Qt::Key_Question)},
        [this] { m_model.setShowingHelp(true); });
    menu->addSeparator();
    add(menu, "about", tr("About Morvane"), {}, [this] { showAbout(); });
}
