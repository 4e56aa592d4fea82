/*
 * Drives the bar under a video through clicks, model calls and synthetic events, and checks what
 * its buttons, labels, menu and folding track then show. Each test builds its own video, model and
 * bar in one local object, changes something, then calls settle() before reading the widgets.
 * Loading, playing, seeking and speed go through the controller or its player; editing and the
 * chosen speed go through the model, and the bar has to follow both. Animations are moved by
 * setting their time rather than by waiting, so states halfway through a fade or fold can be
 * checked exactly.
 */
#include "core/preference.h"
#include "editing_fixture.h"
#include "menu_entries.h"
#include "model/browse_fixtures.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/editor/edit_toolbar.h"
#include "ui/editor/icon_button.h"
#include "ui/editor/live_time.h"
#include "ui/editor/speed_menu.h"
#include "ui/editor/track_editor.h"
#include "ui/editor/track_fold.h"
#include "ui/editor/video_timeline.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>

namespace {

// A video shown, with its bar on a stage and the editor open or not; it stays unloaded until a
// test loads it.
struct Opened : ShownVideo {
    // A member of the derived struct, so it is destroyed before the ShownVideo base that holds the
    // model, frames and services the bar was built with.
    QWidget stage;
    VideoTimeline* bar = nullptr;

    // The base is constructed first and takes the editing flag, so with editing true the bar finds
    // the editing form already open when it is made.
    explicit Opened(FrameWorkers& workers, bool floating = false, bool editing = false)
        : ShownVideo(workers, editing, std::nullopt) {
        bar = new VideoTimeline(model, video(), *frames, *services, floating, &stage, &stage);
        stage.resize(720, 300);
        // The height is taken from the size hint once, with the track as it is at construction.
        // The folding tests therefore compare sizeHint(), which follows the track, and not the
        // bar's height.
        bar->setGeometry(0, 200, 720, bar->sizeHint().height());
        stage.show();
        settle();
    }

    // Switches through the model rather than the edit button, so the fold tests depend only on the
    // bar hearing of the change.
    void toggleEditing() {
        model.editing().toggleVideoEditing();
        settle();
    }
    TrackFold& fold() { return *bar->trackFold(); }
};

// Delivers the enter event directly, without moving the real pointer. sendEvent returns after the
// widget has handled it, so the hovered look can be read straight away.
void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &enter);
}

// Only checkable rows count as speeds; anything else in the menu is passed over. The rows keep the
// menu's order, which the caller compares too.
QStringList speedRows(const SpeedMenu& menu) {
    QStringList rows;
    for (const QAction* row : menu.menu()->actions())
        if (row->isCheckable())
            rows.append(row->text());
    return rows;
}

// Gives the first checked row, or an empty string when none is checked, so a missing check mark
// fails the comparison.
QString checkedRow(const SpeedMenu& menu) {
    for (const QAction* row : menu.menu()->actions())
        if (row->isChecked())
            return row->text();
    return {};
}

// What the screen shows of a widget, as its window was last flushed.
QImage onScreen(QWidget& widget) {
    // The grab is made of the top-level window, so the widget's corner is first mapped into that
    // window. Unlike QWidget::grab(), this does not ask the widget to paint, so an update that
    // never reached the screen stays visible as old pixels.
    const QPoint at = widget.mapTo(widget.window(), QPoint());
    return widget.screen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage();
}

// Runs the animation to its end in the direction it runs.
void finish(QVariantAnimation* animation) {
    // An animation that is not running is left alone, so calling this after the end, or when
    // nothing was started, changes nothing.
    if (animation->state() != QAbstractAnimation::Running)
        return;
    // A backward animation ends at time 0, a forward one at its duration. Setting a running
    // animation to that time also stops it, so whatever waits for its end runs as well.
    const bool forward = animation->direction() == QAbstractAnimation::Forward;
    animation->setCurrentTime(forward ? animation->duration() : 0);
}

} // namespace

