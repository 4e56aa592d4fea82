/*
 * Builds the application's commands as one constant list and answers lookups, key texts and tool
 * tips from it. The add functions each fill a local Command and append a copy, so their lambdas
 * capture by value and get the snapshot or the model as an argument when called. Rules and titles
 * read the snapshot, while runs act on the live model. The list is made on the first call of all()
 * and stays unchanged, so its titles are in the language installed at that moment. Commands refer
 * to each other by name, looked up when a tip is asked for.
 */
#include "ui/commands/commands.h"

#include "core/preference.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/reveal.h"
#include "platform/share.h"
#include "platform/user_folders.h"
#include "ui/commands/command_state.h"
#include "ui/commands/go_place.h"
#include "video/video_controller.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace Commands {
namespace {

using State = CommandState;

// The context is fixed to "Commands", the one the QT_TRANSLATE_NOOP tables below use too. The text
// is looked up at the moment of the call, against the translators installed by then.
QString tr(const char* text) {
    return QCoreApplication::translate("Commands", text);
}

// The extra modifiers are added to Ctrl: with Qt::ShiftModifier and Qt::Key_N the result is
// Ctrl+Shift+N.
QKeySequence ctrl(Qt::Key key, Qt::KeyboardModifiers more = Qt::NoModifier) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier | more, key));
}

// A command that only shows a title, and the same with a shortcut.
Command titled(const char* name, const char* title, QList<QKeySequence> keys = {}) {
    Command command;
    // The name stays untranslated because find() and tipKeys compare it letter by letter; the
    // title is what gets translated.
    command.name = QString::fromLatin1(name);
    command.titles = {tr(title)};
    command.keys = std::move(keys);
    return command;
}

// The title of the two whose state picks: the first while off, the second while on.
Command::Read<QString> either(const QStringList& titles, bool State::*on) {
    // The list is copied into the lambda, so the second title has to be appended before this is
    // called. For the filmstrip, false picks index 0, "Show Filmstrip", and true index 1, "Hide
    // Filmstrip".
    return [titles, on](const State& state) { return titles.value(state.*on ? 1 : 0); };
}

void addFile(QList<Command>& list) {
    Command open = titled("open", "Open…", {ctrl(Qt::Key_O)});
    open.run = [](GalleryModel& model) { model.browsing().chooseFile(); };
    list.append(open);
    Command clear = titled("clearRecents", "Clear Menu");
    // With no titleIn, titleFor() keeps answering the first title. An alternate like this one is
    // there for a surface that takes it from the titles itself.
    clear.titles.append(tr("Clear Recents"));
    clear.symbols = {QStringLiteral("clock.arrow.circlepath")};
    // Clearing keeps the open folder, so with nothing else listed there is nothing to clear.
    clear.enabled = [](const State& state) {
        // With the open folder as the one entry the answer is no. With no folder open, any entry
        // differs from the empty optional, so a single recent folder is enough.
        return std::any_of(state.recentFolders.begin(), state.recentFolders.end(),
                           [&](const QString& folder) { return folder != state.folder; });
    };
    clear.run = [](GalleryModel& model) { model.browsing().clearRecents(); };
    list.append(clear);
    Command importing =
        titled("importMedia", "Import Media…", {ctrl(Qt::Key_I, Qt::ShiftModifier)});
    importing.run = [](GalleryModel& model) { model.projects().importMedia(); };
    list.append(importing);
    Command rename = titled("rename", "Rename…");
    rename.symbols = {QStringLiteral("pencil")};
    // A std::function can call a member through its pointer: hasCurrent is a method, while rules
    // such as canTrash name a bool field in the same way.
    rename.enabled = &State::hasCurrent;
    rename.run = [](GalleryModel& model) {
        // The command was enabled by a snapshot that may be older than the model, so the current
        // item is read again and nothing happens when there is none.
        if (const std::optional<QString> current = model.browsing().currentURL())
            model.files().requestRename(*current, false, std::nullopt);
    };
    list.append(rename);
    Command reveal =
        titled("showInFileManager", "Show in File Manager", {ctrl(Qt::Key_R, Qt::ShiftModifier)});
    reveal.symbols = {QStringLiteral("folder")};
    reveal.enabled = &State::hasCurrent;
    reveal.run = [](GalleryModel& model) { model.revealCurrent(); };
    list.append(reveal);
    Command newFolder = titled("newFolder", "New Folder…", {ctrl(Qt::Key_N, Qt::ShiftModifier)});
    newFolder.symbols = {QStringLiteral("folder.badge.plus")};
    newFolder.run = [](GalleryModel& model) { model.files().createFolder(); };
    list.append(newFolder);
    // Ctrl+Alt in place of Command-Control: desktops keep Super for themselves.
    Command group = titled("newFolderWithSelection", "New Folder with Selection (%1 Items)…",
                           {ctrl(Qt::Key_N, Qt::AltModifier)});
    group.symbols = {QStringLiteral("folder.badge.plus")};
    // With three items selected this gives "New Folder with Selection (3 Items)…". title() still
    // holds the bare %1, so a surface showing this command goes through titleFor() or fills in the
    // count itself.
    group.titleIn = [title = group.title()](const State& state) {
        return title.arg(state.selectedItemsCount);
    };
    group.enabled = [](const State& state) {
        return state.selectedItemsCount > 0 && !state.isSaving;
    };
    group.run = [](GalleryModel& model) { model.files().groupSelection(); };
    list.append(group);
    // Shared by both destination commands. It captures nothing, so each keeps its own copy.
    const auto hasFolder = [](const State& state) { return state.folder.has_value(); };
    Command choose = titled("chooseDestination", "Choose Destination Folder…");
    choose.titles.append(tr("Choose Another Folder…"));
    choose.symbols = {QStringLiteral("folder")};
    choose.enabled = hasFolder;
    choose.run = [](GalleryModel& model) { model.likes().chooseDestination(); };
    list.append(choose);
    Command show =
        titled("showDestination", "Show Destination Folder", {ctrl(Qt::Key_F, Qt::ShiftModifier)});
    show.titles.append(tr("Show in File Manager"));
    show.symbols = {QStringLiteral("folder")};
    show.enabled = hasFolder;
    show.run = [](GalleryModel& model) { model.likes().revealSelections(); };
    list.append(show);
    // No run for these two: the window or the application carries them out, and their entries here
    // supply title and keys.
    list.append(titled("closeWindow", "Close Window", {ctrl(Qt::Key_W)}));
    list.append(titled("quit", "Quit", {ctrl(Qt::Key_Q)}));
}

