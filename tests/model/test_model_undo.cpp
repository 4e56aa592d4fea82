// Undo and redo through the change queue, the immediate video edits, and the history titles.
#include "change_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>
#include <QThread>

#include <atomic>

// Lets a Change be stored in a QVariant, which the "entry" column of historyNames_data() and its
// QFETCH need.
Q_DECLARE_METATYPE(Change)

using namespace changefixtures;
using fixtures::listNames;
using fixtures::writeFile;

namespace {

// Makes a video edit that goes from a default state to one with two segments. The two states
// differ, so a test can tell from the video's sequence whether the edit was undone or redone.
Change sequence(const QString& video, const QString& name) {
    EditState after;
    after.segments = {Segment{}, Segment{}};
    return change(Change::Sequence{EditState{}, after, name}, paths::parent(video), video);
}

// Two files renamed one after the other through the queue: a.jpg to b.jpg, c.jpg to d.jpg.
struct TwoRenames {
    // The order of these members matters: both renames build their paths from root in their
    // initialisers, so root must be constructed first.
    QTemporaryDir root;
    Change first = rename(root.filePath("a.jpg"), root.filePath("b.jpg"));
    Change second = rename(root.filePath("c.jpg"), root.filePath("d.jpg"));

    // Only queues the renames. A test that looks at the files, or counts on the renames having
    // run, must wait for drained() after building this.
    explicit TwoRenames(GalleryModel& model) {
        writeFile(root.filePath("a.jpg"));
        writeFile(root.filePath("c.jpg"));
        model.changes().perform(first);
        model.changes().perform(second);
    }
    QString path(const QString& name) const { return root.filePath(name); }
};

// Holds the model's file queue until released, so a queued run can be caught halfway.
class FileQueueGate {
public:
    // Building the gate already puts the blocking job on the file queue, so file work queued after
    // it waits behind it.
    explicit FileQueueGate(GalleryModel& model) : m_held(hold(model, m_open)) {}
    // Also covers a test that returns early on a failed check: the job would otherwise keep
    // looping, and it reads m_open, which must outlive it. A second release after an explicit one
    // finds the task finished and returns at once.
    ~FileQueueGate() { release(); }
    // Opening the flag is not enough. The event loop has to run until the coroutine has resumed
    // and finished, and qWaitFor does that while it waits.
    void release() {
        m_open = true;
        QVERIFY(QTest::qWaitFor([this] { return m_held.isReady(); }));
    }

private:
    // The job runs on the queue's own thread and checks the flag every 2 ms, while the test's
    // thread sets it, hence the atomic. The flag comes in by reference so that the job sees the
    // change.
    static QCoro::Task<> hold(GalleryModel& model, std::atomic<bool>& open) {
        auto work = model.changes().fileQueue().run([&open]() -> Status {
            while (!open)
                QThread::msleep(2);
            return success();
        });
        (void)co_await work;
    }

    // Must stay declared before m_held: members are initialised in this order, and starting the
    // hold already hands out a reference to this flag.
    std::atomic<bool> m_open{false};
    QCoro::Task<> m_held;
};

} // namespace

class TestModelUndo : public QObject {
    Q_OBJECT
private slots:
    void undoPressedBeforeTheChangeRanUndoesIt();
    void undoAndRedoMoveEntriesBetweenTheStacks();
    void entriesPushedDuringARunStay();
    void aFailedUndoDropsOnlyItsEntry();
    void videoEditsUndoAtOnce();
    void aQueuedStepReachingAVideoEditAppliesItInPlace_data();
    void aQueuedStepReachingAVideoEditAppliesItInPlace();
    void nothingToUndoOrRedo();
    void historyNames_data();
    void historyNames();
    void menuTitles();
};

// The entry can be undone as soon as perform() returns, before the file is touched. The two steps
// then run in the order pressed, a.jpg to b.jpg and back, so the folder ends as it began and the
// entry is ready to be redone.
void TestModelUndo::undoPressedBeforeTheChangeRanUndoesIt() {
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"));
    const Change renamed = rename(root.filePath("a.jpg"), root.filePath("b.jpg"));

    model.changes().perform(renamed);
    QVERIFY(model.changes().canUndo());
    model.changes().undo();
    QVERIFY(drained(model));

    QCOMPARE(listNames(root.path()), QStringList({"a.jpg"}));
    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({renamed.id}));
}

