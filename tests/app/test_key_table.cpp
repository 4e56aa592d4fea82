/*
 * Checks which action KeyTable::action picks for a key press in a given state, with no window or
 * model involved. Each row of table_data holds a key, its modifiers, the repeat flag, the facts
 * that hold as a string of words, and the expected action; table turns the words into a KeyState
 * through state and compares. The number that starts most row names is the rule of the key table
 * the row is about. Many rows make several rules fit at once, to pin down which one wins. The rows
 * don't depend on each other, since each builds its state afresh.
 */
#include "app/key_table.h"

#include <QTest>

using KeyTable::KeyAction;
using KeyTable::KeyPress;
using KeyTable::KeyState;

// Needed for the expected column, which stores the action in a QVariant.
Q_DECLARE_METATYPE(KeyAction)

namespace {

// A state from the names of the facts that hold, for example "grid sidebarFocused".
KeyState state(const QString& flags) {
    using Set = std::function<void(KeyState&)>;
    // Turns a pointer to a bool member into a setter for it. The pointer is captured by value
    // because the setter outlives this call.
    const auto key = [](bool KeyState::*field) -> Set {
        return [field](KeyState& s) { s.*field = true; };
    };
    // The same for the facts that sit one level down, in the CommandState inside the KeyState.
    const auto command = [](bool CommandState::*field) -> Set {
        return [field](KeyState& s) { s.commands.*field = true; };
    };
    // Facts that aren't a plain bool, such as the view mode or the current URL, have a setter of
    // their own that stores a sample value.
    const QHash<QString, Set> fields{
        {"dialog", key(&KeyState::dialogShown)},
        {"help", command(&CommandState::showingHelp)},
        {"textField", key(&KeyState::textFieldFocused)},
        {"grid", [](KeyState& s) { s.commands.viewMode = ViewMode::grid; }},
        {"sidebarFocused", key(&KeyState::sidebarFocused)},
        {"sidebarList", key(&KeyState::sidebarListFocused)},
        {"sidebarFile", key(&KeyState::sidebarFileSelected)},
        {"sidebarProject", key(&KeyState::sidebarProjectSelected)},
        {"project", [](KeyState& s) { s.commands.pageProject = QStringLiteral("/project"); }},
        {"current", [](KeyState& s) { s.commands.currentURL = QStringLiteral("/a.jpg"); }},
        {"canEdit", command(&CommandState::canEdit)},
        {"multi", command(&CommandState::isMultiSelection)},
        {"clip", command(&CommandState::clipSelected)},
        {"fullScreen", key(&KeyState::fullScreen)},
        {"zoomed", command(&CommandState::zoomed)},
        {"onlySelected", command(&CommandState::onlySelected)},
        {"video", command(&CommandState::videoOpen)},
        {"editing", command(&CommandState::isEditingVideo)},
        {"cutStarted", key(&KeyState::cutStarted)},
        {"segment", key(&KeyState::segmentSelected)},
        {"audio", key(&KeyState::audioSelected)},
        {"canCut", key(&KeyState::canCut)},
    };
    // Starts from the defaults, so a fact that a row doesn't name keeps its default value. Nothing
    // checks that the named facts fit together, which lets a row test odd states such as a cut
    // start without a video.
    KeyState s;
    // Skipping empty parts makes an empty string mean no facts at all; otherwise it would yield
    // one empty, unknown word.
    for (const QString& flag : flags.split(' ', Qt::SkipEmptyParts)) {
        // Stops the whole run on a misspelled word. Looking it up would give an empty function,
        // and calling that throws without saying which word was wrong.
        if (!fields.contains(flag))
            qFatal("unknown flag %s", qPrintable(flag));
        fields.value(flag)(s);
    }
    return s;
}

const Qt::KeyboardModifiers none = Qt::NoModifier;
const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
// Qt adds this modifier to keys from the number pad. The rows that use it show that it doesn't
// hold a key back as Control, Alt and Meta do.
const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

} // namespace