// The Delete key deletes what the open editor has selected; elsewhere it trashes.
bool deleteKeyEdits(const State& state) {
    // Both "delete" and "trash" ask this one rule for their keys, so the Delete key belongs to one
    // of them at a time. A condition changed in just one of the two would give the key to both or
    // to neither.
    return state.isEditingVideo && (state.hasSelectedSegment || state.hasSelectedAudio);
}

// The Edit commands go to a focused text field first, which the application decides when one is
// chosen; their runs here are what they do to the model otherwise.
void addEdit(QList<Command>& list) {
    // While a text field has typing to take back, Undo is titled for the typing and undoes it;
    // else it is titled for the model's last change and undoes that.
    Command undo = titled("undo", "Undo", {ctrl(Qt::Key_Z)});
    undo.titles.append(tr("Undo Typing"));
    // A snapshot taken from the model has typingToUndo false, so the typing title appears only for
    // a state in which the menu bar has set it.
    undo.titleIn = [typing = undo.titles.at(1)](const State& state) {
        return state.typingToUndo ? typing : state.undoTitle;
    };
    undo.enabled = [](const State& state) { return state.typingToUndo || state.canUndo; };
    undo.run = [](GalleryModel& model) { model.changes().undo(); };
    list.append(undo);
    // Redo answers to both usual shortcuts, Ctrl+Shift+Z and Ctrl+Y. A reference in tipKeys
    // without an index would name the first.
    Command redo = titled("redo", "Redo", {ctrl(Qt::Key_Z, Qt::ShiftModifier), ctrl(Qt::Key_Y)});
    redo.titles.append(tr("Redo Typing"));
    redo.titleIn = [typing = redo.titles.at(1)](const State& state) {
        return state.typingToRedo ? typing : state.redoTitle;
    };
    redo.enabled = [](const State& state) { return state.typingToRedo || state.canRedo; };
    redo.run = [](GalleryModel& model) { model.changes().redo(); };
    list.append(redo);
    // Cut and Copy have neither a rule nor a run here, so enabledFor() is true for them in every
    // state.
    list.append(titled("cut", "Cut", {ctrl(Qt::Key_X)}));
    list.append(titled("copy", "Copy", {ctrl(Qt::Key_C)}));
    Command paste = titled("paste", "Paste", {ctrl(Qt::Key_V)});
    paste.titles.append(tr("Paste at Playhead"));
    // The capture copies the titles as they stand at this point. Moved above the append it would
    // hold one title, and at(1) would be out of range.
    paste.titleIn = [titles = paste.titles](const State& state) {
        return titles.at(state.canPasteSegment ? 1 : 0);
    };
    list.append(paste);
    Command duplicate = titled("duplicate", "Duplicate", {ctrl(Qt::Key_D)});
    duplicate.enabled = [](const State& state) {
        return state.hasSelectedSegment && state.canEditSequence;
    };
    duplicate.run = [](GalleryModel& model) { model.editing().duplicateSegment(); };
    list.append(duplicate);
    // Backspace deletes a selected segment or sound clip; in the open editor Delete does too, as
    // it does in every editor, and Move to Trash gives it up meanwhile.
    Command remove =
        titled("delete", "Delete", {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete)});
    remove.keysIn = [keys = remove.keys](const State& state) {
        if (deleteKeyEdits(state))
            return keys;
        // Here the editor is closed or nothing is selected. A selection outside the editor keeps
        // Backspace, the first of the two keys, and leaves Delete to Move to Trash; without a
        // selection there is no key at all.
        return state.hasSelectedSegment || state.hasSelectedAudio ? keys.mid(0, 1)
                                                                  : QList<QKeySequence>{};
    };
    // A selected sound clip can go in any case, a segment only while another remains. With the
    // editor open and its one segment selected, the command is disabled but keeps the Delete key,
    // so the key does not fall to Move to Trash and take the whole file.
    remove.enabled = [](const State& state) {
        return state.hasSelectedAudio || (state.hasSelectedSegment && state.segmentCount >= 2);
    };
    list.append(remove);
    Command selectAll = titled("selectAll", "Select All", {ctrl(Qt::Key_A)});
    selectAll.run = [](GalleryModel& model) { model.browsing().selectAll(); };
    list.append(selectAll);
    Command undoAll = titled("undoAllLikes", "Undo All Likes…");
    undoAll.symbols = {QStringLiteral("arrow.uturn.backward")};
    undoAll.enabled = &State::canUndoAllSelections;
    undoAll.run = [](GalleryModel& model) { model.likes().requestUndoAllSelections(); };
    list.append(undoAll);
    list.append(titled("settings", "Settings…", {ctrl(Qt::Key_Comma)}));
}

