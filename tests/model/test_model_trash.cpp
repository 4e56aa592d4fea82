// Move to Trash and put back through the model's command, with a real Trash under the test's
// home, and Show Trash through a recording opener.
#include "browse_fixtures.h"
#include "like_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/video_editing.h"
#include "model/view_state.h"
#include "platform/coalescer.h"
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonObject>

using namespace changefixtures;
using namespace likefixtures;
using fixtures::listNames;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

// Files in the Trash are expected here under their own names, so a.jpg in the folder becomes
// files/a.jpg.
QString trashFiles() {
    return Trash::homeTrash() + "/files";
}

// Each trashed file has a record here named after it, such as a.jpg.trashinfo. A file that is put
// back must take its record with it, so tests look at both folders.
QString trashInfo() {
    return Trash::homeTrash() + "/info";
}

// Cuts the folder's path and the slash after it from each item. With the folder "/p" (2
// characters), "/p/a.jpg" is cut at 3 and leaves "a.jpg". The items must lie directly in the
// opened folder for the result to be bare names.
QStringList names(const LikedFolder& opened, const QStringList& items) {
    QStringList found;
    for (const QString& item : items)
        found.append(item.mid(opened.folder.size() + 1));
    return found;
}

} // namespace

class TestModelTrash : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The Trash is on disk and
    // outlives a model, and the tests compare its whole listing, so leftovers from an earlier row
    // would fail them.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void trashAndPutBackRoundTrip_data();
    void trashAndPutBackRoundTrip();
    void trashIsRefused_data();
    void trashIsRefused();
    void putBackOntoAnOccupiedPlaceFails();
    void itemsBackInTheEmptiedFolderBringItsRecords_data();
    void itemsBackInTheEmptiedFolderBringItsRecords();
};

// An empty "given" stands for calling the command without an item. The rows fix which files go: a
// given item takes the whole selection along only when it is part of it, otherwise it goes alone.
void TestModelTrash::trashAndPutBackRoundTrip_data() {
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("trashed");
    QTest::addColumn<QString>("message");
    QTest::newRow("the current item")
        << QStringList() << "" << QStringList({"a.jpg"}) << "Moved a.jpg to the Trash";
    QTest::newRow("one selected, another given")
        << QStringList({"a.jpg"}) << "c.jpg" << QStringList({"c.jpg"})
        << "Moved c.jpg to the Trash";
    QTest::newRow("three selected, one outside given")
        << QStringList({"a.jpg", "b.jpg", "d.jpg"}) << "c.jpg" << QStringList({"c.jpg"})
        << "Moved c.jpg to the Trash";
    // b.jpg is one of the three selected, so all three go and the message is the title of the
    // batch, not the name of a single file.
    QTest::newRow("three selected, one of them given")
        << QStringList({"a.jpg", "b.jpg", "d.jpg"}) << "b.jpg"
        << QStringList({"a.jpg", "b.jpg", "d.jpg"}) << "Move 3 Items to Trash";
    // The selection is written out of order on purpose: the result is compared with a listing of
    // the Trash, which is expected as a, b, d whatever the order of selecting.
    QTest::newRow("three selected, none given")
        << QStringList({"d.jpg", "a.jpg", "b.jpg"}) << ""
        << QStringList({"a.jpg", "b.jpg", "d.jpg"}) << "Move 3 Items to Trash";
}