void TestModelUndo::undoAndRedoMoveEntriesBetweenTheStacks() {
    GalleryModel model;
    TwoRenames renames(model);
    QVERIFY(drained(model));

    // Two presses without waiting in between: each must take its own entry, the newest first, so
    // d.jpg goes back to c.jpg and then b.jpg to a.jpg.
    model.changes().undo();
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(listNames(renames.root.path()), QStringList({"a.jpg", "c.jpg"}));
    // The end of each list is its top. The first rename was undone last, so it is last here and is
    // the one the next redo takes.
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({renames.second.id, renames.first.id}));

    model.changes().redo();
    QVERIFY(drained(model));
    QCOMPARE(listNames(renames.root.path()), QStringList({"b.jpg", "c.jpg"}));
    QCOMPARE(ids(model.changes().undoStack()), QList<QUuid>({renames.first.id}));
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({renames.second.id}));
}

void TestModelUndo::entriesPushedDuringARunStay() {
    GalleryModel model;
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"));
    const Change renamed = rename(root.filePath("a.jpg"), root.filePath("b.jpg"));
    model.changes().perform(renamed);
    QVERIFY(drained(model));

    // The gate has to be in place before the undo, so that the undo's file work lines up behind
    // it.
    FileQueueGate gate(model);
    model.changes().undo();
    // The undo's step starts from the event loop, takes its entry and waits for the file queue;
    // meanwhile an edit is recorded.
    QCoreApplication::processEvents();
    const Change edit = sequence(root.filePath("clip.mp4"), "Split");
    // The undo has already taken its entry off, so the stack set here holds the edit alone. When
    // the undo finishes it must keep that edit rather than restore the stack it started with.
    model.changes().setUndoStack(model.changes().undoStack() + QList<Change>{edit});
    gate.release();
    QVERIFY(drained(model));

    QCOMPARE(listNames(root.path()), QStringList({"a.jpg"}));
    // The rename made its video edits anew, under new ids.
    QCOMPARE(model.changes().undoStack().size(), 1);
    // The entry is recognised by its title and its video, since its id is no longer that of the
    // edit pushed above.
    QCOMPARE(Changes::name(model.changes().undoStack().first().kind), QString("Split"));
    QCOMPARE(model.changes().undoStack().first().source, edit.source);
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({renamed.id}));
}

// Three renames run: a to b, c to d, then b to e. Undoing the third leaves b.jpg and d.jpg, and
// the undo of the second then needs the name c.jpg.
void TestModelUndo::aFailedUndoDropsOnlyItsEntry() {
    GalleryModel model;
    TwoRenames renames(model);
    const Change third = rename(renames.path("b.jpg"), renames.path("e.jpg"));
    model.changes().perform(third);
    QVERIFY(drained(model));
    model.changes().undo();
    QVERIFY(drained(model));
    // The name the second undo needs is taken by another file now.
    writeFile(renames.path("c.jpg"), "someone else's");

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(model.view().errorMessage());
    QCOMPARE(*model.view().errorMessage(), Error::fileExists(renames.path("c.jpg")).message());
    // The second rename is now in neither stack. The entry below it can still be undone, and the
    // third, undone earlier, can still be redone.
    QCOMPARE(ids(model.changes().undoStack()), QList<QUuid>({renames.first.id}));
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({third.id}));
    QCOMPARE(fixtures::readFile(renames.path("c.jpg")), QByteArray("someone else's"));

    // Cleared so that the check after the next undo can only see an error from that undo.
    model.view().setErrorMessage(std::nullopt);
    model.changes().undo();
    QVERIFY(drained(model));
    QVERIFY(!model.view().errorMessage());
    // b.jpg went back to a.jpg. c.jpg is the other file, and d.jpg stays because its undo failed.
    QCOMPARE(listNames(renames.root.path()), QStringList({"a.jpg", "c.jpg", "d.jpg"}));
}

