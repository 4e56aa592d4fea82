// Edits of the open video as undoable steps, on the real controller and player over generated
// clips: what is refused (with a beep or silently), what empties the redo stack, and undo and
// redo of a video that is not the one shown.
#include "edited_folder.h"
#include "model/change_engine.h"
#include "model/likes.h"
#include "support/test_home.h"

using namespace editedfolder;

class TestSequenceSteps : public QObject {
    Q_OBJECT
private slots:
    void editsThatPlayTheSameBeep();
    void everyRecordedEditEmptiesRedo();
    void editsWaitForAVideoToEdit();
    void undoReachesAVideoNotShown();
    void revertIsOneStep();
};

// Nothing is recorded and the redo stack stays: the same edit, and one whose pieces are all too
// short to play.
void TestSequenceSteps::editsThatPlayTheSameBeep() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.editing().commitEdit(folder.split(), "Split");
    folder.changes().undo();
    const EditState whole = folder.video()->edit();

    folder.editing().commitEdit(whole, "Trim");
    EditState tiny = whole;
    tiny.segments = {Segment{std::nullopt, {0, 0.01}}, Segment{std::nullopt, {1, 1.005}}};
    folder.editing().commitEdit(tiny, "Trim");
    QCOMPARE(folder.beeps.count, 2);
    QCOMPARE(folder.video()->edit(), whole);
    QVERIFY(folder.changes().undoStack().isEmpty());
    QCOMPARE(folder.changes().redoStack().size(), 1);

    // Pieces too short to play are left out of the step, which keeps the rest.
    EditState withTiny = folder.split();
    withTiny.segments.append(Segment{std::nullopt, {1.5, 1.505}});
    folder.editing().commitEdit(withTiny, "Split");
    QCOMPARE(folder.video()->edit().segments.size(), 2);
    const auto& step = std::get<Change::Sequence>(folder.changes().undoStack().last().kind);
    QCOMPARE(step.after, folder.video()->edit());
}

void TestSequenceSteps::everyRecordedEditEmptiesRedo() {
    Folder folder;
    QVERIFY(folder.loaded());
    const Change like{Change::Like{}, folder.dir.path(), folder.c, std::nullopt};
    folder.changes().setRedoStack({like});
    folder.editing().commitEdit(folder.split(), "Split");
    QVERIFY(folder.changes().redoStack().isEmpty());
    QCOMPARE(folder.changes().undoTitle(), QString("Undo Split"));
    QCOMPARE(folder.video()->segments().size(), 2);
    QCOMPARE(folder.beeps.count, 0);
}

// No folder, a scan running, or a video still loading: the edit does nothing and says nothing.
void TestSequenceSteps::editsWaitForAVideoToEdit() {
    Folder folder;
    QVERIFY(folder.loaded());
    const std::optional<QString> opened = folder.model.browsing().folder();
    folder.model.browsing().setFolder(std::nullopt);
    folder.editing().commitEdit(folder.split(), "Split");
    folder.model.browsing().setFolder(opened);
    folder.model.browsing().setScanning(true);
    folder.editing().commitEdit(folder.split(), "Split");
    folder.editing().revertEdits();
    folder.model.browsing().setScanning(false);
    QCOMPARE(folder.video()->segments().size(), 1);

    // The player opens the file on a worker: just made, the video has not loaded.
    folder.model.browsing().show(folder.b);
    folder.editing().commitEdit(EditState::whole(1), "Trim");
    QVERIFY(folder.loaded());
    QCOMPARE(folder.beeps.count, 0);
    QVERIFY(folder.changes().undoStack().isEmpty());
    QCOMPARE(folder.video()->segments().size(), 1);
    QVERIFY(folder.video()->segments().first().source.end > 1);
}

// A step of a video that is not shown moves between the stacks at once, also while a change of
// files waits in the queue; the video shows the restored edit when it is shown again.
void TestSequenceSteps::undoReachesAVideoNotShown() {
    Folder folder;
    QVERIFY(folder.loaded());
    const EditState whole = folder.video()->edit();
    const EditState split = folder.split();
    folder.editing().commitEdit(split, "Split");

    QVERIFY(folder.show(folder.b));
    const EditState other = folder.video()->edit();
    folder.changes().undo();
    QCOMPARE(folder.changes().redoStack().size(), 1);
    QCOMPARE(folder.video()->edit(), other);

    QVERIFY(folder.show(folder.c));
    folder.model.likes().toggleLike();
    QVERIFY(folder.changes().engine().pendingSteps() > 0);
    folder.changes().redo();
    QCOMPARE(folder.changes().undoTitle(), QString("Undo Split"));
    QVERIFY(folder.changes().redoStack().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(folder.changes().undoStack().size(), 2, wait);
    QCOMPARE(folder.changes().undoTitle(), QString("Undo Like"));

    QVERIFY(folder.show(folder.a));
    QCOMPARE(folder.video()->edit(), split);
    // Undoing the like brings its photo back into view; the edit's undo then reaches the clip
    // while no video is open.
    folder.changes().undo();
    QTRY_COMPARE_WITH_TIMEOUT(folder.changes().undoStack().size(), 1, wait);
    QVERIFY(!folder.video());
    folder.changes().undo();
    QVERIFY(folder.show(folder.a));
    QCOMPARE(folder.video()->edit(), whole);
}

// Back to the whole file, its music and sound settings gone, as one step that undo takes back
// whole; on an unedited video it does nothing.
void TestSequenceSteps::revertIsOneStep() {
    Folder folder;
    QVERIFY(folder.loaded());
    folder.editing().revertEdits();
    QVERIFY(folder.changes().undoStack().isEmpty());

    EditState edited = folder.split();
    edited.audio = {AudioClip{fixtures::sharedMedia("song.m4a"), {0, 1}, 0.5}};
    edited.videoSoundOff = true;
    folder.editing().commitEdit(edited, "Add Music");
    folder.editing().selectSegment(edited.segments.first().id);
    folder.editing().revertEdits();
    const EditState reverted = folder.video()->edit();
    QCOMPARE(reverted.segments.size(), 1);
    QCOMPARE(reverted.segments.first().source, (TimeRange{0, folder.video()->sourceDuration()}));
    QVERIFY(reverted.audio.isEmpty() && !reverted.videoSoundOff);
    QVERIFY(!folder.video()->selectedSegment());
    QCOMPARE(folder.changes().undoTitle(), QString("Undo Revert to Original"));

    folder.changes().undo();
    QCOMPARE(folder.video()->edit(), edited);
    QCOMPARE(folder.changes().undoTitle(), QString("Undo Add Music"));
    QCOMPARE(folder.beeps.count, 0);
}

MORVANE_TEST_MAIN(TestSequenceSteps)
#include "test_sequence_steps.moc"