class TestVideoTimeline : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a setting changed by one, such as the filmstrip
    // being shown, does not carry over to the next.
    void init() { browse::clearSettings(); }
    void theFloatingBarHasNoFilmstripButton_data();
    void theFloatingBarHasNoFilmstripButton();
    void playAndMuteFollowTheController();
    void theEditButtonOpensTheEditingForm();
    void theFilmstripButtonSwitchesTheFilmstrip();
    void timesReadZeroUntilLoadedThenFollowThePlayhead();
    void theSpeedLabelIsAccentedAwayFromOne_data();
    void theSpeedLabelIsAccentedAwayFromOne();
    void theSpeedMenuListsFastestFirstAndChecksTheModelsSpeed();
    void theSpeedLabelShowsEachStepBetweenAccentedSpeeds();
    void theTrackFoldsAwayAfterEditing();
    void reopeningBeforeTheFoldEndsKeepsTheTrack();
    void aBarMadeWhileEditingStartsOpen();

private:
    // Shared by all the tests and outlives each local Opened that refers to it.
    FrameWorkers m_workers{2};
};

void TestVideoTimeline::theFloatingBarHasNoFilmstripButton_data() {
    QTest::addColumn<bool>("floating");
    QTest::newRow("docked") << false;
    QTest::newRow("floating") << true;
}

void TestVideoTimeline::theFloatingBarHasNoFilmstripButton() {
    QFETCH(bool, floating);
    Opened opened(m_workers, floating);
    QStringList names;
    // The row's own buttons; the edit toolbar's and the track editor's are their own.
    for (const IconButton* button : opened.bar->findChildren<IconButton*>()) {
        if (!opened.bar->editToolbarSlot()->isAncestorOf(button) &&
            !opened.bar->trackSlot()->isAncestorOf(button))
            names.append(button->accessibleName());
    }
    // Shows that the slot does hold an edit toolbar, so leaving its buttons out above was a real
    // exclusion.
    QVERIFY(opened.bar->editToolbarSlot()->findChild<EditToolbar*>());
    QStringList expected{"Play", "Edit Video", "Mute"};
    // Index 2 puts it between the edit and mute buttons: Play, Edit Video, Show Filmstrip, Mute.
    // The comparison checks the order as well as the names.
    if (!floating)
        expected.insert(2, "Show Filmstrip");
    QCOMPARE(names, expected);
    QCOMPARE(opened.bar->filmstripButton() == nullptr, floating);
    QCOMPARE(opened.bar->speedMenu()->accessibleName(), QString("Playback Speed"));
}

void TestVideoTimeline::playAndMuteFollowTheController() {
    Opened opened(m_workers);
    opened.player->load(60);
    IconButton& play = *opened.bar->playButton();
    IconButton& mute = *opened.bar->muteButton();
    QCOMPARE(play.symbol(), QString("play.fill"));

    play.click();
    opened.settle();
    QVERIFY(opened.video().isPlaying());
    QCOMPARE(play.symbol(), QString("pause.fill"));
    QCOMPARE(play.toolTip(), QString("Pause (Space)"));
    QCOMPARE(play.accessibleName(), QString("Pause"));
    // Starting playback from the bar's button leaves no play flash set on the controller.
    QVERIFY(!opened.video().playFlash().has_value());

    mute.click();
    opened.settle();
    QVERIFY(opened.video().isMuted());
    // The controller's flag and the player's own are checked separately: the click has to reach
    // the player, and muting must not stop playback.
    QVERIFY(opened.player->muted);
    QVERIFY(opened.video().isPlaying());
    QCOMPARE(mute.symbol(), QString("speaker.slash.fill"));
    QCOMPARE(mute.toolTip(), QString("Unmute (M)"));
    QCOMPARE(mute.accessibleName(), QString("Unmute"));

    // Both clicks come before a single settle(), so the two buttons have to go back to their first
    // look independently.
    mute.click();
    play.click();
    opened.settle();
    QVERIFY(!opened.video().isMuted());
    QCOMPARE(mute.symbol(), QString("speaker.wave.2.fill"));
    QCOMPARE(mute.toolTip(), QString("Mute (M)"));
    QCOMPARE(mute.accessibleName(), QString("Mute"));
    QCOMPARE(play.toolTip(), QString("Play (Space)"));
    QCOMPARE(play.accessibleName(), QString("Play"));
}

