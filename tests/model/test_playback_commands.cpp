// The commands for the open video that are not edits: the arrows, skips, speed steps, the
// editor's toggle and cancelling a cut.
#include "browse_fixtures.h"
#include "core/preference.h"
#include "fake_open_video.h"
#include "model/changes.h"
#include "model/projects.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/manual_clock.h"
#include "support/test_home.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// A photo between two videos; the first video is shown.
struct Videos {
    // Members are destroyed in reverse order, so the model goes before the fake videos, the folder
    // and the clock declared above it. The items are made inside dir and therefore have to follow
    // it.
    testing::ManualClock clock;
    QTemporaryDir dir;
    QStringList items = browse::makeItems(dir.path(), {"a.jpg", "v.mp4", "w.mp4"});
    FakeVideoLayer videos;
    GalleryModel model;

    Videos() {
        // The maker has to be in place before show(), or the model would not open the video
        // through the fake layer.
        model.editing().setVideoMaker(videos.maker());
        model.browsing().setFolder(dir.path());
        model.browsing().setImages(items);
        model.browsing().show(items[1]);
    }
    // The video made last, so the result changes once another video is shown. A test that needs
    // the earlier one keeps a reference or uses made.first().
    FakeOpenVideo& video() { return *videos.made.last(); }
    VideoEditing& editing() { return model.editing(); }
    // The platform's own interval decides what counts as pressing twice, so tests measure from it
    // and not from a fixed number.
    std::chrono::milliseconds doubleClick() const {
        return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    }
};

} // namespace

class TestPlaybackCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test and each data row, so settings stored by one don't reach
    // the next.
    void init() { browse::clearSettings(); }
    void arrowOnANeverPlayedVideoMovesOn();
    void arrowSkipsThenMovesOnWhenPressedTwice();
    void arrowsOfBothWaysBothSkip();
    void arrowPairsFollowTheKeysOwnTimes();
    void skipLengths_data();
    void skipLengths();
    void speedSteps_data();
    void speedSteps();
    void speedWithoutAVideoCarriesOver();
    void openingTheEditorMakesOneProject();
    void aVideoThatFailedToLoadIsNotEdited();
    void pressedWhileLoadingTheEditorWaitsForTheOutcome_data();
    void pressedWhileLoadingTheEditorWaitsForTheOutcome();
    void cancellingACutDropsItsMarks();
};

void TestPlaybackCommands::arrowOnANeverPlayedVideoMovesOn() {
    Videos opened;
    // The video was never engaged, so a single press goes straight to the next item and does not
    // skip.
    opened.editing().arrow(true);
    QCOMPARE(opened.model.browsing().currentURL(), opened.items[2]);
    QCOMPARE(opened.videos.made.first()->playhead(), 0.0);
}

// Playhead by press: 20 to 15, then to 10 because a full interval has passed, then unchanged
// because the third press comes 1 ms within the interval and shows the previous item. The pair's
// first press keeps its skip.
void TestPlaybackCommands::arrowSkipsThenMovesOnWhenPressedTwice() {
    Videos opened;
    Settings::current().setValue(Preference::arrowSeek, 5);
    opened.video().setEngaged(true);
    opened.video().seek(20);

    opened.editing().arrow(false);
    QCOMPARE(opened.video().playhead(), 15.0);
    // A third press starts over: past the interval the pair is broken.
    opened.clock.advance(opened.doubleClick());
    opened.editing().arrow(false);
    QCOMPARE(opened.video().playhead(), 10.0);
    opened.clock.advance(opened.doubleClick() - 1ms);
    opened.editing().arrow(false);
    QCOMPARE(opened.video().playhead(), 10.0);
    QCOMPARE(opened.model.browsing().currentURL(), opened.items[0]);
}

void TestPlaybackCommands::arrowsOfBothWaysBothSkip() {
    Videos opened;
    opened.video().setEngaged(true);
    Settings::current().setValue(Preference::arrowSeek, 10);
    // No time passes between these presses, yet the playhead goes 10, 0, 10 and the video stays:
    // only two presses in the same direction make a pair.
    opened.editing().arrow(true);
    opened.editing().arrow(false);
    opened.editing().arrow(true);
    QCOMPARE(opened.video().playhead(), 10.0);
    QCOMPARE(opened.model.browsing().currentURL(), opened.items[1]);
}

// Presses handled late still pair by when the keys went down, and presses handled together do
// not pair when the keys went down apart.
void TestPlaybackCommands::arrowPairsFollowTheKeysOwnTimes() {
    Videos opened;
    Settings::current().setValue(Preference::arrowSeek, 5);
    opened.video().setEngaged(true);
    opened.video().seek(20);
    const auto interval = opened.doubleClick();

    // The second argument is the time the key went down. Exactly one interval apart is no longer a
    // pair, so both presses skip: 20 + 5 + 5 = 30.
    opened.editing().arrow(true, 1000ms);
    opened.editing().arrow(true, 1000ms + interval);
    QCOMPARE(opened.video().playhead(), 30.0);
    QCOMPARE(opened.model.browsing().currentURL(), opened.items[1]);

    opened.clock.advance(interval * 3);
    opened.editing().arrow(true, 5000ms);
    // By the clock the two presses are three intervals apart, but by their own times 1 ms less
    // than one. The keys' times win and the next item is shown.
    opened.clock.advance(interval * 3);
    opened.editing().arrow(true, 5000ms + interval - 1ms);
    QCOMPARE(opened.model.browsing().currentURL(), opened.items[2]);
}

