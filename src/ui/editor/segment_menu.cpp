/*
 * Builds a segment's context menu and decides which right-clicks open it. contextMenu finds the
 * block under the pointer from the editor's layout and scroll, then has build fill a new menu for
 * it. What is enabled is settled at that moment, while the actions run later: they hold the
 * segment's id or source range by value, and the model's VideoEditing by reference, so the model
 * must outlive the menu.
 */
#include "ui/editor/segment_menu.h"

#include "core/display_names.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "platform/symbols.h"
#include "ui/editor/track_editor.h"
#include "video/video_controller.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include <functional>

namespace {

// A string with no translation comes back as its source text.
QString text(const char* source) {
    return QCoreApplication::translate("SegmentMenu", source);
}

// The menu is also the connection's context, so the action cannot run once the menu is gone. The
// entry is returned for callers that need to disable it.
QAction* addEntry(QMenu& menu, const char* symbol, const QString& title,
                  std::function<void()> action) {
    return menu.addAction(Symbols::icon(QString::fromLatin1(symbol)), title, &menu,
                          std::move(action));
}

// A folder's name as a menu title: "&" would otherwise mark a shortcut letter.
QString literalTitle(QString name) {
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void addSaveToFolder(QMenu& menu, GalleryModel& model, const Segment& segment) {
    QMenu* folders =
        menu.addMenu(Symbols::icon(QStringLiteral("folder.badge.plus")), text("Save to Folder"));
    VideoEditing& editing = model.editing();
    const TimeRange range = segment.source;
    const QStringList& recent = model.likes().recentDestinations();
    for (const QString& folder : recent) {
        // The folder is copied into the action because the loop's reference is gone by the time
        // the entry is chosen. The range is the one the segment had when the menu was built, even
        // if it is trimmed afterwards.
        addEntry(*folders, "folder", literalTitle(DisplayNames::name(folder)),
                 [&editing, range, folder] { editing.saveToFolder(range, folder); });
    }
    // Without recent folders the submenu would otherwise open with a separator.
    if (!recent.isEmpty())
        folders->addSeparator();
    addEntry(*folders, "folder.badge.questionmark", text("Other Folder…"),
             [&editing, range] { editing.saveToFolder(range); });
    folders->menuAction()->setEnabled(!segment.url);
}

} // namespace

QMenu* SegmentMenu::build(GalleryModel& model, const VideoController& video, const Segment& segment,
                          QWidget* parent) {
    auto* menu = new QMenu(parent);
    VideoEditing& editing = model.editing();
    const QUuid id = segment.id;
    // splitAtPlayhead takes no id and a right-click does not select the block, so the segment has
    // to be selected first. Copy below follows the same order.
    addEntry(*menu, "scissors", text("Split at Playhead"), [&editing, id] {
        editing.selectSegment(id);
        editing.splitAtPlayhead();
    });
    addEntry(*menu, "plus.square.on.square", text("Duplicate"),
             [&editing, id] { editing.duplicateSegment(id); });
    addEntry(*menu, "doc.on.doc", text("Copy"), [&editing, id] {
        editing.selectSegment(id);
        editing.copySegment();
    });
    menu->addSeparator();
    addEntry(*menu, "arrow.left.to.line", text("Move to Start"),
             [&editing, id] { editing.placeSegment(id, true, false); });
    addEntry(*menu, "arrow.right.to.line", text("Move to End"),
             [&editing, id] { editing.placeSegment(id, false, false); });
    menu->addSeparator();
    // Neither entry passes the id: the sound is switched for the video's edit, not for this block
    // alone.
    if (video.edit().videoAudioMuted) {
        addEntry(*menu, "speaker.wave.2", text("Restore Original Audio"),
                 [&editing] { editing.restoreVideoAudio(); });
    } else {
        addEntry(*menu, "waveform", text("Detach Audio"), [&editing] { editing.detachAudio(); });
    }
    menu->addSeparator();
    // Clips are cut from the open video only.
    QAction* save = addEntry(*menu, "film", text("Save as Clip"),
                             [&editing, id] { editing.saveSegmentAsClip(id); });
    save->setEnabled(!segment.url);
    addSaveToFolder(*menu, model, segment);
    menu->addSeparator();
    QAction* remove =
        addEntry(*menu, "trash", text("Delete"), [&editing, id] { editing.deleteSegment(id); });
    // The last remaining segment cannot be deleted from here.
    remove->setEnabled(video.segments().size() >= 2);
    return menu;
}

// A block lifted by a reorder drag offers nothing; a right-click beside the blocks is not ours.
bool SegmentMenu::contextMenu(QContextMenuEvent& event) {
    const QPointF at = event.pos();
    // Blocks scrolled partly out of view reach past the window, so a hit on a block's rectangle
    // alone is not enough.
    if (!m_editor.trackWindow().contains(at))
        return false;
    // Layout places are in content coordinates. With a scroll of 120, a block at x 300 is drawn
    // 180 to the right of edgeRoom.
    const double left = track::edgeRoom - m_editor.view().scroll;
    for (const track::Item& item : m_editor.layout().items) {
        if (!QRectF(left + item.x, track::trackTop, item.width, track::trackHeight).contains(at))
            continue;
        // Returning true without a menu still claims the click. In a copying drag the block keeps
        // its menu.
        const track::Drag& drag = m_editor.drag();
        if (drag.reorder && !drag.copy && drag.reorder->id == item.segment.id)
            return true;
        QMenu* menu = build(m_editor.model(), m_editor.video(), item.segment, &m_editor);
        // popup returns at once, so the menu cannot be deleted here; without this attribute each
        // one would stay with the editor, its parent, after closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event.globalPos());
        return true;
    }
    return false;
}