// Makes one of the two view commands. They differ in name, title, label, key, symbol and mode, and
// share the rest, tip included, since the tip speaks of both.
Command viewMode(const char* name, const char* title, const char* label, ViewMode mode,
                 Qt::Key key) {
    Command command = titled(name, title, {ctrl(key, Qt::AltModifier)});
    command.labels = {tr(label)};
    command.tip = tr("Show one item, or all of them in a grid");
    // Both keys are named, so either button's tip ends in "(Ctrl+Alt+1, Ctrl+Alt+2)". These are
    // names and not commands because the list is still being built here; toolTip() looks them up
    // later.
    command.tipKeys = {QStringLiteral("viewSingle"), QStringLiteral("viewGrid")};
    command.symbols = {mode == ViewMode::single ? QStringLiteral("photo")
                                                : QStringLiteral("square.grid.2x2")};
    command.enabled = &State::hasImages;
    // Setting checked is what makes the command checkable. Each compares the one viewMode with its
    // own mode, so the two are not checked together.
    command.checked = [mode](const State& state) { return state.viewMode == mode; };
    command.run = [mode](GalleryModel& model) { model.view().setViewMode(mode); };
    return command;
}

void addView(QList<Command>& list) {
    Command all = titled("showAll", "All", {ctrl(Qt::Key_1)});
    all.enabled = &State::hasImages;
    // Passes the wanted value outright, where the filter command on the S key toggles.
    all.run = [](GalleryModel& model) { model.browsing().setFilter(false); };
    list.append(all);
    Command liked = titled("showLiked", "Liked", {ctrl(Qt::Key_2)});
    liked.enabled = &State::hasImages;
    liked.run = [](GalleryModel& model) { model.browsing().setFilter(true); };
    list.append(liked);
    list.append(viewMode("viewSingle", "as Single Item", "Single", ViewMode::single, Qt::Key_1));
    list.append(viewMode("viewGrid", "as Grid", "Grid", ViewMode::grid, Qt::Key_2));
    // Ctrl+= is the plus key without Shift on a US keyboard. The tip names just the first of the
    // two keys, as its reference has no index.
    Command zoomIn = titled("zoomIn", "Zoom In", {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)});
    zoomIn.tip = tr("Zoom in");
    zoomIn.tipKeys = {zoomIn.name};
    zoomIn.symbols = {QStringLiteral("plus.magnifyingglass")};
    zoomIn.enabled = &State::canZoomIn;
    zoomIn.run = [](GalleryModel& model) { model.view().zoomIn(); };
    list.append(zoomIn);
    Command zoomOut = titled("zoomOut", "Zoom Out", {ctrl(Qt::Key_Minus)});
    zoomOut.tip = tr("Zoom out");
    zoomOut.tipKeys = {zoomOut.name};
    zoomOut.symbols = {QStringLiteral("minus.magnifyingglass")};
    zoomOut.enabled = &State::canZoomOut;
    zoomOut.run = [](GalleryModel& model) { model.view().zoomOut(); };
    list.append(zoomOut);
    Command fit = titled("zoomToFit", "Zoom to Fit", {ctrl(Qt::Key_0)});
    // True for a photo that is zoomed, so a video or an unzoomed photo leaves the command
    // disabled.
    fit.enabled = &State::canZoomToFit;
    fit.run = [](GalleryModel& model) { model.view().resetZoom(); };
    list.append(fit);
    Command filmstrip = titled("filmstrip", "Show Filmstrip");
    filmstrip.titles.append(tr("Hide Filmstrip"));
    filmstrip.titleIn = either(filmstrip.titles, &State::filmstripVisible);
    filmstrip.enabled = &State::hasCurrent;
    filmstrip.run = [](GalleryModel& model) { model.view().toggleFilmstrip(); };
    list.append(filmstrip);
    // The window's own state picks the sidebar's and full screen's titles: "Show" while hidden.
    Command sidebar = titled("sidebar", "Hide Sidebar", {Qt::Key_F9});
    sidebar.titles.append(tr("Show Sidebar"));
    // The label has to be given: there is no titleIn here, so without it the button would read
    // "Hide Sidebar" even while the sidebar is hidden.
    sidebar.labels = {tr("Sidebar")};
    sidebar.tip = tr("Show or hide the sidebar");
    sidebar.symbols = {QStringLiteral("sidebar.leading")};
    list.append(sidebar);
    Command info = titled("inspector", "Show Info", {ctrl(Qt::Key_I)});
    info.titles.append(tr("Hide Info"));
    info.titleIn = either(info.titles, &State::showingInspector);
    // The button keeps this label while the menu title changes between "Show Info" and "Hide
    // Info".
    info.labels = {tr("Info")};
    info.tip = tr("Show info");
    // Gives the tip "Show info (Ctrl+I)". The key comes from keysFor() at that moment, so a
    // changed shortcut needs no change to the tip.
    info.tipKeys = {info.name};
    info.symbols = {QStringLiteral("info.circle")};
    info.enabled = &State::hasCurrent;
    info.run = [](GalleryModel& model) { model.view().toggleInspector(); };
    list.append(info);
    Command fullScreen = titled("fullScreen", "Enter Full Screen", {Qt::Key_F11});
    fullScreen.titles.append(tr("Leave Full Screen"));
    list.append(fullScreen);
}