// Video edits move between the stacks inside the call itself, so the checks follow each press
// directly, with no wait for the queue.
void TestModelUndo::videoEditsUndoAtOnce() {
    GalleryModel model;
    QTemporaryDir root;
    const Change edit = sequence(root.filePath("clip.mp4"), "Split");
    model.changes().setUndoStack({edit});
    // Posted as persistent, so it does not time out during the test. Undo and redo of a video edit
    // must leave it on screen.
    model.view().notify("A like", "heart.fill", true, std::nullopt);
    // A change waiting in the queue does not hold the edit back.
    model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });

    model.changes().undo();
    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(ids(model.changes().redoStack()), QList<QUuid>({edit.id}));
    model.changes().redo();
    QCOMPARE(ids(model.changes().undoStack()), QList<QUuid>({edit.id}));
    QVERIFY(model.changes().redoStack().isEmpty());
    // Still only the step queued above: neither the undo nor the redo of the edit added one.
    QCOMPARE(model.changes().engine().pendingSteps(), 1);
    QCOMPARE(model.view().toast()->message, QString("A like"));
    QVERIFY(drained(model));
}

void TestModelUndo::aQueuedStepReachingAVideoEditAppliesItInPlace_data() {
    QTest::addColumn<bool>("forward");
    QTest::newRow("undo") << false;
    QTest::newRow("redo") << true;
}

// A second press while a rename's run is still on the file queue is queued too; when its turn
// comes the history's top is a video edit, which it applies as a press would have: the photo on
// screen stays, the video is not shown.
void TestModelUndo::aQueuedStepReachingAVideoEditAppliesItInPlace() {
    QFETCH(bool, forward);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "clip.mp4"});
    const Change edit = sequence(opened.item("clip.mp4"), "Split");
    // The rename happens outside the opened folder, so the listing checked at the end holds just
    // its one file and the opened folder's items stay as they are.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("x.jpg"));
    // The edit goes in first and the rename lands on top of it, so the first undo takes the rename
    // and the second reaches the edit.
    model.changes().setUndoStack({edit});
    model.changes().perform(rename(elsewhere.filePath("x.jpg"), elsewhere.filePath("y.jpg")));
    QVERIFY(drained(model));
    // Builds the same situation for redo. After the rename is undone, the redo stack holds it
    // alone; putting the edit below it makes the first redo take the rename and the second the
    // edit.
    if (forward) {
        model.changes().undo();
        QVERIFY(drained(model));
        model.changes().setUndoStack({});
        model.changes().setRedoStack(QList<Change>{edit} + model.changes().redoStack());
    }
    const auto press = [&] { forward ? model.changes().redo() : model.changes().undo(); };

    FileQueueGate gate(model);
    press();
    // Lets the first press start and wait at the gate, so that the second press really comes
    // during a run.
    QCoreApplication::processEvents();
    press();
    // The first press is still unfinished and the second waits behind it. Had the edit been
    // applied at once, this would be 1.
    QCOMPARE(model.changes().engine().pendingSteps(), 2);
    gate.release();
    QVERIFY(drained(model));

    QCOMPARE(listNames(elsewhere.path()), QStringList({forward ? "y.jpg" : "x.jpg"}));
    // The stack the entries moved to: the undo stack after redo, the redo stack after undo. The
    // rename was handled first, so the edit is last.
    const QList<Change>& done = forward ? model.changes().undoStack() : model.changes().redoStack();
    QCOMPARE(done.size(), 2);
    // The rename made the edit's entry anew, under a new id.
    QCOMPARE(Changes::name(done.last().kind), QString("Split"));
    QVERIFY((forward ? model.changes().redoStack() : model.changes().undoStack()).isEmpty());
    const Change::Sequence& states = std::get<Change::Sequence>(edit.kind);
    // Redo must leave the two segments of the state after the edit, undo the default state before
    // it.
    QVERIFY(model.editing().sequence(edit.source) == (forward ? states.after : states.before));
    QCOMPARE(model.browsing().currentURL(), std::optional<QString>(opened.item("a.jpg")));
}