// A skip is at least one second long, so 0, a negative number and a missing setting all give 1.
void TestPlaybackCommands::skipLengths_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<double>("expected");
    QTest::newRow("arrows, 15") << QVariant(15) << false << 15.0;
    QTest::newRow("arrows, 0") << QVariant(0) << false << 1.0;
    QTest::newRow("arrows, 1") << QVariant(1) << false << 1.0;
    QTest::newRow("arrows, negative") << QVariant(-4) << false << 1.0;
    QTest::newRow("arrows, missing") << QVariant() << false << 1.0;
    QTest::newRow("double click, 30") << QVariant(30) << true << 30.0;
}

void TestPlaybackCommands::skipLengths() {
    QFETCH(QVariant, stored);
    QFETCH(bool, doubleClick);
    QFETCH(double, expected);
    Videos opened;
    if (stored.isValid())
        Settings::current().setValue(
            doubleClick ? Preference::doubleClickSeek : Preference::arrowSeek, stored);
    // Far enough in that the longest skip back, 30, ends at 10 and is not cut off at the start.
    opened.video().seek(40);
    // The first argument gives the direction, here backwards; the second chooses which of the two
    // settings gives the length.
    opened.editing().skipVideo(false, doubleClick);
    QCOMPARE(opened.video().playhead(), 40 - expected);
}

// A step goes to the neighbouring speed in the list and beeps at either end. A speed that is not
// in the list, such as 0.75, goes to 1 whichever way the step points.
void TestPlaybackCommands::speedSteps_data() {
    QTest::addColumn<float>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<float>("expected");
    QTest::addColumn<bool>("beeps");
    QTest::newRow("fastest, faster") << 2.0f << 1 << 2.0f << true;
    QTest::newRow("slowest, slower") << 0.25f << -1 << 0.25f << true;
    QTest::newRow("1 faster") << 1.0f << 1 << 1.5f << false;
    QTest::newRow("1 slower") << 1.0f << -1 << 0.5f << false;
    QTest::newRow("off the list, slower") << 0.75f << -1 << 1.0f << false;
    QTest::newRow("off the list, faster") << 0.75f << 1 << 1.0f << false;
}

void TestPlaybackCommands::speedSteps() {
    QFETCH(float, from);
    QFETCH(int, step);
    QFETCH(float, expected);
    QFETCH(bool, beeps);
    Videos opened;
    browse::BeepCounter beep;
    opened.editing().setPlaybackSpeed(from);
    opened.editing().changeSpeed(step);
    QCOMPARE(opened.editing().playbackSpeed(), expected);
    QCOMPARE(beep.count, beeps ? 1 : 0);
    // setPlaybackSpeed only changes the stored speed and leaves the open video alone. Where the
    // step beeps, the video therefore still runs at 1.
    QCOMPARE(opened.video().speed(), beeps ? 1.0f : expected);
    QCOMPARE(opened.model.view().toast().has_value(), !beeps);
}

void TestPlaybackCommands::speedWithoutAVideoCarriesOver() {
    Videos opened;
    opened.model.browsing().show(opened.items[0]);
    // With a photo shown there is no video to apply this to. The speed is kept and given to the
    // next video when it opens.
    opened.editing().setSpeed(0.5f);
    QCOMPARE(opened.model.view().toast()->message, Preference::speedLabel(0.5f));
    QCOMPARE(opened.model.view().toast()->systemImage, QString("tortoise"));
    opened.model.browsing().show(opened.items[2]);
    QCOMPARE(opened.video().speed(), 0.5f);
    opened.editing().setSpeed(1.5f);
    QCOMPARE(opened.video().speed(), 1.5f);
    QCOMPARE(opened.model.view().toast()->systemImage, QString("hare"));
}

// Opening the editor gives the video a project once; closing it adds nothing and first drops a
// started cut.
void TestPlaybackCommands::openingTheEditorMakesOneProject() {
    Videos opened;
    // The other video gets a project first, which is why the one made below is called Project 2.
    opened.model.projects().startProject(opened.items[2]);
    opened.model.browsing().show(opened.items[0]);
    // A photo is shown here, so the toggle must leave the editor closed.
    opened.editing().toggleVideoEditing();
    QVERIFY(!opened.editing().isEditingVideo());

    opened.model.browsing().show(opened.items[1]);
    opened.editing().toggleVideoEditing();
    opened.editing().toggleVideoEditing();
    // Set while the editor is closed. Opening it again must not make a second project, and closing
    // it after that has to remove the mark.
    opened.video().setCutStart(2);
    opened.editing().toggleVideoEditing();
    QVERIFY(opened.editing().isEditingVideo());
    opened.editing().toggleVideoEditing();
    QVERIFY(!opened.video().cutStart());
    const QList<EditProject>& projects = opened.model.projects().projects();
    QCOMPARE(projects.size(), 2);
    QCOMPARE(projects.last().video, opened.items[1]);
    QCOMPARE(projects.last().name, QString("Project 2"));
}