// The old middle group goes at once; the new one is there but still clear, and fades in later.
void TestVideoTimeline::theEditButtonOpensTheEditingForm() {
    Opened opened(m_workers);
    // Only a video that loaded is edited.
    opened.player->load(60);
    IconButton& edit = *opened.bar->editButton();
    QCOMPARE(edit.toolTip(), QString("Edit (Return or C)"));
    QVERIFY(opened.bar->editingGroup()->isHidden());

    edit.click();
    opened.settle();
    QVERIFY(opened.model.editing().isEditingVideo());
    QVERIFY(edit.isActive());
    QCOMPARE(edit.toolTip(), QString("Done Editing (Return or Esc)"));
    QCOMPARE(edit.accessibleName(), QString("Done Editing"));
    QVERIFY(opened.bar->playingGroup()->isHidden());
    QVERIFY(!opened.bar->editingGroup()->isHidden());
    auto* fadeIn =
        qobject_cast<QGraphicsOpacityEffect*>(opened.bar->editingGroup()->graphicsEffect());
    QVERIFY(fadeIn && fadeIn->isEnabled());
    // The delay is part of the animation's own time: at groupFadeDelay the group is still fully
    // clear, and only after that does the opacity rise.
    opened.bar->groupFade()->setCurrentTime(VideoTimeline::groupFadeDelay);
    QCOMPARE(fadeIn->opacity(), 0.0);
    // At the end the effect is switched off, not just left at full opacity.
    opened.bar->groupFade()->setCurrentTime(opened.bar->groupFade()->duration());
    QVERIFY(!fadeIn->isEnabled());

    edit.click();
    opened.settle();
    QVERIFY(!edit.isActive());
    QCOMPARE(edit.accessibleName(), QString("Edit Video"));
    QVERIFY(opened.bar->editingGroup()->isHidden());
    QVERIFY(!opened.bar->playingGroup()->isHidden());
}

void TestVideoTimeline::theFilmstripButtonSwitchesTheFilmstrip() {
    Opened opened(m_workers);
    IconButton& filmstrip = *opened.bar->filmstripButton();
    QVERIFY(!opened.model.view().showFilmstripInVideo());
    QCOMPARE(filmstrip.symbol(), QString("rectangle"));
    QCOMPARE(filmstrip.toolTip(), QString("Show photos"));

    filmstrip.click();
    opened.settle();
    QVERIFY(opened.model.view().showFilmstripInVideo());
    QCOMPARE(filmstrip.symbol(), QString("rectangle.bottomthird.inset.filled"));
    QCOMPARE(filmstrip.toolTip(), QString("Hide photos"));
    QCOMPARE(filmstrip.accessibleName(), QString("Hide Filmstrip"));
}

void TestVideoTimeline::timesReadZeroUntilLoadedThenFollowThePlayhead() {
    Opened opened(m_workers);
    // One live label sits in each group, so the lookups below find one apiece. The total is a
    // separate label.
    const QList<LiveTime*> live = opened.bar->findChildren<LiveTime*>();
    QCOMPARE(live.size(), 2);
    LiveTime* current = opened.bar->playingGroup()->findChild<LiveTime*>();
    LiveTime* editingTime = opened.bar->editingGroup()->findChild<LiveTime*>();
    QCOMPARE(opened.bar->totalTime()->text(), QString("0:00"));
    QCOMPARE(current->text(), QString("0:00"));
    QCOMPARE(editingTime->text(), QString("0:00 / 0:00"));

    // The length is in seconds: 83 is 60 + 23, shown as 1:23. The playhead part stays at 0:00
    // until the seek.
    opened.player->load(83);
    opened.settle();
    QCOMPARE(opened.bar->totalTime()->text(), QString("1:23"));
    QCOMPARE(editingTime->text(), QString("0:00 / 1:23"));

    opened.video().seek(5);
    opened.settle();
    QCOMPARE(current->text(), QString("0:05"));
    QCOMPARE(editingTime->text(), QString("0:05 / 1:23"));
    QVERIFY(current->width() >= 40);
    // The editing group is hidden while not editing, so its label is judged by the size it asks
    // for and not by a laid-out width.
    QVERIFY(editingTime->minimumSizeHint().width() >= 92);
}