void TestModelUndo::nothingToUndoOrRedo() {
    GalleryModel model;
    QVERIFY(!model.changes().canUndo());
    QVERIFY(!model.changes().canRedo());
    model.changes().undo();
    model.changes().redo();
    QCOMPARE(model.changes().engine().pendingSteps(), 0);

    QTemporaryDir root;
    // The files of this rename do not exist, which does no harm, because the undo must be refused
    // before it touches the disk.
    model.changes().setUndoStack({rename(root.filePath("a.jpg"), root.filePath("b.jpg"))});
    model.browsing().setScanning(true);
    QVERIFY(!model.changes().canUndo());
    // The refusal while scanning lies in undo() as well as in canUndo(): calling it anyway must
    // queue nothing.
    model.changes().undo();
    QCOMPARE(model.changes().engine().pendingSteps(), 0);
}

// Titles come from the kind of change alone. Some kinds have a fixed title, groups count their
// items, and batches, clips, renders and sequences bring their own text.
void TestModelUndo::historyNames_data() {
    QTest::addColumn<Change>("entry");
    QTest::addColumn<QString>("name");
    const QString folder = "/photos";
    const QString item = "/photos/a.jpg";
    const QStringList four{item, item, item, item};
    QTest::newRow("like") << change(Change::Like{}, folder, item) << "Like";
    QTest::newRow("unlike") << change(Change::Unlike{}, folder, item) << "Unlike";
    QTest::newRow("trash") << change(Change::Trash{}, folder, item) << "Move to Trash";
    QTest::newRow("rename") << change(Change::Rename{"/photos/b.jpg"}, folder, item) << "Rename";
    QTest::newRow("cut start") << change(Change::CutStart{12.5}, folder, item) << "Cut Start";
    QTest::newRow("move into a folder")
        << change(Change::Group{"/photos/Best", four, false, {}}, folder, item) << "Move 4 Items";
    // Differs from the row before only in the flag that the folder was made by the move: false
    // gives "Move 4 Items", true gives "New Folder with 4 Items".
    QTest::newRow("move into a folder it made")
        << change(Change::Group{"/photos/Best", four, true, {}}, folder, item)
        << "New Folder with 4 Items";
    QTest::newRow("copy into a new folder")
        << change(Change::CopyGroup{"/photos/Best", {item, item}, std::nullopt}, folder, item)
        << "New Folder with 2 Items";
    // The batch has no parts, yet its title says 3: the text is used as given and not worked out
    // from the parts.
    QTest::newRow("batch") << batch({}, "Move 3 Items to Trash", folder) << "Move 3 Items to Trash";
    QTest::newRow("clips") << change(Change::Clips{ClipEdit{{}, {}, {}, "Cut"}}, folder, item)
                           << "Cut";
    QTest::newRow("render") << change(Change::Render{EditState{}, "Export Video", {}, {}}, folder,
                                      item)
                            << "Export Video";
    QTest::newRow("sequence") << sequence(item, "Duplicate") << "Duplicate";
}

void TestModelUndo::historyNames() {
    QFETCH(Change, entry);
    QFETCH(QString, name);
    QCOMPARE(Changes::name(entry.kind), name);
}

// With empty stacks the titles are the bare words. Otherwise the last entry of the stack names the
// action, here Like and not the Trash below it.
void TestModelUndo::menuTitles() {
    GalleryModel model;
    QCOMPARE(model.changes().undoTitle(), QString("Undo"));
    QCOMPARE(model.changes().redoTitle(), QString("Redo"));
    model.changes().setUndoStack({change(Change::Trash{}, "/photos", "/photos/a.jpg"),
                                  change(Change::Like{}, "/photos", "/photos/a.jpg")});
    model.changes().setRedoStack({batch({}, "Unlike 2 Items", "/photos")});
    QCOMPARE(model.changes().undoTitle(), QString("Undo Like"));
    QCOMPARE(model.changes().redoTitle(), QString("Redo Unlike 2 Items"));
}

MORVANE_TEST_MAIN(TestModelUndo)
#include "test_model_undo.moc"