// Nothing of a video that can't be played can be edited: opening the editor beeps and makes no
// project.
void TestPlaybackCommands::aVideoThatFailedToLoadIsNotEdited() {
    Videos opened;
    opened.video().setFailed(true);
    browse::BeepCounter beep;
    opened.editing().toggleVideoEditing();
    QVERIFY(!opened.editing().isEditingVideo());
    QCOMPARE(beep.count, 1);
    QVERIFY(opened.model.projects().projects().isEmpty());
}

void TestPlaybackCommands::pressedWhileLoadingTheEditorWaitsForTheOutcome_data() {
    QTest::addColumn<int>("presses");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("showsAnother");
    QTest::addColumn<bool>("edits");
    QTest::addColumn<int>("beeps");
    // Presses before the outcome toggle a waiting request. A failure beeps only if a request is
    // still waiting, so two presses end in silence either way.
    QTest::newRow("it loads: the editor opens") << 1 << true << false << true << 0;
    QTest::newRow("it fails: a beep and no project") << 1 << false << false << false << 1;
    QTest::newRow("pressed again: called off") << 2 << true << false << false << 0;
    QTest::newRow("pressed again, then it fails: no beep") << 2 << false << false << false << 0;
    QTest::newRow("another item shown before it loads") << 1 << true << true << false << 0;
}

// Editing starts only on a video that loaded: a press before that neither opens the editor nor
// makes a project, and the load's outcome answers it.
void TestPlaybackCommands::pressedWhileLoadingTheEditorWaitsForTheOutcome() {
    QFETCH(int, presses);
    QFETCH(bool, loads);
    QFETCH(bool, showsAnother);
    QFETCH(bool, edits);
    QFETCH(int, beeps);
    Videos opened;
    // Kept as a reference because video() would return the newer video once another one is shown.
    FakeOpenVideo& loading = opened.video();
    loading.unload();
    browse::BeepCounter beep;
    for (int i = 0; i < presses; ++i)
        opened.editing().toggleVideoEditing();
    // Pending events are handled first, so the checks below show that the editor really waits and
    // is not just about to open.
    QCoreApplication::processEvents();
    QVERIFY(!opened.editing().isEditingVideo());
    QVERIFY(opened.model.projects().projects().isEmpty());

    // Another video ends up shown, so an editor opened by the late load would be open on the wrong
    // one.
    if (showsAnother) {
        opened.model.browsing().show(opened.items[0]);
        opened.model.browsing().show(opened.items[2]);
    }
    if (loads)
        loading.finishLoading();
    else
        loading.setFailed(true);
    // The outcome may arrive through the event loop, so it is handled before the results are read.
    QCoreApplication::processEvents();
    QCOMPARE(opened.editing().isEditingVideo(), edits);
    QCOMPARE(opened.model.projects().projects().size(), edits ? 1 : 0);
    QCOMPARE(beep.count, beeps);
    if (edits)
        QCOMPARE(opened.model.projects().projects().first().video, opened.items[1]);
}

void TestPlaybackCommands::cancellingACutDropsItsMarks() {
    Videos opened;
    // Without a started cut there is nothing to cancel, so no toast may claim that there was.
    opened.editing().cancelCut();
    QVERIFY(!opened.model.view().toast());

    const QString folder = opened.dir.path();
    const Change mark{Change::CutStart{2}, folder, opened.items[1], std::nullopt};
    const Change like{Change::Like{}, folder, opened.items[0], std::nullopt};
    const Change undone{Change::CutStart{1}, folder, opened.items[1], std::nullopt};
    // The mark lies before the like, so dropping just the last entry would remove the wrong
    // change.
    opened.model.changes().setUndoStack({mark, like});
    opened.model.changes().setRedoStack({undone});
    opened.video().setCutStart(2);
    opened.editing().cancelCut();
    QVERIFY(!opened.video().cutStart());
    QCOMPARE(opened.model.changes().undoStack().size(), 1);
    QCOMPARE(opened.model.changes().undoStack().first().id, like.id);
    // The undone mark belongs to the same video but stays: cancelling removes marks from the undo
    // stack only.
    QCOMPARE(opened.model.changes().redoStack().size(), 1);
    QCOMPARE(opened.model.view().toast()->message, QString("Cut canceled"));
    QCOMPARE(opened.model.view().toast()->systemImage, QString("xmark"));
}

MORVANE_TEST_MAIN(TestPlaybackCommands)
#include "test_playback_commands.moc"