class TestKeyTable : public QObject {
    Q_OBJECT
private slots:
    void table_data();
    void table();
};

void TestKeyTable::table_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<KeyAction>("expected");

    // Taking the key as an int matters: the column is declared as int, and a Qt::Key put in
    // directly would have another type. The values must follow the order of the columns above.
    const auto row = [](const char* name, int key, Qt::KeyboardModifiers modifiers, bool repeat,
                        const char* flags, KeyAction expected) {
        QTest::newRow(name) << key << modifiers << repeat << QString(flags) << expected;
    };
    const bool once = false;
    const bool held = true;

    // Return and Enter, rows 1 to 9.
    row("1 grid Return shows the item", Qt::Key_Return, none, once, "grid current",
        KeyAction::showSingle);
    // Rule 1 comes before the swallowing of held keys in rule 4, so a repeating Enter still acts
    // in the grid.
    row("1 grid Enter repeating still shows it", Qt::Key_Enter, keypad, held, "grid",
        KeyAction::showSingle);
    row("2 grid Down", Qt::Key_Down, none, once, "grid", KeyAction::rowDown);
    row("3 grid Up", Qt::Key_Up, none, once, "grid", KeyAction::rowUp);
    // Rule 2 needs the sidebar to be unfocused, so the same key that moves a row in the grid is
    // left to the sidebar here.
    row("2 grid Down with the sidebar focused goes to the sidebar", Qt::Key_Down, none, once,
        "grid sidebarFocused", KeyAction::passOn);
    row("3 single view Up goes on", Qt::Key_Up, none, once, "current", KeyAction::passOn);
    // Together with rule 1 this stops a long press after one step: the first Return leaves the
    // grid, and its repeats end here instead of starting a rename.
    row("4 held Return is swallowed", Qt::Key_Return, none, held, "current", KeyAction::swallow);
    // The focused sidebar rules out rule 1, and a file is ready to be renamed by rule 5, yet the
    // held key is caught before that.
    row("4 held Return in grid with sidebar focused", Qt::Key_Return, none, held,
        "grid sidebarFocused sidebarList sidebarFile", KeyAction::swallow);
    // A file, a project and a current item are all there to rename; the file in the sidebar wins.
    row("5 sidebar file renames in its row", Qt::Key_Return, none, once,
        "sidebarFocused sidebarList sidebarFile sidebarProject current",
        KeyAction::renameSidebarFile);
    row("6 sidebar project renames", Qt::Key_Return, none, once,
        "sidebarFocused sidebarList sidebarProject", KeyAction::renameSidebarProject);
    // The sidebar counts as focused but its list doesn't have the keyboard. That blocks rule 5 and
    // also rule 7, so the current item isn't renamed either.
    row("5 clicked sidebar without its focus renames nothing", Qt::Key_Return, none, once,
        "sidebarFocused sidebarFile current", KeyAction::passOn);
    row("7 Return renames the current item", Qt::Key_Return, none, once, "current",
        KeyAction::renameCurrent);
    row("7 Enter renames too", Qt::Key_Enter, keypad, once, "current", KeyAction::renameCurrent);
    row("7 not on a project page", Qt::Key_Return, none, once, "current project",
        KeyAction::passOn);
    row("7 not without a current item", Qt::Key_Return, none, once, "", KeyAction::passOn);
    // With a video open, Return never gets to rename the current item, although there is one.
    row("8 video opens the editor", Qt::Key_Return, none, once, "current video",
        KeyAction::toggleVideoEditing);
    row("8 not with the sidebar focused", Qt::Key_Return, none, once,
        "current video sidebarFocused", KeyAction::passOn);
    // Shift alone passes the gate; the key goes on only because there is no current item to act
    // on.
    row("9 Shift-Return with nothing to do goes on", Qt::Key_Return, shift, once, "",
        KeyAction::passOn);

    // Space, rows 10 to 13.
    row("10 held Space is swallowed", Qt::Key_Space, none, held, "current canEdit",
        KeyAction::swallow);
    // The facts for liking hold too, so this also shows that playing comes before rule 12.
    row("11 Space plays a video", Qt::Key_Space, none, once, "current canEdit video",
        KeyAction::togglePlay);
    row("12 Space likes and moves on", Qt::Key_Space, none, once, "current canEdit",
        KeyAction::likeAndAdvance);
    row("12 Shift-Space likes too", Qt::Key_Space, shift, once, "current canEdit",
        KeyAction::likeAndAdvance);
    // Differs from the rows for rule 12 only in the missing canEdit.
    row("13 Space while scanning goes on", Qt::Key_Space, none, once, "current", KeyAction::passOn);

    // Escape, rows 14 to 23, innermost first.
    const char* everything =
        "video cutStarted segment audio clip multi editing fullScreen zoomed onlySelected";
    // Every fact that Escape can undo holds here. The rows that follow drop the outermost winner
    // one by one, so each shows which fact is next in line.
    row("14 cancels a cut first", Qt::Key_Escape, none, once, everything, KeyAction::cancelCut);
    row("15 then the segment", Qt::Key_Escape, none, once,
        "video segment audio clip multi editing fullScreen zoomed onlySelected",
        KeyAction::deselectSegment);
    row("16 then the audio clip", Qt::Key_Escape, none, once,
        "video audio clip multi editing fullScreen zoomed onlySelected", KeyAction::deselectAudio);
    row("17 then the clip record", Qt::Key_Escape, none, once,
        "video clip multi editing fullScreen zoomed onlySelected", KeyAction::deselectClip);
    row("18 then the multi-selection", Qt::Key_Escape, none, once,
        "video multi editing fullScreen zoomed onlySelected", KeyAction::clearMultiSelection);
    // The action is the one Return uses to open the editor: a toggle, which closes it here.
    row("19 then the editor", Qt::Key_Escape, none, once,
        "video editing fullScreen zoomed onlySelected", KeyAction::toggleVideoEditing);
    row("20 then full screen", Qt::Key_Escape, none, once, "fullScreen zoomed onlySelected",
        KeyAction::leaveFullScreen);
    row("21 then the zoom", Qt::Key_Escape, none, once, "zoomed onlySelected",
        KeyAction::resetZoom);
    row("22 then the liked-only filter", Qt::Key_Escape, none, once, "onlySelected",
        KeyAction::filterOff);
    // The grid isn't among the things Escape leaves.
    row("23 nothing to undo goes on", Qt::Key_Escape, none, once, "current canEdit grid",
        KeyAction::passOn);
    // The segment and the audio clip are ignored as well: rules 14 to 16 all ask for an open
    // video.
    row("14 a cut start without a video is no cut", Qt::Key_Escape, none, once,
        "cutStarted segment audio", KeyAction::passOn);

    // The arrows, rows 24 and 25.
    row("24 Shift-Left goes on", Qt::Key_Left, shift, once, "current", KeyAction::passOn);
    row("24 Shift-Right goes on", Qt::Key_Right, shift, once, "current", KeyAction::passOn);
    row("25 Left", Qt::Key_Left, none, once, "current", KeyAction::arrowBack);
    row("25 Right", Qt::Key_Right, none, once, "current", KeyAction::arrowForward);
    // Arrows aren't swallowed when held, unlike Return and Space, and an open video doesn't change
    // what they do.
    row("25 Right held keeps stepping", Qt::Key_Right, none, held, "current video",
        KeyAction::arrowForward);
    row("25 Right in the grid", Qt::Key_Right, none, once, "grid", KeyAction::arrowForward);

    // Characters, rows 26 to 31.
    row("26 c splits a video", Qt::Key_C, none, once, "video canCut", KeyAction::cut);
    row("26 Shift-C splits too", Qt::Key_C, shift, once, "video canCut", KeyAction::cut);
    // With a video open the key is taken even when no cut is possible, so it beeps rather than
    // going on to the menus.
    row("27 c that can't cut beeps", Qt::Key_C, none, once, "video", KeyAction::beep);
    // A true canCut isn't enough without an open video.
    row("26 c without a video goes on", Qt::Key_C, none, once, "canCut current", KeyAction::passOn);
    // Many keyboards need Shift to type a plus, so Shift must not stop the zoom. The next row
    // takes the same key without Shift, which arrives as an equals sign.
    row("28 plus zooms in", Qt::Key_Plus, shift, once, "", KeyAction::zoomIn);
    row("28 equals zooms in", Qt::Key_Equal, none, once, "", KeyAction::zoomIn);
    row("28 keypad plus zooms in", Qt::Key_Plus, keypad, once, "", KeyAction::zoomIn);
    row("29 minus zooms out", Qt::Key_Minus, none, once, "", KeyAction::zoomOut);
    row("29 keypad minus zooms out", Qt::Key_Minus, keypad, once, "", KeyAction::zoomOut);
    row("30 zero fits", Qt::Key_0, none, once, "", KeyAction::resetZoom);
    row("30 keypad zero fits", Qt::Key_0, keypad, once, "", KeyAction::resetZoom);
    // Shift with the minus key arrives as an underscore. Zooming in accepts both characters of its
    // key, zooming out only the minus.
    row("31 underscore is not minus", Qt::Key_Underscore, shift, once, "", KeyAction::passOn);
    row("31 F is the menu's", Qt::Key_F, none, once, "current canEdit", KeyAction::passOn);
    row("31 Tab goes on", Qt::Key_Tab, none, once, "grid current", KeyAction::passOn);

    // The gate.
    row("Ctrl-Return goes on", Qt::Key_Return, Qt::ControlModifier, once, "current",
        KeyAction::passOn);
    // In the rows with Control, Alt and Super the facts would satisfy a rule if the modifier were
    // absent; this one would like the photo by rule 12.
    row("Alt-Space goes on", Qt::Key_Space, Qt::AltModifier, once, "current canEdit",
        KeyAction::passOn);
    row("Ctrl-C goes on", Qt::Key_C, Qt::ControlModifier, once, "video canCut", KeyAction::passOn);
    row("Super-Right goes on", Qt::Key_Right, Qt::MetaModifier, once, "current", KeyAction::passOn);
    // A dialog, the help and a text field each block keys that would otherwise act: without the
    // dialog this Space would like, and without the help the next Escape would clear the
    // selection.
    row("a dialog takes every key", Qt::Key_Space, none, once, "current canEdit dialog",
        KeyAction::passOn);
    row("help takes every key", Qt::Key_Escape, none, once, "multi help", KeyAction::passOn);
    row("a text field keeps Return", Qt::Key_Return, none, once, "current textField",
        KeyAction::passOn);
    row("a text field keeps Space", Qt::Key_Space, none, once, "current canEdit textField",
        KeyAction::passOn);
    row("a text field keeps Escape", Qt::Key_Escape, none, once, "multi textField",
        KeyAction::passOn);
    row("a text field keeps arrows", Qt::Key_Left, none, once, "current textField",
        KeyAction::passOn);
    // Without the field this is the press that splits the video in rule 26.
    row("a text field keeps c", Qt::Key_C, none, once, "video canCut textField", KeyAction::passOn);
}

void TestKeyTable::table() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, repeat);
    QFETCH(QString, flags);
    QFETCH(KeyAction, expected);
    // The key press and the state are all the function is given, so a failing row can be
    // understood from its own values.
    QCOMPARE(KeyTable::action(KeyPress{key, modifiers, repeat}, state(flags)), expected);
}

// Runs without an application object, which is enough here because no widget or event loop is
// used.
QTEST_APPLESS_MAIN(TestKeyTable)
#include "test_key_table.moc"
