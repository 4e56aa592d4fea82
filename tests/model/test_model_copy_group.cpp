// Copying items into a new folder through the model on temporary folders: the name prompt and its
// checks, the copies with their likes, clips and remembered destination, and undo removing only
// what is still as it was made.
#include "change_fixtures.h"
#include "model/browsing.h"
#include "model/change_engine.h"
#include "model/changes.h"
#include "model/files.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/file_ops.h"
#include "platform/settings.h"
#include "platform/trash.h"
#include "support/test_home.h"

#include <QDir>
#include <QJsonObject>

using namespace changefixtures;
using fixtures::listNames;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

// The "destinations" setting is a JSON object keyed by folder path. Asking only whether the key is
// there tells a forgotten folder from one that still has any destination stored.
bool remembersDestinationOf(const QString& folder) {
    return Settings::current().json("destinations").toObject().contains(folder);
}

QStringList trashed() {
    return listNames(Trash::homeTrash() + "/files");
}

} // namespace

class TestModelCopyGroup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so trashed() counts only
    // what the current row threw away.
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    void commandsThatCopyNothing_data();
    void commandsThatCopyNothing();
    void copiesCarryTheirRecordsAndUndoKeepsOnlyChangedOnes_data();
    void copiesCarryTheirRecordsAndUndoKeepsOnlyChangedOnes();
    void theItemsAMenuActsOn();
};

// Every row must leave the folder and the undo stack as they were. An empty alert means the
// command is refused without a message.
void TestModelCopyGroup::commandsThatCopyNothing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("alert");
    const QStringList photos{"a.jpg", "b.jpg"};
    const QString unusable = "Folder names can\u2019t be empty or contain \u201c/\u201d.";
    QTest::newRow("slash") << "a/b" << photos << false << unusable;
    QTest::newRow("colon") << "a:b" << photos << false << unusable;
    QTest::newRow("dot dot") << ".." << photos << false << unusable;
    // Each x takes one byte, so this name is one byte over the 255 that common Linux file systems
    // allow for a single name.
    QTest::newRow("256 bytes") << QString(256, 'x') << photos << false << unusable;
    QTest::newRow("only blanks") << " \n" << photos << false << unusable;
    // The blanks and the line break go before the name is checked, so "  Liked\n" collides with
    // the Liked folder already here, and the alert quotes the trimmed form.
    QTest::newRow("name taken, once trimmed")
        << "  Liked\n"
        << photos << false
        << "There\u2019s already an item named \u201cLiked\u201d here. Choose another name.";
    // Undo could not tell an edit inside a copied folder; folders are not copied at all.
    QTest::newRow("a folder among the items") << "Best" << QStringList{"a.jpg", "Liked"} << false
                                              << "Only files can be copied into a new folder.";
    // Name and items are both usable here, so the waiting step alone is what stops the command.
    QTest::newRow("a change still queued") << "Best" << photos << true << "";
    QTest::newRow("no items") << "Best" << QStringList() << false << "";
}

void TestModelCopyGroup::commandsThatCopyNothing() {
    QFETCH(QString, typed);
    QFETCH(QStringList, items);
    QFETCH(bool, busy);
    QFETCH(QString, alert);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg"});
    // A step that does nothing is enough to keep the engine occupied. It has to be enqueued before
    // the command, which looks at the queue when it is called.
    if (busy)
        model.changes().engine().enqueue([]() -> QCoro::Task<> { co_return; });
    // Taken once the setup is done, so that a folder made and left behind by a refused command
    // would show up as an extra name.
    const QStringList before = listNames(opened.folder);

    model.files().groupIntoNewFolder(typed, opened.items(items));
    QVERIFY(drained(model));

    // With no alert value_or gives an empty string, which is what the silent rows expect.
    QCOMPARE(model.view().errorMessage().value_or(QString()), alert);
    QCOMPARE(listNames(opened.folder), before);
    QVERIFY(model.changes().undoStack().isEmpty());
}

// left holds the names still in Best after undo, and toTrash the number of files undo threw away.
// Of three copies an edited one stays, which leaves 2 for the trash; a deleted one is gone
// already, which also leaves 2, but then the folder can go too.
void TestModelCopyGroup::copiesCarryTheirRecordsAndUndoKeepsOnlyChangedOnes_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("toTrash");
    QTest::newRow("nothing") << ""
                             << "Removed Best" << QStringList() << 3;
    QTest::newRow("a copy edited") << "edit"
                                   << "Kept 1 changed items in Best" << QStringList{"b.jpg"} << 2;
    QTest::newRow("a copy deleted") << "delete"
                                    << "Removed Best" << QStringList() << 2;
    QTest::newRow("another destination chosen") << "choose"
                                                << "Removed Best" << QStringList() << 3;
    QTest::newRow("the new folder opened") << "open"
                                           << "Removed Best" << QStringList() << 3;
}