void addGo(QList<Command>& list) {
    // Alt+Left and Alt+Right stay free for skipping in a video.
    Command back = titled("back", "Back", {ctrl(Qt::Key_BracketLeft)});
    back.tip = tr("Previous folder");
    back.tipKeys = {back.name};
    back.symbols = {QStringLiteral("chevron.backward")};
    // Asks the snapshot's history, so the button follows the store's next publication and not the
    // model directly.
    back.enabled = [](const State& state) { return !state.backHistory.isEmpty(); };
    back.run = [](GalleryModel& model) { model.browsing().goBack(); };
    list.append(back);
    Command forward = titled("forward", "Forward", {ctrl(Qt::Key_BracketRight)});
    forward.tip = tr("Next folder");
    forward.tipKeys = {forward.name};
    forward.symbols = {QStringLiteral("chevron.forward")};
    forward.enabled = [](const State& state) { return !state.forwardHistory.isEmpty(); };
    forward.run = [](GalleryModel& model) { model.browsing().goForward(); };
    list.append(forward);
    Command up =
        titled("enclosingFolder", "Enclosing Folder",
               {ctrl(Qt::Key_Up), QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Up))});
    up.enabled = &State::hasParent;
    up.run = [](GalleryModel& model) { model.browsing().goUp(); };
    list.append(up);
    Command trash = titled("trashFolder", "Trash");
    // What went to the Trash can still be put back without seeing it.
    trash.run = [](GalleryModel& model) {
        // The callback holds a QPointer, so an answer that comes after the model is gone is
        // dropped. A reference captured here would dangle in that case.
        Reveal::showTrash([model = QPointer<GalleryModel>(&model)](bool shown) {
            if (!shown && model)
                model->view().setErrorMessage(
                    tr("Couldn’t show the Trash: no file manager opened it. Undo puts back "
                       "what you moved there."));
        });
    };
    list.append(trash);
    // The places are read once, when the list is built. Whether each folder exists is asked anew
    // every time the command's state is.
    for (const GoPlace& place : GoPlace::all()) {
        Command go;
        // The path makes the name unique among places. The prefix holds a colon, so tipKeys cannot
        // refer to these commands: toolTip() would look up "place" alone.
        go.name = "place:" + place.path;
        go.titles = {place.title};
        go.keys = {place.keys};
        // The answer does not come from the snapshot: a folder made or removed leaves CommandState
        // equal and publishes nothing. A surface showing these has to ask again on
        // UserFolders::changed. Before the first look has come back every place is disabled, and
        // the call belongs on the main thread.
        go.enabled = [path = place.path](const State&) {
            return UserFolders::shared().exists(path);
        };
        go.run = [path = place.path](GalleryModel& model) {
            model.browsing().open(path, HistoryStep::newStep);
        };
        list.append(go);
    }
}

