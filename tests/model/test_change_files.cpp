// The file work of the changes on real folders: moves with their roll-back, carried likes,
// copies checked by fingerprint, renames that never replace, and written videos.
#include "model/change_files.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using fixtures::listNames;
using fixtures::readFile;
using fixtures::writeFile;

namespace {

// The tests compare this whole list of names, so it has to start empty in each of them.
QStringList trashedNames() {
    return listNames(Trash::homeTrash() + "/files");
}

// Deletes everything under Trash::homeTrash() for good, so these tests must run with a home of
// their own and not that of the person running them.
void emptyTrash() {
    QDir(Trash::homeTrash()).removeRecursively();
}

} // namespace

// Each test builds its files in a QTemporaryDir of its own and calls the static ChangeFiles
// functions directly, with no model or queue between. The home Trash is the one place the tests
// share. Failures are checked twice: by the kind of error returned, and by what is left on disk
// afterwards.
class TestChangeFiles : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function and each data row. The rows that remove copies
    // trash the same names again and again, so leftovers of one row would spoil the exact lists of
    // the next.
    void init() { emptyTrash(); }
    void moveInPutsBackWhatAFailedMoveLeft_data();
    void moveInPutsBackWhatAFailedMoveLeft();
    void moveBackReturnsItemsToTheFolderWhenOneCannotGoHome();
    void carriedLikesFollowLikedItemsOnly();
    void takingBackLikesStopsAtTheFirstFailure();
    void copyInFingerprintsEachCopy();
    void failedCopyLeavesNoCopyAndNoFolder();
    void removingCopiesKeepsTheChangedOnes_data();
    void removingCopiesKeepsTheChangedOnes();
    void renameTargetCheck_data();
    void renameTargetCheck();
    void caseOnlyRenamePassesThroughAHiddenName();
    void caseOnlyRenameNeverReplacesAFileThatAppeared();
    void recordsFollowARename();
    void writtenVideoGoesOnlyWhileUnchanged();
};

// A clash needs the folder to be there already, since the clashing file lies in it. That leaves
// three combinations and not four.
void TestChangeFiles::moveInPutsBackWhatAFailedMoveLeft_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("clash");
    QTest::newRow("new folder, missing third item") << false << false;
    QTest::newRow("existing folder, missing third item") << true << false;
    QTest::newRow("existing folder holding the third name") << true << true;
}

// Lets the third of three moves fail once the first two could succeed, so a.jpg and b.jpg have to
// come back to where they were.
void TestChangeFiles::moveInPutsBackWhatAFailedMoveLeft() {
    QFETCH(bool, folderExists);
    QFETCH(bool, clash);
    QTemporaryDir root;
    const QString folder = root.filePath("Target");
    if (folderExists)
        writeFile(folder + "/before.txt", "kept");
    if (clash)
        writeFile(folder + "/c.jpg", "theirs");
    writeFile(root.filePath("a.jpg"), "a");
    writeFile(root.filePath("b.jpg"), "b");
    // Without a clash c.jpg is never written, and its absence is what stops the move with
    // noSuchFile. With a clash the source exists and the name in the folder is taken, which gives
    // fileExists.
    if (clash)
        writeFile(root.filePath("c.jpg"), "c");

    const Result<bool> moved = ChangeFiles::moveIn(
        folder, {root.filePath("a.jpg"), root.filePath("b.jpg"), root.filePath("c.jpg")});

    QVERIFY(!moved.ok());
    QCOMPARE(moved.error().kind(), clash ? Error::Kind::fileExists : Error::Kind::noSuchFile);
    QCOMPARE(readFile(root.filePath("a.jpg")), QByteArray("a"));
    QCOMPARE(readFile(root.filePath("b.jpg")), QByteArray("b"));
    // A folder that moveIn made for this move must go again with the roll-back; one that was there
    // before must stay.
    if (!folderExists) {
        QVERIFY(!fileops::occupied(folder));
        return;
    }
    // An existing folder ends with exactly what it held before: before.txt alone, or before.txt
    // and the clashing c.jpg. An a.jpg or b.jpg in the list would mean a move that was not undone.
    QStringList expected{"before.txt"};
    if (clash)
        expected.append("c.jpg");
    QCOMPARE(listNames(folder), expected);
    // The name alone would not show a replaced file, so the contents are compared too.
    if (clash)
        QCOMPARE(readFile(folder + "/c.jpg"), QByteArray("theirs"));
}