// Three liked photos, one with a clip, copied into "Best"; something may happen before undo.
void TestModelCopyGroup::copiesCarryTheirRecordsAndUndoKeepsOnlyChangedOnes() {
    QFETCH(QString, meanwhile);
    QFETCH(QString, said);
    QFETCH(QStringList, left);
    QFETCH(int, toTrash);
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    const QStringList names{"a.jpg", "b.jpg", "c.jpg"};
    SelectionStore store(opened.folder, opened.liked);
    // The likes have to be on disk before the copy, which is expected to give the new folder the
    // same three.
    for (const QString& name : names)
        QVERIFY(store.select(opened.item(name)).ok());
    // The clip has a file in the liked folder as well as a record in the store, and the record
    // belongs to a.jpg, one of the items copied.
    writeFile(opened.liked + "/a (0-1).mp4");
    QVERIFY(store.recordClip({"a.jpg", 0, 1, "a (0-1).mp4", QString(64, 'a'), std::nullopt}).ok());
    const QString best = opened.item("Best");
    // Watching starts after the setup, so only signals of the copy and of what follows are caught.
    QSignalSpy refreshed(&model, &GalleryModel::folderContentsChanged);

    model.files().groupIntoNewFolder(" Best\n", opened.items(names));
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    // An exact match also shows that no Liked folder was made inside Best: the copies' likes use
    // the liked folder of the original.
    QCOMPARE(listNames(best), names);
    QCOMPARE(readFile(best + "/b.jpg"), QByteArray("b.jpg"));
    QCOMPARE(model.view().toast()->message, QString("Copied 3 items to Best"));
    QCOMPARE(model.changes().undoTitle(), QString("Undo New Folder with 3 Items"));
    QCOMPARE(likedOnDisk(best, opened.liked), names);
    // A second store over the new folder and the old liked folder reads what was written for the
    // copies, apart from anything the model holds in memory.
    SelectionStore carried(best, opened.liked);
    QCOMPARE(carried.clips()->size(), 1);
    QCOMPARE(Likes::savedDestination(best), std::optional<QString>(opened.liked));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), names);
    // The open folder is announced twice and the new one once. Both sides are sorted because the
    // order of the signals does not matter here.
    QCOMPARE(sorted(spied(refreshed)), sorted({opened.folder, opened.folder, best}));
    QCOMPARE(model.files().treeChanges(), 1);

    const QString elsewhere = opened.root.filePath("Elsewhere");
    // The new text differs from the copy's first content, "b.jpg", so undo can see that the file
    // is no longer as it was made.
    if (meanwhile == "edit")
        writeFile(best + "/b.jpg", "edited");
    if (meanwhile == "delete")
        QVERIFY(QFile::remove(best + "/b.jpg"));
    // This replaces the destination the copy stored for Best. Undo may take back only its own
    // entry, so this one has to outlive the folder.
    if (meanwhile == "choose") {
        fixtures::makeFolder(elsewhere);
        model.likes().rememberDestination(elsewhere, best);
    }
    // With Best itself being browsed, undo removes the open folder, and the model has to end up in
    // the former one.
    if (meanwhile == "open") {
        model.browsing().setFolder(best);
        model.browsing().setImages({best + "/a.jpg", best + "/b.jpg", best + "/c.jpg"});
    }

    model.changes().undo();
    QVERIFY(drained(model));

    QVERIFY(!model.view().errorMessage());
    QCOMPARE(model.view().toast()->message, said);
    // The folder survives exactly when something is left in it.
    QCOMPARE(fileops::occupied(best), !left.isEmpty());
    if (!left.isEmpty())
        QCOMPARE(listNames(best), left);
    QCOMPARE(trashed().size(), toTrash);
    // The copies' likes go in every row, even for the edited b.jpg that stays on disk.
    QCOMPARE(likedOnDisk(best, opened.liked), QStringList());
    QCOMPARE(remembersDestinationOf(best), meanwhile == "choose");
    // Opening a folder can finish after the change queue has run dry, so this polls instead of
    // comparing once.
    QTRY_COMPARE(model.browsing().folder(), std::optional<QString>(opened.folder));
    QCOMPARE(likedOnDisk(opened.folder, opened.liked), names);
    // Each original holds its own name as content, so this shows that neither the copy nor the
    // undo touched the sources.
    for (const QString& name : names)
        QCOMPARE(readFile(opened.item(name)), name.toUtf8());
}

void TestModelCopyGroup::theItemsAMenuActsOn() {
    GalleryModel model;
    OpenedFolder opened(model, {"a.jpg", "b.jpg", "c.jpg"});
    // The selection is given as c, a, but the menu answers a, c: the items come in the order the
    // folder lists them.
    model.browsing().setSelection({opened.item("c.jpg"), opened.item("a.jpg")});

    QCOMPARE(model.files().menuItems(opened.item("c.jpg")), opened.items({"a.jpg", "c.jpg"}));
    // An item outside the selection is acted on alone, and the selected ones are left out.
    QCOMPARE(model.files().menuItems(opened.item("b.jpg")), opened.items({"b.jpg"}));
    // This only raises the prompt with the items it is about. Copying starts with
    // groupIntoNewFolder, once a name has been typed.
    model.files().groupSelection();
    QCOMPARE(model.files().groupPrompt(),
             std::optional<QStringList>(opened.items({"a.jpg", "c.jpg"})));

    // Cleared so that the last check can tell a prompt that was not raised from one left over.
    model.files().setGroupPrompt(std::nullopt);
    model.browsing().setSelection({opened.item("a.jpg")});
    QCOMPARE(model.files().menuItems(opened.item("a.jpg")), opened.items({"a.jpg"}));
    model.browsing().setCurrentURL(std::nullopt);
    model.files().groupSelection();
    QVERIFY(!model.files().groupPrompt());
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included after it, or
// its meta-object code would be missing at link time.
MORVANE_TEST_MAIN(TestModelCopyGroup)
#include "test_model_copy_group.moc"
