/*
 * Makes the Video menu's actions once and then rearranges them as a video opens or closes.
 * buildVideo creates the named actions and the speed submenu, layoutVideo puts them into the menu
 * in the order of one of two name lists, and refreshVideoItems applies the stored command state to
 * the entries now in the menu. buildVideo has to run first, because the other two work on the menu
 * and actions it creates.
 */
#include "app/menu_bar.h"

#include "core/preference.h"
#include "ui/commands/command_state_store.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// The menu with a video, in order; an empty name is a separator.
const QStringList withVideo{"play",
                            "",
                            "skipBack",
                            "skipForward",
                            "playbackSpeed",
                            "faster",
                            "slower",
                            "",
                            "editVideo",
                            "splitAtPlayhead",
                            "",
                            "moveSegmentToStart",
                            "moveSegmentToEnd",
                            "saveSegmentAsClip",
                            "saveSegmentToFolder",
                            "",
                            "detachAudio",
                            "",
                            "revertToOriginal",
                            "exportEditedVideo",
                            "",
                            "mute"};

// Without a video the menu keeps its place and shape: the same titles, disabled, Playback Speed a
// plain item and no Faster or Slower.
QStringList placeholderNames() {
    // Works on a copy, so withVideo keeps its 22 entries while the result has 20. The separators
    // stay, which keeps the groups the same in both layouts.
    QStringList names = withVideo;
    names.removeAll(QStringLiteral("faster"));
    names.removeAll(QStringLiteral("slower"));
    return names;
}

// Has to stay below withVideo: objects at namespace scope in one source file are initialised in
// the order of their definitions, and placeholderNames reads that list.
const QStringList placeholders = placeholderNames();

} // namespace

void MenuBar::buildVideo() {
    m_video = m_window.menuBar()->addMenu(tr("&Video"));
    m_video->setObjectName(QStringLiteral("videoMenu"));
    // The submenu belongs to the Video menu, so it lives on while layoutVideo has it detached from
    // its entry.
    m_speeds = new QMenu(m_video);
    m_speeds->setObjectName(QStringLiteral("playbackSpeedMenu"));
    // A QActionGroup is exclusive by default, so checking one speed unchecks the one before. The
    // submenu owns the group.
    auto* speeds = new QActionGroup(m_speeds);
    for (const QString& name : withVideo) {
        if (name.isEmpty())
            continue;
        // Faster and Slower are made here too, although the layout without a video leaves them
        // out, so layoutVideo can look up every name in either list.
        make(m_video, name);
        if (name != QLatin1String("playbackSpeed"))
            continue;
        // The number becomes part of the action's name: a speed of 1.5 gives "speed:1.5" and a
        // speed of 1 gives "speed:1".
        for (const float speed : Preference::speeds)
            speeds->addAction(add(m_speeds, QStringLiteral("speed:") + QString::number(speed)));
    }
    // The skip titles read their setting, which sends the snapshot no notice.
    connect(m_video, &QMenu::aboutToShow, this, &MenuBar::refreshVideoItems);
}

void MenuBar::layoutVideo(bool videoOpen) {
    m_videoLaidOut = videoOpen;
    // actions() returns a list of its own, so entries can be removed from the menu during the
    // loop.
    for (QAction* entry : m_video->actions()) {
        // Removing an action doesn't delete it. The named ones are put back below, while
        // separators are made anew by each layout and would pile up if the old ones were kept.
        m_video->removeAction(entry);
        if (entry->isSeparator())
            delete entry;
    }
    for (const QString& name : videoOpen ? withVideo : placeholders) {
        if (name.isEmpty())
            m_video->addSeparator();
        else
            m_video->addAction(action(name));
    }
    // With no submenu Playback Speed becomes a plain item; the submenu and its actions are kept
    // for the next video.
    action("playbackSpeed")->setMenu(videoOpen ? m_speeds : static_cast<QMenu*>(nullptr));
}

void MenuBar::refreshVideoItems() {
    const CommandState& state = m_store.state();
    // Covers the current layout's top level only: the speeds sit in the submenu, and Faster and
    // Slower are absent without a video. Separators carry no command to apply.
    for (QAction* entry : m_video->actions()) {
        if (!entry->isSeparator())
            applyTo(entry, state);
    }
}