// Hovering matters only at speed 1, where it turns secondary into primary; at 2 the accent stays
// under the pointer.
void TestVideoTimeline::theSpeedLabelIsAccentedAwayFromOne_data() {
    QTest::addColumn<float>("speed");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<SpeedMenu::Tone>("tone");
    QTest::newRow("0.25") << 0.25f << false << SpeedMenu::Tone::accent;
    QTest::newRow("0.5") << 0.5f << false << SpeedMenu::Tone::accent;
    QTest::newRow("1.5") << 1.5f << false << SpeedMenu::Tone::accent;
    QTest::newRow("2, hovered") << 2.0f << true << SpeedMenu::Tone::accent;
    QTest::newRow("1") << 1.0f << false << SpeedMenu::Tone::secondary;
    QTest::newRow("1, hovered") << 1.0f << true << SpeedMenu::Tone::primary;
}

void TestVideoTimeline::theSpeedLabelIsAccentedAwayFromOne() {
    QFETCH(float, speed);
    QFETCH(bool, hovered);
    QFETCH(SpeedMenu::Tone, tone);
    Opened opened(m_workers);
    SpeedMenu& menu = *opened.bar->speedMenu();
    // From another speed, so that 1 is a change too.
    opened.model.editing().setSpeed(speed == 1 ? 2 : 1);
    opened.settle();
    opened.model.editing().setSpeed(speed);
    opened.settle();
    if (hovered)
        hover(&menu);
    QCOMPARE(menu.speed(), speed);
    QCOMPARE(menu.tone(), tone);
    const QPalette& palette = menu.palette();
    const QColor colour = menu.toneColour();
    // Each comparison works both ways: the accent must use the highlight colour and the other
    // tones must not. For the secondary tone both sides are false, so its colour has to differ
    // from both palette colours.
    QCOMPARE(colour == palette.color(QPalette::Highlight), tone == SpeedMenu::Tone::accent);
    QCOMPARE(colour == palette.color(QPalette::WindowText), tone == SpeedMenu::Tone::primary);
    QCOMPARE(QAccessible::queryAccessibleInterface(&menu)->text(QAccessible::Value),
             Preference::speedLabel(speed));
}

// The label shows the controller's speed, the check mark the model's; the menu sets both.
void TestVideoTimeline::theSpeedMenuListsFastestFirstAndChecksTheModelsSpeed() {
    Opened opened(m_workers);
    SpeedMenu& menu = *opened.bar->speedMenu();
    QCOMPARE(menu.menu()->title(), QString("Playback Speed"));
    QCOMPARE(menu.toolTip(), QString("Playback speed (, and .)"));
    QCOMPARE(speedRows(menu), (QStringList{"2×", "1.5×", "1×", "0.5×", "0.25×"}));
    QCOMPARE(checkedRow(menu), QString("1×"));

    entry(menu.menu(), "0.5×")->trigger();
    opened.settle();
    QCOMPARE(opened.model.editing().playbackSpeed(), 0.5f);
    QCOMPARE(opened.video().speed(), 0.5f);
    QCOMPARE(checkedRow(menu), QString("0.5×"));
    QCOMPARE(menu.speed(), 0.5f);

    // Set on the controller alone, the speed splits the two: the label goes to 2 while the check
    // mark stays at the model's 0.5×.
    opened.video().setSpeed(2);
    opened.settle();
    QCOMPARE(menu.speed(), 2.0f);
    QCOMPARE(checkedRow(menu), QString("0.5×"));
}