void TestModelTrash::trashAndPutBackRoundTrip() {
    QFETCH(QStringList, selected);
    QFETCH(QString, given);
    QFETCH(QStringList, trashed);
    QFETCH(QString, message);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    const QStringList all = model.browsing().images();
    const QSet<QString> selection = opened.items(selected);
    if (!selection.isEmpty())
        model.browsing().setSelection(selection);

    // Passing nullopt and passing an item are different cases of the command, so the empty string
    // from the data row must not reach it as a path.
    model.trash(given.isEmpty() ? std::nullopt : std::optional<QString>(opened.item(given)));
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(listNames(trashFiles()), trashed);
    // One record for each trashed file: three files in files must have three records in info.
    QCOMPARE(listNames(trashInfo()).size(), trashed.size());
    for (const QString& name : trashed)
        QVERIFY(!fileops::occupied(opened.item(name)));
    QCOMPARE(model.changes().trashedCount(), trashed.size());
    // Three files trashed together still make one history entry, which is why the single undo
    // below brings all of them back.
    QCOMPARE(model.changes().undoStack().size(), 1);
    QCOMPARE(model.view().toast()->message, message);
    // What is still listed plus what was trashed must be the full folder. Both sides are sorted
    // because the trashed names are appended at the end: with b.jpg gone, the right side starts as
    // a, c, d, b.
    QCOMPARE(sorted(names(opened, all)),
             sorted(names(opened, model.browsing().images()) + trashed));

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    // Compared without sorting this time: the items must return to their old positions in the
    // list, not just be present.
    QCOMPARE(model.browsing().images(), all);
    QCOMPARE(listNames(trashFiles()), QStringList());
    QCOMPARE(listNames(trashInfo()), QStringList());
    // Each fixture file holds its own name as its content, so this also shows that no two files
    // were swapped on the way back.
    for (const QString& name : trashed)
        QCOMPARE(readFile(opened.item(name)), name.toUtf8());
    QCOMPARE(model.changes().trashedCount(), 0);

    // Redo trashes again and keeps the new places, so a second undo still finds them.
    model.changes().redo();
    QVERIFY(drained(model));
    QCOMPARE(model.changes().trashedCount(), trashed.size());
    model.changes().undo();
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(), all);
    QCOMPARE(listNames(trashInfo()), QStringList());
}

// "enabled" is what canTrash() must report, not whether anything is trashed. Nothing may be
// trashed in any of these rows, even where it is true.
void TestModelTrash::trashIsRefused_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("a change queued") << "queued" << true;
    QTest::newRow("saving") << "saving" << false;
    QTest::newRow("scanning") << "scanning" << false;
    QTest::newRow("no folder open") << "no folder" << true;
    QTest::newRow("an item the folder does not list") << "unlisted" << true;
}

void TestModelTrash::trashIsRefused() {
    QFETCH(QString, state);
    QFETCH(bool, enabled);
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    // An empty step is enough: it stays pending until the event loop runs, so trash() is called
    // while the queue is not empty.
    if (state == "queued")
        model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });
    model.changes().setSaving(state == "saving");
    model.browsing().setScanning(state == "scanning");
    if (state == "no folder")
        model.browsing().setFolder(std::nullopt);
    // a.jpg stays on disk but is no longer in the list, so the command must not act on it.
    if (state == "unlisted")
        model.browsing().setImages({opened.item("b.jpg")});

    QCOMPARE(model.canTrash(), enabled);
    // Called even where canTrash() is true, because trash() has to check the remaining conditions
    // for itself.
    model.trash();
    QVERIFY(drained(model));

    QVERIFY(fileops::occupied(opened.item("a.jpg")));
    QVERIFY(model.changes().undoStack().isEmpty());
    QCOMPARE(model.changes().trashedCount(), 0);
}

// An undo that finds the old place taken must lose neither file: the newcomer keeps the place, and
// the trashed file stays in the Trash with its record.
void TestModelTrash::putBackOntoAnOccupiedPlaceFails() {
    GalleryModel model;
    LikedFolder opened(model, {"a.jpg", "b.jpg"});
    model.trash();
    QVERIFY(drained(model));
    writeFile(opened.item("a.jpg"), "newcomer");

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(model.view().errorMessage());
    QCOMPARE(readFile(opened.item("a.jpg")), QByteArray("newcomer"));
    QCOMPARE(listNames(trashFiles()), QStringList({"a.jpg"}));
    QCOMPARE(readFile(trashFiles() + "/a.jpg"), QByteArray("a.jpg"));
    QCOMPARE(listNames(trashInfo()), QStringList({"a.jpg.trashinfo"}));
    // The file still counts as trashed, but its entry has left the undo stack, so pressing undo
    // again does not repeat the failing step.
    QCOMPARE(model.changes().trashedCount(), 1);
    QVERIFY(model.changes().undoStack().isEmpty());
}