void addPhoto(QList<Command>& list) {
    Command like = titled("like", "Like", {Qt::Key_F});
    // The order is relied on below: 0 and 1 are for the current item, 2 and 3 for several, and in
    // each pair the second one unlikes.
    like.titles << tr("Unlike") << tr("Like %1 Items") << tr("Unlike %1 Items");
    // With several items selected the command likes those not liked yet, or unlikes all of them
    // when every one is liked; the title says which, with its count.
    like.titleIn = [titles = like.titles](const State& state) {
        if (!state.isMultiSelection)
            return titles.at(state.isCurrentSelected ? 1 : 0);
        // With five items selected and two of them not liked yet this gives "Like 2 Items"; with
        // all five liked the next line gives "Unlike 5 Items".
        if (state.unlikedSelectedCount > 0)
            return titles.at(2).arg(state.unlikedSelectedCount);
        return titles.at(3).arg(state.selectedItemsCount);
    };
    // The button names the current item only, whatever else is selected.
    like.labelIn = either(like.titles, &State::isCurrentSelected);
    // No tip is set, so the label stands in for it: "Like (F)", or "Unlike (F)" while the current
    // item is liked.
    like.tipKeys = {like.name};
    // Filled while liked on the button; struck through where choosing it unlikes.
    like.symbols = {QStringLiteral("heart"), QStringLiteral("heart.fill"),
                    QStringLiteral("heart.slash")};
    // Picks the outline or the filled heart. The struck-through one at index 2 is left for a
    // surface that takes it from the symbols itself.
    like.symbolIn = [symbols = like.symbols](const State& state) {
        return symbols.at(state.isCurrentSelected ? 1 : 0);
    };
    like.enabled = &State::canEdit;
    like.run = [](GalleryModel& model) { model.likes().toggleLike(); };
    list.append(like);
    Command likeAndNext = titled("likeAndNext", "Like and Go to Next", {Qt::Key_Space});
    // Space plays and pauses a video.
    likeAndNext.keysIn = [keys = likeAndNext.keys](const State& state) {
        // The play command holds Space while a video is open, so the two do not claim it together.
        // When the current item is a video that is not open yet, neither has it, and Space does
        // not like the item by surprise.
        return state.isVideo || state.videoOpen ? QList<QKeySequence>{} : keys;
    };
    likeAndNext.enabled = &State::canEdit;
    likeAndNext.run = [](GalleryModel& model) { model.likes().selectCurrent(true); };
    list.append(likeAndNext);
    Command previous = titled("previous", "Previous Item", {Qt::Key_Left});
    // Positions count from 1, so the first item, and 0 for no current item, both leave this
    // disabled.
    previous.enabled = &State::canGoPrevious;
    previous.run = [](GalleryModel& model) { model.browsing().navigate(-1); };
    list.append(previous);
    Command next = titled("next", "Next Item", {Qt::Key_Right});
    // Disabled on the last visible item, such as 5 of 5. With no current item the position is 0,
    // so the command is enabled as soon as anything is visible.
    next.enabled = &State::canGoNext;
    next.run = [](GalleryModel& model) { model.browsing().navigate(1); };
    list.append(next);
    // Delete, as file managers use it, except while the open editor has something selected.
    Command trash = titled("trash", "Move to Trash", {Qt::Key_Delete});
    trash.titles.append(tr("Move %1 Items to Trash"));
    // at(0) and at(1) need the alternate appended above. With three items selected the title is
    // "Move 3 Items to Trash".
    trash.titleIn = [titles = trash.titles](const State& state) {
        return state.isMultiSelection ? titles.at(1).arg(state.selectedItemsCount) : titles.at(0);
    };
    // The other side of the "delete" command's keys: what that one gains while the editor has a
    // selection, this one gives up.
    trash.keysIn = [keys = trash.keys](const State& state) {
        return deleteKeyEdits(state) ? QList<QKeySequence>{} : keys;
    };
    // A fixed tip keeps the count out of the button. While the editor holds the Delete key the tip
    // is "Move to Trash" alone, since toolTip() finds no key to name.
    trash.tip = trash.title();
    trash.tipKeys = {trash.name};
    trash.symbols = {QStringLiteral("trash")};
    trash.enabled = &State::canTrash;
    trash.run = [](GalleryModel& model) { model.trash(); };
    list.append(trash);
    Command filter = titled("filter", "Show Only Liked", {Qt::Key_S});
    filter.titles.append(tr("Show All"));
    filter.titleIn = either(filter.titles, &State::onlySelected);
    filter.enabled = &State::hasImages;
    filter.run = [](GalleryModel& model) { model.browsing().toggleFilter(); };
    list.append(filter);
}

// Null when no video is open and also when the open one is of another kind, so callers check
// before use.
VideoController* controller(GalleryModel& model) {
    return qobject_cast<VideoController*>(model.editing().video());
}