// From one accented speed to another only the text changes; the screen shows it all the same.
void TestVideoTimeline::theSpeedLabelShowsEachStepBetweenAccentedSpeeds() {
    Opened opened(m_workers);
    SpeedMenu& menu = *opened.bar->speedMenu();
    // Set while hidden, the accent comes without its fade.
    opened.stage.hide();
    opened.model.editing().setSpeed(1.5);
    opened.settle();
    opened.stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opened.stage));
    // Starts at 2 because the speed is already 1.5, so each step is a real change, and 1 is never
    // passed, which would drop the accent.
    for (const float speed : {2.0f, 1.5f, 0.5f, 0.25f}) {
        opened.model.editing().setSpeed(speed);
        opened.settle();
        opened.settle();
        QCOMPARE(menu.speed(), speed);
        // Taken before the forced repaint. If the label had missed its update, repaint() would
        // change the screen and the two images would differ.
        const QImage shown = onScreen(menu);
        menu.repaint();
        QVERIFY2(onScreen(menu) == shown, qPrintable(Preference::speedLabel(speed)));
    }
}

void TestVideoTimeline::theTrackFoldsAwayAfterEditing() {
    Opened opened(m_workers);
    opened.player->load(60);
    TrackFold& fold = opened.fold();
    QCOMPARE(fold.state(), TrackFold::State::closed);
    QVERIFY(fold.isHidden());
    // Measured before the track first opens, as the base for the open height and for the check
    // that folding gives all the space back.
    const int closedHeight = opened.bar->sizeHint().height();

    opened.toggleEditing();
    QCOMPARE(fold.state(), TrackFold::State::open);
    QVERIFY(!fold.isHidden());
    const int editorHeight = int(track::height(1)) + TrackEditor::overhang.bottom();
    QCOMPARE(opened.bar->sizeHint().height(), closedHeight + TrackFold::spaceAbove + editorHeight);

    opened.toggleEditing();
    // Editing is already over in the model, but the track stays visible in a state of its own
    // until the animation ends.
    QCOMPARE(fold.state(), TrackFold::State::closing);
    QVERIFY(!fold.isHidden());
    // Progress runs from 0 for open towards 1 for folded, so halfway it lies strictly between, and
    // the slot has moved below its resting place at spaceAbove.
    fold.fold()->setCurrentTime(fold.fold()->duration() / 2);
    QVERIFY(fold.foldProgress() > 0 && fold.foldProgress() < 1);
    QVERIFY(opened.bar->trackSlot()->y() > TrackFold::spaceAbove);
    finish(fold.fold());
    QCOMPARE(fold.state(), TrackFold::State::closed);
    QVERIFY(fold.isHidden());
    QCOMPARE(opened.bar->sizeHint().height(), closedHeight);
}

void TestVideoTimeline::reopeningBeforeTheFoldEndsKeepsTheTrack() {
    Opened opened(m_workers);
    opened.player->load(60);
    TrackFold& fold = opened.fold();
    opened.toggleEditing();
    opened.toggleEditing();
    // Stops the close halfway, so the next toggle reopens a track that is partly folded and not
    // yet hidden.
    fold.fold()->setCurrentTime(fold.fold()->duration() / 2);
    opened.toggleEditing();
    QCOMPARE(fold.state(), TrackFold::State::open);
    // Runs out whatever animation is left. The end of the interrupted close must not hide the
    // track now that it is open again.
    finish(fold.fold());
    QCOMPARE(fold.state(), TrackFold::State::open);
    QVERIFY(!fold.isHidden());
    QCOMPARE(fold.foldProgress(), 0.0);

    // And the next close folds it away as the first would have.
    opened.toggleEditing();
    finish(fold.fold());
    QCOMPARE(fold.state(), TrackFold::State::closed);
    QVERIFY(fold.isHidden());
}

void TestVideoTimeline::aBarMadeWhileEditingStartsOpen() {
    // Not floating, but editing from the start; nothing is toggled afterwards, so the open state
    // can only come from the bar's construction.
    Opened opened(m_workers, false, true);
    QCOMPARE(opened.fold().state(), TrackFold::State::open);
    QVERIFY(opened.bar->editButton()->isActive());
    QVERIFY(opened.bar->playingGroup()->isHidden());
    // Made in the editing form, it does not fade in.
    QVERIFY(!opened.bar->editingGroup()->graphicsEffect() ||
            !opened.bar->editingGroup()->graphicsEffect()->isEnabled());
}

MORVANE_TEST_MAIN(TestVideoTimeline)
#include "test_video_timeline.moc"