// moveBack takes the same arguments as moveIn, the folder and the paths the items had at first. It
// is all or nothing: one item that can't go home keeps the others in the folder too.
void TestChangeFiles::moveBackReturnsItemsToTheFolderWhenOneCannotGoHome() {
    QTemporaryDir root;
    const QString folder = root.filePath("Target");
    const QStringList items{root.filePath("a.jpg"), root.filePath("b.jpg"), root.filePath("c.jpg")};
    for (const QString& item : items)
        writeFile(item, paths::lastComponent(item).toUtf8());
    const Result<bool> created = ChangeFiles::moveIn(folder, items);
    QVERIFY(created.ok());
    // The value of a successful moveIn tells whether it made the folder; it is true here because
    // Target did not exist.
    QVERIFY(*created);
    // Takes the former place of c.jpg, the last item, so the way home is free for the first two
    // and blocked only for the third.
    writeFile(items[2], "someone else's");

    const Status back = ChangeFiles::moveBack(folder, items);

    QVERIFY(!back.ok());
    QCOMPARE(back.error().kind(), Error::Kind::fileExists);
    // a.jpg and b.jpg are in the folder although nothing blocked their way home.
    QCOMPARE(listNames(folder), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(readFile(items[2]), QByteArray("someone else's"));
}

// A like belongs to a store for one folder and its destination, so items that move to another
// folder need their likes made again in the store of that folder.
void TestChangeFiles::carriedLikesFollowLikedItemsOnly() {
    QTemporaryDir root;
    const QString home = root.filePath("home");
    const QString target = root.filePath("target");
    writeFile(home + "/liked.jpg", "liked");
    writeFile(home + "/plain.jpg", "plain");
    fixtures::makeFolder(target);
    // Shared because carryLikes takes a list of stores beside the list of items. Both items come
    // from the same home, so the same store stands in the list twice.
    auto former = std::make_shared<SelectionStore>(home, root.filePath("home/Liked"));
    QVERIFY(former->select(home + "/liked.jpg").ok());
    const QStringList items{home + "/liked.jpg", home + "/plain.jpg"};
    // The files move first. carryLikes is then given their old paths, under which the former store
    // knows them, and the folder where they now lie.
    QVERIFY(ChangeFiles::moveIn(target, items).ok());
    SelectionStore arrived(target, root.filePath("target/Liked"));

    // Returns the names of the likes it made. plain.jpg moved as well but had no like, so it is
    // not among them.
    QCOMPARE(ChangeFiles::carryLikes(items, {former, former}, arrived, target),
             QStringList({"liked.jpg"}));
    // Carried a second time, the like is already there: the move made none.
    QCOMPARE(ChangeFiles::carryLikes(items, {former, former}, arrived, target), QStringList());

    const Result<QList<SelectionRecord>> records = arrived.records();
    QVERIFY(records.ok());
    // Still one record after two calls, so the second added no duplicate.
    QCOMPARE(records->size(), 1);
    QCOMPARE(records->first().sourceName, QString("liked.jpg"));
    QCOMPARE(readFile(root.filePath("target/Liked/liked.jpg")), QByteArray("liked"));
    // Carrying leaves the record in the former store as it was; the like then stands in both
    // stores.
    const Result<QList<SelectionRecord>> stayed = former->records();
    QVERIFY(stayed.ok());
    QCOMPARE(stayed->size(), 1);
}

// The order of the names matters here: the first one fails, and the second must then be left alone
// although nothing is wrong with it.
void TestChangeFiles::takingBackLikesStopsAtTheFirstFailure() {
    QTemporaryDir root;
    const QString folder = root.filePath("photos");
    const QString destination = root.filePath("Liked");
    const QStringList items{folder + "/a.jpg", folder + "/b.jpg"};
    for (const QString& item : items)
        writeFile(item, paths::lastComponent(item).toUtf8());
    SelectionStore store(folder, destination);
    for (const QString& item : items)
        QVERIFY(store.select(item).ok());
    // The saved copy no longer matches what select() stored, so taking back this like would throw
    // away somebody's edit.
    writeFile(destination + "/a.jpg", "edited since");

    const Status taken = ChangeFiles::takeBackLikes({"a.jpg", "b.jpg"}, store);

    QVERIFY(!taken.ok());
    QVERIFY(taken.error().is(GalleryError::changedCopy));
    // b.jpg is still there, which shows that the run stopped at a.jpg. The filter keeps whatever
    // else the store writes into its folder out of the comparison.
    QCOMPARE(listNames(destination).filter(".jpg"), QStringList({"a.jpg", "b.jpg"}));
}

// The fingerprints taken here are what removeUnchangedCopies later relies on, so they must
// describe the copy as it lies on disk.
void TestChangeFiles::copyInFingerprintsEachCopy() {
    QTemporaryDir root;
    const QStringList items{root.filePath("a.jpg"), root.filePath("b.jpg")};
    for (const QString& item : items)
        writeFile(item, paths::lastComponent(item).toUtf8());
    const QString folder = root.filePath("Group");

    const Result<QList<CopiedGroup::Copy>> copies = ChangeFiles::copyIn(folder, items);

    QVERIFY(copies.ok());
    QCOMPARE(copies->size(), 2);
    for (int i = 0; i < 2; ++i) {
        const CopiedGroup::Copy& copy = (*copies)[i];
        QCOMPARE(copy.url, folder + "/" + paths::lastComponent(items[i]));
        QCOMPARE(readFile(copy.url), readFile(items[i]));
        // Taken again from the copy and not from the source, then brought to the list type in
        // which CopiedGroup keeps it.
        const std::optional<Fingerprint> now = fingerprint(copy.url);
        // Both are optional and read in the next comparison, so an absent one has to fail here
        // first.
        QVERIFY(copy.fingerprint && now);
        QCOMPARE(*copy.fingerprint, QList<qint64>(now->cbegin(), now->cend()));
    }
    // The second run meets the folder and the copies of the first and must fail rather than
    // replace them.
    QVERIFY(!ChangeFiles::copyIn(folder, items).ok());
}

// a.jpg can be copied, but album is a folder and b.jpg is never written, so the run can't
// complete. What it had made by then must go, the new folder included, while the source stays.
void TestChangeFiles::failedCopyLeavesNoCopyAndNoFolder() {
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"), "a");
    fixtures::makeFolder(root.filePath("album"));
    const QString folder = root.filePath("Group");

    const Result<QList<CopiedGroup::Copy>> copies = ChangeFiles::copyIn(
        folder, {root.filePath("a.jpg"), root.filePath("album"), root.filePath("b.jpg")});

    QVERIFY(!copies.ok());
    QVERIFY(!fileops::occupied(folder));
    QCOMPARE(readFile(root.filePath("a.jpg")), QByteArray("a"));
}

// The kept column counts copies that are still there but changed. The folder stays when anything
// is left in it, whether that is a changed copy or a file that was never a copy.
void TestChangeFiles::removingCopiesKeepsTheChangedOnes_data() {
    QTest::addColumn<QString>("tamper");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("trashed");
    QTest::addColumn<bool>("folderStays");
    QTest::newRow("all unchanged") << "" << 0 << QStringList({"a.jpg", "b.jpg"}) << false;
    QTest::newRow("one edited") << "edit" << 1 << QStringList({"b.jpg"}) << true;
    // The bytes are the same here; a different modification time alone makes a copy count as
    // changed.
    QTest::newRow("one touched") << "touch" << 1 << QStringList({"b.jpg"}) << true;
    // A missing copy is neither kept nor trashed, and it is no error. Once b.jpg has gone to the
    // Trash the folder is empty and goes too.
    QTest::newRow("one deleted") << "delete" << 0 << QStringList({"b.jpg"}) << false;
    // notes.txt holds the folder in place, but kept stays 0 because the file is not among the
    // copies.
    QTest::newRow("something else added") << "add" << 0 << QStringList({"a.jpg", "b.jpg"}) << true;
}

void TestChangeFiles::removingCopiesKeepsTheChangedOnes() {
    QFETCH(QString, tamper);
    QFETCH(int, kept);
    QFETCH(QStringList, trashed);
    QFETCH(bool, folderStays);
    QTemporaryDir root;
    const QStringList items{root.filePath("a.jpg"), root.filePath("b.jpg")};
    for (const QString& item : items)
        writeFile(item, paths::lastComponent(item).toUtf8());
    const QString folder = root.filePath("Group");
    const Result<QList<CopiedGroup::Copy>> copies = ChangeFiles::copyIn(folder, items);
    QVERIFY(copies.ok());
    // Only a.jpg is tampered with. b.jpg is unchanged in every row, so it must reach the Trash
    // each time.
    const QString first = folder + "/a.jpg";
    // The copy holds the five bytes "a.jpg" and the edit leaves one, so the size differs as well,
    // however close together the two writes are.
    if (tamper == "edit")
        writeFile(first, "A");
    // An hour back is far beyond the time resolution of a file system, so the new time can't be
    // taken for the old one.
    if (tamper == "touch") {
        QFile file(first);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    if (tamper == "delete")
        QVERIFY(QFile::remove(first));
    if (tamper == "add")
        writeFile(folder + "/notes.txt", "mine");

    // Changed copies do not make the call fail. It succeeds and gives their number.
    const Result<int> result = ChangeFiles::removeUnchangedCopies(*copies, folder);

    QVERIFY(result.ok());
    QCOMPARE(*result, kept);
    QCOMPARE(trashedNames(), trashed);
    QCOMPARE(fileops::occupied(folder), folderStays);
}

// The present column says what lies at the target: nothing, a file of that name, or one of two
// special words, "link" for a symbolic link to nowhere and "hard link" for a second name of the
// source.
void TestChangeFiles::renameTargetCheck_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("present");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("free name") << "a.jpg"
                               << "b.jpg"
                               << "" << true;
    QTest::newRow("taken name") << "a.jpg"
                                << "b.jpg"
                                << "b.jpg" << false;
    QTest::newRow("case only, free") << "a.jpg"
                                     << "A.jpg"
                                     << "" << true;
    QTest::newRow("case only, another file") << "a.jpg"
                                             << "A.jpg"
                                             << "A.jpg" << false;
    // A test that follows links, as QFile::exists does, reports a dangling link as absent. The
    // check must look at the name itself, or the rename would replace the link.
    QTest::newRow("case only, a dangling link") << "a.jpg"
                                                << "A.jpg"
                                                << "link" << false;
    // What a case-insensitive file system reports: the target name is the source itself.
    QTest::newRow("case only, the same file") << "a.jpg"
                                              << "A.jpg"
                                              << "hard link" << true;
}

void TestChangeFiles::renameTargetCheck() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, present);
    QFETCH(bool, allowed);
    QTemporaryDir root;
    writeFile(root.filePath(from), "mine");
    // A hard link gives both names one and the same file, so a check that only asked whether the
    // target name is taken would refuse this row.
    if (present == "hard link")
        QVERIFY(::link(QFile::encodeName(root.filePath(from)).constData(),
                       QFile::encodeName(root.filePath(to)).constData()) == 0);
    else if (present == "link")
        fixtures::symlinkTo(root.filePath("nowhere"), root.filePath(to));
    else if (!present.isEmpty())
        writeFile(root.filePath(present), "theirs");

    const Status checked = ChangeFiles::checkRenameTarget(root.filePath(from), root.filePath(to));

    QCOMPARE(checked.ok(), allowed);
    if (!allowed)
        QCOMPARE(checked.error().kind(), Error::Kind::fileExists);
}