// A command of the open video. Without one the Video menu keeps its shape: each command shows
// its first title, disabled and without keys.
Command forVideo(Command command) {
    // Wraps whatever titleIn, keys and enabled hold at this point, so it is applied last, just
    // before the append. A field set afterwards would replace the wrapper and no longer depend on
    // an open video.
    if (const Command::Read<QString> title = command.titleIn) {
        // The first title is taken now and is what shows without a video: "Play" and not "Pause".
        // A command without titleIn needs no wrapper, as it shows its first title anyway.
        command.titleIn = [title, first = command.title()](const State& state) {
            return state.videoOpen ? title(state) : first;
        };
    }
    // Built from the plain keys, so a keysIn set before would be replaced. Giving up the keys also
    // leaves Space to Like and Go to Next while no video is open.
    command.keysIn = [keys = command.keys](const State& state) {
        return state.videoOpen ? keys : QList<QKeySequence>{};
    };
    // The capture copies the old rule before the assignment replaces it. A command without a rule
    // is then enabled whenever a video is open.
    command.enabled = [rule = command.enabled](const State& state) {
        return state.videoOpen && (!rule || rule(state));
    };
    return command;
}

Command skip(const char* name, const char* title, const char* withSeconds, bool forward) {
    // Alt with the arrow of the direction; the plain arrows belong to Previous Item and Next Item.
    Command command = titled(
        name, title,
        {QKeySequence(QKeyCombination(Qt::AltModifier, forward ? Qt::Key_Right : Qt::Key_Left))});
    command.titles.append(tr(withSeconds));
    // The setting has no notice here: the menu reads it again each time it opens.
    command.titleIn = [format = command.titles.at(1)](const State&) {
        // The seconds are read on each call, not when the list is built. With the setting at 5 the
        // title is "Skip Back 5 Seconds". The setting is not part of CommandState, so changing it
        // publishes no new snapshot.
        return format.arg(Preference::seekSeconds(Preference::arrowSeek));
    };
    command.run = [forward](GalleryModel& model) { model.editing().skipVideo(forward, false); };
    return forVideo(command);
}

void addPlayback(QList<Command>& list) {
    Command play = titled("play", "Play", {Qt::Key_Space});
    play.titles.append(tr("Pause"));
    play.titleIn = either(play.titles, &State::isPlaying);
    // forVideo() adds the condition that a video is open, so this rule only has to exclude one
    // that failed.
    play.enabled = [](const State& state) { return !state.videoFailed; };
    play.run = [](GalleryModel& model) {
        // The player is looked up when the command runs, and an open video of another kind is left
        // alone.
        if (VideoController* video = controller(model))
            video->togglePlay(false);
    };
    list.append(forVideo(play));
    list.append(skip("skipBack", "Skip Back", "Skip Back %1 Seconds", false));
    list.append(skip("skipForward", "Skip Forward", "Skip Forward %1 Seconds", true));
    // A title without a run, disabled while no video is open. The speeds that follow carry the
    // runs.
    list.append(forVideo(titled("playbackSpeed", "Playback Speed")));
    for (const float speed : Preference::speeds) {
        Command choice;
        // QString::number writes the shortest usual form, so a speed of 1.5 is named "speed:1.5"
        // and 2 is "speed:2". Code that looks a speed up has to build the name in the same way.
        choice.name = QStringLiteral("speed:") + QString::number(speed);
        choice.titles = {Preference::speedLabel(speed)};
        // An exact comparison, so the mark shows when the speed equals the listed value to the
        // bit; at a speed outside the list none is marked. The snapshot carries the speed even
        // without a video, so a disabled entry can still be checked.
        choice.checked = [speed](const State& state) { return state.playbackSpeed == speed; };
        choice.run = [speed](GalleryModel& model) { model.editing().setSpeed(speed); };
        list.append(forVideo(choice));
    }
    Command faster = titled("faster", "Faster", {Qt::Key_Period});
    faster.run = [](GalleryModel& model) { model.editing().changeSpeed(1); };
    list.append(forVideo(faster));
    Command slower = titled("slower", "Slower", {Qt::Key_Comma});
    slower.run = [](GalleryModel& model) { model.editing().changeSpeed(-1); };
    list.append(forVideo(slower));
}