// "saved" puts the liked files in a chosen folder instead of the Liked folder inside the opened
// one, and "left" is how many items stay behind. With 1 left the folder is never emptied.
void TestModelTrash::itemsBackInTheEmptiedFolderBringItsRecords_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("left");
    QTest::newRow("all put back") << "trash" << false << 0;
    QTest::newRow("all put back, a chosen destination") << "trash" << true << 0;
    QTest::newRow("all but one put back") << "trash" << false << 1;
    QTest::newRow("a move of all undone") << "move" << false << 0;
}

// The folder's empty state holds none of its likes and clips. Items that come back into it bring
// them as its records say, in the same refresh as the items: no view ever sees the items without
// their likes.
void TestModelTrash::itemsBackInTheEmptiedFolderBringItsRecords() {
    QFETCH(QString, how);
    QFETCH(bool, saved);
    QFETCH(int, left);
    browse::clearSettings();
    QTemporaryDir root;
    const QString folder = root.filePath("shoot");
    const QStringList names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
    const QStringList items = browse::makeItems(folder, names);
    const QString destination = saved ? root.filePath("Picks") : folder + "/Liked";
    fixtures::makeFolder(destination);
    // The setting must be in place before the model opens the folder, since the test expects the
    // model to have this destination as soon as it is open.
    if (saved)
        Settings::current().setJson("destinations", QJsonObject{{folder, destination}});
    // The likes and the clip are recorded through a separate store before the model exists, so the
    // model can only know them by reading the records on disk. items[1] and items[3] are b.jpg and
    // d.jpg.
    SelectionStore store(folder, destination);
    QVERIFY(store.select(items[1]).ok());
    QVERIFY(store.select(items[3]).ok());
    // The clip file has to be written before it is recorded, because the record includes a digest
    // of its content.
    const QString clip = destination + "/a (0-1).mp4";
    writeFile(clip, "clip");
    QVERIFY(
        store
            .recordClip({"a.jpg", 0, 1, "a (0-1).mp4", *SelectionStore::digest(clip), std::nullopt})
            .ok());
    const QSet<QString> liked = {"b.jpg", "d.jpg"};

    GalleryModel model;
    QVERIFY(browse::openAndWait(model, folder));
    QCOMPARE(model.likes().selectedNames(), liked);
    QCOMPARE(model.likes().destination(), std::optional(destination));
    // What a view shows once a burst of changes has settled.
    int withoutLikes = 0;
    // Counts settled states that list items but not exactly the two likes. An empty list is left
    // out, since having no likes is right there. With one item left, the likes must stay b.jpg and
    // d.jpg even while those files are away.
    Coalescer view([&] {
        if (!model.browsing().images().isEmpty() && model.likes().selectedNames() != liked)
            ++withoutLikes;
    });
    connect(&model, &GalleryModel::willChange, &view, &Coalescer::trigger);

    // mid(left) skips the items that stay: 0 takes all four, 1 leaves a.jpg and takes b, c and d.
    const QStringList going = items.mid(left);
    if (how == "move") {
        QVERIFY(model.files().moveFiles(going, root.filePath("elsewhere")));
    } else {
        model.browsing().setSelection(QSet<QString>(going.cbegin(), going.cend()), going.first());
        model.trash();
    }
    QVERIFY(drained(model));
    QCOMPARE(model.browsing().images(), items.mid(0, left));
    if (left == 0) {
        QVERIFY(model.likes().selectedNames().isEmpty());
        QVERIFY(model.editing().clipRecords().isEmpty());
    }

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.browsing().images(), items);
    QCOMPARE(model.likes().selectedNames(), liked);
    // The expected 2 matches the two likes, not the three or four items that came back.
    QCOMPARE(model.browsing().selectedCount(), 2);
    QCOMPARE(model.editing().clipRecords().size(), 1);
    QCOMPARE(model.editing().clipRecords().first().fileName, QString("a (0-1).mp4"));
    QCOMPARE(model.likes().destination(), std::optional(destination));
    QCOMPARE(model.browsing().currentURL(), std::optional(going.first()));
    // The view's callback runs some time after the last change, so the count is read only once
    // nothing is pending. Otherwise the final state might not have been looked at.
    QTRY_VERIFY(!view.isPending());
    QCOMPARE(withoutLikes, 0);
    QCOMPARE(likedOnDisk(folder, destination), QStringList({"b.jpg", "d.jpg"}));
}

MORVANE_TEST_MAIN(TestModelTrash)
#include "test_model_trash.moc"