// The last argument is true in both tests of a rename that changes only the case. This one looks
// at the end state: a single file, under the new name, with its contents.
void TestChangeFiles::caseOnlyRenamePassesThroughAHiddenName() {
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"), "mine");

    QVERIFY(ChangeFiles::renameOnDisk(root.filePath("a.jpg"), root.filePath("A.jpg"), true).ok());

    QCOMPARE(listNames(root.path()), QStringList({"A.jpg"}));
    QCOMPARE(readFile(root.filePath("A.jpg")), QByteArray("mine"));
}

// Calls renameOnDisk without checkRenameTarget before it, as if the other file had come between
// the two. The names a.jpg and A.jpg can lie side by side only on a case-sensitive file system.
void TestChangeFiles::caseOnlyRenameNeverReplacesAFileThatAppeared() {
    QTemporaryDir root;
    writeFile(root.filePath("a.jpg"), "mine");
    writeFile(root.filePath("A.jpg"), "theirs");

    const Status renamed =
        ChangeFiles::renameOnDisk(root.filePath("a.jpg"), root.filePath("A.jpg"), true);

    QVERIFY(!renamed.ok());
    QCOMPARE(renamed.error().kind(), Error::Kind::fileExists);
    // The source is back under its old name, so a refused rename leaves it at no name in between.
    QCOMPARE(listNames(root.path()), QStringList({"A.jpg", "a.jpg"}));
    QCOMPARE(readFile(root.filePath("a.jpg")), QByteArray("mine"));
    QCOMPARE(readFile(root.filePath("A.jpg")), QByteArray("theirs"));
}