// The editor's commands, each with the rule that enables it.
void addVideoEditing(QList<Command>& list) {
    // The rule below lets an open editor be closed even after its video has failed; without that
    // half of it, Done Editing would be disabled just then.
    Command edit = titled("editVideo", "Edit Video", {ctrl(Qt::Key_E)});
    edit.titles.append(tr("Done Editing"));
    edit.titleIn = either(edit.titles, &State::isEditingVideo);
    // A video that can't be played has nothing to edit.
    edit.enabled = [](const State& state) { return state.isEditingVideo || !state.videoFailed; };
    edit.run = [](GalleryModel& model) { model.editing().toggleVideoEditing(); };
    list.append(forVideo(edit));
    Command split = titled("splitAtPlayhead", "Split at Playhead", {Qt::Key_C});
    split.enabled = &State::canCut;
    split.run = [](GalleryModel& model) { model.editing().splitAtPlayhead(); };
    list.append(forVideo(split));
    // Pieces of other files move but are not saved as clips of this video.
    const std::pair<const char*, const char*> moves[] = {
        {"moveSegmentToStart", QT_TRANSLATE_NOOP("Commands", "Move Segment to Start")},
        {"moveSegmentToEnd", QT_TRANSLATE_NOOP("Commands", "Move Segment to End")},
    };
    // The table holds source text that is marked for translation but not yet translated; titled()
    // translates it and copies the name, so nothing refers to the table once the loop is done.
    for (const auto& [name, title] : moves) {
        Command move = titled(name, title);
        move.enabled = &State::hasSelectedSegment;
        // Compares addresses, not text: name is the very pointer stored in the table, so this is
        // true for the first entry and false for the second. The result is captured as a bool when
        // the list is built.
        move.run = [atStart = name == moves[0].first](GalleryModel& model) {
            model.editing().placeSegment(std::nullopt, atStart, false);
        };
        list.append(forVideo(move));
    }
    Command clip = titled("saveSegmentAsClip", "Save Segment as Clip");
    // Stricter than the rule for moving: a selected segment brought in from another file can be
    // moved but leaves this disabled.
    clip.enabled = &State::ownSegmentSelected;
    clip.run = [](GalleryModel& model) { model.editing().saveSegmentAsClip(); };
    list.append(forVideo(clip));
    Command toFolder = titled("saveSegmentToFolder", "Save Segment to Folder…",
                              {ctrl(Qt::Key_S, Qt::AltModifier)});
    toFolder.enabled = &State::ownSegmentSelected;
    toFolder.run = [](GalleryModel& model) {
        // The selection may have changed since the snapshot that enabled this, so it is read again
        // from the model and an empty one does nothing.
        if (const std::optional<Segment> segment = model.editing().selectedSegment())
            model.editing().saveToFolder(segment->source);
    };
    list.append(forVideo(toFolder));
    Command detach = titled("detachAudio", "Detach Audio");
    detach.titles.append(tr("Restore Original Audio"));
    // Off reads "Detach Audio", on reads "Restore Original Audio". The flag belongs to the edit
    // and is separate from the player's isMuted, which the mute command uses.
    detach.titleIn = either(detach.titles, &State::videoAudioMuted);
    detach.enabled = &State::canEditSequence;
    // Decided when chosen: the menu may have been built before the sound changed.
    detach.run = [](GalleryModel& model) {
        const OpenVideo* video = model.editing().video();
        if (video && video->edit().videoAudioMuted)
            model.editing().restoreVideoAudio();
        else
            model.editing().detachAudio();
    };
    list.append(forVideo(detach));
    Command revert = titled("revertToOriginal", "Revert to Original");
    // isEdited stays false until the file's duration is known, so a video still loading offers
    // nothing to revert.
    revert.enabled = &State::isEdited;
    revert.run = [](GalleryModel& model) { model.editing().revertEdits(); };
    list.append(forVideo(revert));
    Command exporting =
        titled("exportEditedVideo", "Export Edited Video", {ctrl(Qt::Key_E, Qt::ShiftModifier)});
    // An edit alone is not enough: the sequence has to be editable at the moment too. Revert to
    // Original asks for the edit only.
    exporting.enabled = [](const State& state) { return state.isEdited && state.canEditSequence; };
    exporting.run = [](GalleryModel& model) { model.editing().exportEdits(); };
    list.append(forVideo(exporting));
    // The player's sound only; the edit keeps its own.
    Command mute = titled("mute", "Mute", {Qt::Key_M});
    mute.titles.append(tr("Unmute"));
    // isMuted is read from the player and stays false when the open video is not a
    // VideoController, so the title is then "Mute".
    mute.titleIn = either(mute.titles, &State::isMuted);
    mute.run = [](GalleryModel& model) {
        // Turns round the player's value of this moment, not the snapshot's, so two quick presses
        // cancel each other even before a new snapshot is out.
        if (VideoController* video = controller(model))
            video->setMuted(!video->isMuted());
    };
    list.append(forVideo(mute));
}

void addHelp(QList<Command>& list) {
    // The order of the keys matters: the shortcuts button names the second one, Ctrl+?, as
    // "help:1".
    Command help = titled("help", "Morvane Help", {Qt::Key_F1, ctrl(Qt::Key_Question)});
    help.run = [](GalleryModel& model) { model.view().setShowingHelp(true); };
    list.append(help);
    list.append(titled("about", "About Morvane"));
}