void TestChangeFiles::recordsFollowARename() {
    QTemporaryDir root;
    const QString folder = root.filePath("photos");
    const QString destination = root.filePath("Liked");
    writeFile(folder + "/a.jpg", "a");
    SelectionStore store(folder, destination);
    QVERIFY(store.select(folder + "/a.jpg").ok());
    // The file itself is renamed first. renameInRecords then changes only what the records say
    // about it.
    QVERIFY(fileops::moveNoReplace(folder + "/a.jpg", folder + "/b.jpg").ok());

    QVERIFY(ChangeFiles::renameInRecords(folder, destination, "a.jpg", "b.jpg").ok());

    // A second store on the same folders has to read the records from disk, so the answer can't
    // come from something the first one still holds.
    SelectionStore reader(folder, destination);
    const Result<std::optional<SelectionRecord>> record = reader.record("b.jpg");
    QVERIFY(record.ok());
    QVERIFY(record->has_value());
    // The record is now found under b.jpg, but the copy in Liked keeps the name it was saved with.
    QCOMPARE((*record)->savedName, QString("a.jpg"));
}

void TestChangeFiles::writtenVideoGoesOnlyWhileUnchanged() {
    QTemporaryDir root;
    const QString output = root.filePath("clip (edited).mp4");
    writeFile(output, "video");
    // The digest stands for the contents alone. Writing the same bytes "video" again further down
    // makes the file acceptable once more, although it was written anew in between; a copied group
    // is stricter and also minds the modification time.
    const Result<QString> recorded = digest(output);
    QVERIFY(recorded.ok());
    writeFile(output, "re-encoded elsewhere");

    const Status refused = ChangeFiles::removeWrittenVideo(output, *recorded);

    QVERIFY(!refused.ok());
    QVERIFY(refused.error().is(GalleryError::changedCopy));
    QCOMPARE(readFile(output), QByteArray("re-encoded elsewhere"));

    writeFile(output, "video");
    QVERIFY(ChangeFiles::removeWrittenVideo(output, *recorded).ok());
    QVERIFY(!fileops::occupied(output));
    // Removing means moving to the Trash, so the video could still be recovered.
    QCOMPARE(trashedNames(), QStringList({"clip (edited).mp4"}));
}

MORVANE_TEST_MAIN(TestChangeFiles)
#include "test_change_files.moc"