// Commands of the toolbar and the context menus alone.
void addOthers(QList<Command>& list) {
    Command shortcuts = titled("shortcuts", "Keyboard Shortcuts");
    shortcuts.tip = tr("Keyboard shortcuts");
    // The part after the colon is an index into the keys of "help", so the tip reads "Keyboard
    // shortcuts (Ctrl+?)". Without it the tip would name F1.
    shortcuts.tipKeys = {QStringLiteral("help:1")};
    shortcuts.symbols = {QStringLiteral("questionmark.circle")};
    list.append(shortcuts);
    Command share = titled("share", "Share");
    share.symbols = {QStringLiteral("square.and.arrow.up")};
    // Without a current item the tip is empty on purpose of the rule: toolTip() takes tipIn's
    // answer as it is and does not fall back to the label.
    share.tipIn = [title = share.title()](const State& state) {
        return state.hasCurrent() ? title : QString();
    };
    share.enabled = &State::hasCurrent;
    list.append(share);
    // The Share menu acts on the current item.
    struct Sharing {
        const char* name;
        const char* title;
        void (*how)(const QString&);
    };
    const Sharing sharing[] = {
        {"shareOpenWith", QT_TRANSLATE_NOOP("Commands", "Open With…"), &Share::openWith},
        {"shareCopy", QT_TRANSLATE_NOOP("Commands", "Copy"), &Share::copy},
        {"shareEmail", QT_TRANSLATE_NOOP("Commands", "Email"), &Share::email},
    };
    // Each round makes a command of its own. The names share a prefix but no colon, so tipKeys
    // could refer to them.
    for (const Sharing& each : sharing) {
        Command command = titled(each.name, each.title);
        // The function pointer is copied into the lambda, because the table is a local that is
        // gone when the command runs. The item is read from the model at that time.
        command.run = [how = each.how](GalleryModel& model) {
            how(model.browsing().currentURL().value_or(QString()));
        };
        list.append(command);
    }
    // This and the two after it have no run, since what they do depends on the item the menu was
    // opened on; the menu hands that to CommandMenu::add.
    Command openItem = titled("openItem", "Open");
    openItem.symbols = {QStringLiteral("arrow.up.forward.square")};
    list.append(openItem);
    Command removeRecent = titled("removeRecent", "Remove from Recents");
    removeRecent.symbols = {QStringLiteral("minus.circle")};
    list.append(removeRecent);
    Command likesGoTo = titled("likesGoTo", "Likes Go To");
    likesGoTo.symbols = {QStringLiteral("tray.and.arrow.down")};
    list.append(likesGoTo);
}

// The order is that of the list and does not matter to lookups by name. Names have to be unique,
// as find() stops at the first match and a later command of the same name would not be reached.
// Nothing called from here may use all(), find() or get(), since the list they return is still
// being initialised.
QList<Command> build() {
    QList<Command> list;
    addFile(list);
    addEdit(list);
    addView(list);
    addGo(list);
    addPhoto(list);
    addPlayback(list);
    addVideoEditing(list);
    addHelp(list);
    addOthers(list);
    return list;
}

} // namespace

const QList<Command>& all() {
    // A static local is initialised once, on the first call, even if threads race for it. The
    // translators have to be installed before that call, or the titles stay in the source
    // language.
    static const QList<Command> commands = build();
    return commands;
}

const Command* find(const QString& name) {
    const QList<Command>& commands = all();
    // A plain scan from the front, with letter case counting. The list is not changed after it is
    // built, so the pointer returned stays valid and callers may keep it.
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command& command) { return command.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

const Command& get(const QString& name) {
    // The name has to be that of a listed command: a debug build stops at an unknown one and
    // prints it. For a name that may be missing, find() answers with null instead.
    const Command* command = find(name);
    Q_ASSERT_X(command, "Commands::get", qPrintable(name));
    return *command;
}

QString keyText(const QKeySequence& keys) {
    // The native form is for showing and may be translated, so it is not one to store or to parse
    // back.
    return keys.toString(QKeySequence::NativeText);
}

QStringList keyTexts(const Command& command, const CommandState& state) {
    // Follows the state: "trash" has no texts while the editor holds the Delete key, and a video
    // command has none while no video is open.
    QStringList texts;
    for (const QKeySequence& keys : command.keysFor(state))
        texts.append(keyText(keys));
    return texts;
}

QString toolTip(const Command& command, const CommandState& state) {
    // tipIn wins even when its answer is empty, then the fixed tip. Failing both, labelFor()
    // answers, which itself falls back from the labels to the title.
    const QString tip = command.tipIn           ? command.tipIn(state)
                        : command.tip.isEmpty() ? command.labelFor(state)
                                                : command.tip;
    QStringList named;
    for (const QString& reference : command.tipKeys) {
        // The name is what stands before the first colon, so a command whose own name contains
        // one, such as a speed or a place, cannot be referred to here.
        const QString name = reference.section(u':', 0, 0);
        // Without a colon this section is empty and toInt() gives 0, the first key: "zoomIn" means
        // index 0, "help:1" means index 1.
        const int index = reference.section(u':', 1).toInt();
        // A key another command has taken in this state is not named.
        const QList<QKeySequence> keys = get(name).keysFor(state);
        // Covers a command without keys in this state as well as an index beyond its last key;
        // either way that reference is left out and the others still count.
        if (index < keys.size())
            named.append(keyText(keys.at(index)));
    }
    // With no key to name, the tip goes out without empty brackets.
    if (named.isEmpty())
        return tip;
    // Both values go in through one arg() call, so a percent sign followed by a digit inside the
    // tip is not taken for a place to fill.
    return QStringLiteral("%1 (%2)").arg(tip, named.join(QStringLiteral(", ")));
}

} // namespace Commands
