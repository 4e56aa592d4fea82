// The record files under a store: the destination check, the readers' rejection rules, the
// likes cache with its fingerprint rule, deferred writes and failed writes.
#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "store_fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace storefixtures;

namespace {

const QString digestA(64, 'a');

SelectionRecord like(const QString& name, const std::optional<QString>& folder,
                     const QString& digest = digestA) {
    return {name, name, digest, true, folder};
}

} // namespace

// QtTest runs init before each test function and each data row, so no row sees another's files. A
// slot ending in _data fills the table that the slot of the same name reads back with QFETCH.
class TestRecordFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void destinationCheck_data();
    void destinationCheck();
    void likesFileRules_data();
    void likesFileRules();
    void damagedLikesFileBlocksEveryWrite();
    void sizeCapIsInclusive();
    void clipsFileRules_data();
    void clipsFileRules();
    void readsAgainWhenAnotherWriterChangedTheFile();
    void everyWriteGivesTheFileANewIdentity();
    void extraKeysAndNullFolderVanishAtNextWrite();
    void deferredWritesStayInThisInstance();
    void heldRecordsMergeWithRecordsWrittenMeanwhile_data();
    void heldRecordsMergeWithRecordsWrittenMeanwhile();
    void failedWriteKeepsOrForgetsTheCache_data();
    void failedWriteKeepsOrForgetsTheCache();
    void textAWriteWouldChangeIsRefused_data();
    void textAWriteWouldChangeIsRefused();
    void eachFileNamesItsOwnDamage();

private:
    // Owns the temporary tree. Replacing the pointer destroys the old QTemporaryDir, which deletes
    // its folder from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only a path: init makes its parent photos and leaves this folder unmade, so a test decides
    // what, if anything, stands there.
    QString m_dest;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestRecordFiles::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_dest = path("photos/Liked");
    fixtures::makeFolder(path("photos"));
}

// Each row puts one kind of occupant at the destination and runs validateFolder with or without
// creation. Missing folders pass a reading check and stay missing; with creation they are made,
// provided the parent exists.
void TestRecordFiles::destinationCheck_data() {
    QTest::addColumn<QString>("occupant");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("outcome"); // 0 passes, 1 invalidSelectionFolder, 2 another error
    QTest::addColumn<bool>("folderAfter");
    QTest::newRow("missing, reading") << "" << false << 0 << false;
    QTest::newRow("missing, creating") << "" << true << 0 << true;
    // Creation makes one level only: with photos/gone absent, photos/gone/Liked fails with
    // noSuchFile and leaves no folder behind.
    QTest::newRow("missing parent, creating") << "no parent" << true << 2 << false;
    QTest::newRow("folder") << "folder" << false << 0 << true;
    QTest::newRow("file") << "file" << true << 1 << false;
    QTest::newRow("link to a folder") << "link" << false << 1 << false;
    // The same link gives two outcomes. For reading, nothing is found behind it, so it counts as a
    // missing folder; creating would have to use a name already taken by a link, so that is
    // refused.
    QTest::newRow("dangling link, reading") << "dangling" << false << 0 << false;
    QTest::newRow("dangling link, creating") << "dangling" << true << 1 << false;
}

void TestRecordFiles::destinationCheck() {
    QFETCH(QString, occupant);
    QFETCH(bool, create);
    QFETCH(int, outcome);
    QFETCH(bool, folderAfter);
    const QString destination = occupant == "no parent" ? path("photos/gone/Liked") : m_dest;
    SelectionStore store(path("photos"), destination);
    // Made after the store, whose folders are resolved when it is made.
    if (occupant == "folder")
        fixtures::makeFolder(m_dest);
    if (occupant == "file")
        fixtures::writeFile(m_dest);
    if (occupant == "link") {
        fixtures::makeFolder(path("real"));
        fixtures::symlinkTo(path("real"), m_dest);
    }
    if (occupant == "dangling")
        fixtures::symlinkTo(path("gone"), m_dest);

    const Status checked = store.validateFolder(create);
    QCOMPARE(checked.ok(), outcome == 0);
    if (outcome == 1)
        QVERIFY(checked.error().is(GalleryError::invalidSelectionFolder));
    if (outcome == 2)
        QCOMPARE(checked.error().kind(), Error::Kind::noSuchFile);
    // Readers run the same check without creating anything.
    const auto records = store.allRecords();
    // Only a plain file or a link to a folder stops the readers. The dangling link that creation
    // refuses still reads as an empty list, and so does a destination whose parent is missing.
    QCOMPARE(records.ok(), occupant != "file" && occupant != "link");
    if (records)
        QVERIFY(records->isEmpty());
    // isDir follows links, so a link to a folder answers true there; the isSymLink test turns that
    // into the expected false.
    QCOMPARE(QFileInfo(destination).isDir() && !QFileInfo(destination).isSymLink(), folderAfter);
}

void TestRecordFiles::likesFileRules_data() {
    QTest::addColumn<QByteArray>("content"); // empty: the file is made by the row's kind
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("accepted");
    const QByteArray a = digestA.toLatin1();
    // Pastes its arguments into JSON unescaped, so a row writes its own escapes: the text
    // ..\/x.jpg reaches the decoder and comes out as ../x.jpg, with the slash that gets it
    // refused.
    auto record = [&](const QByteArray& sourceName, const QByteArray& savedName,
                      const QByteArray& digest) {
        return R"([{"digest":")" + digest + R"(","ownsCopy":true,"savedName":")" + savedName +
               R"(","sourceName":")" + sourceName + R"("}])";
    };
    QTest::newRow("valid") << record("x.jpg", "x.jpg", a) << "" << true;
    QTest::newRow("empty array") << QByteArray("[]") << "" << true;
    QTest::newRow("link to a valid file") << record("x.jpg", "x.jpg", a) << "link" << false;
    QTest::newRow("folder") << QByteArray() << "folder" << false;
    QTest::newRow("fifo") << QByteArray() << "fifo" << false;
    QTest::newRow("not an array") << QByteArray(R"({"x":1})") << "" << false;
    QTest::newRow("savedName ..") << record("x.jpg", "..", a) << "" << false;
    QTest::newRow("savedName .") << record("x.jpg", ".", a) << "" << false;
    QTest::newRow("savedName with /") << record("x.jpg", "..\\/x.jpg", a) << "" << false;
    QTest::newRow("savedName empty") << record("x.jpg", "", a) << "" << false;
    QTest::newRow("savedName with NUL") << record("x.jpg", "x\\u0000.jpg", a) << "" << false;
    QTest::newRow("sourceName with /") << record("a/x.jpg", "x.jpg", a) << "" << false;
    QTest::newRow("digest of 63") << record("x.jpg", "x.jpg", a.left(63)) << "" << false;
    QTest::newRow("digest of 65") << record("x.jpg", "x.jpg", a + "a") << "" << false;
    // Only the length of a digest is checked here, not its letters, so 64 times z passes.
    QTest::newRow("digest of 64 non-hex")
        << record("x.jpg", "x.jpg", QByteArray(64, 'z')) << "" << true;
    // Counted as the eye counts: an accent joined to its letter is one character.
    QTest::newRow("digest of 64 seen, 65 code units")
        << record("x.jpg", "x.jpg", a.left(63) + "e\xcc\x81") << "" << true;
    // 62 letters plus e and its accent are 64 UTF-16 units but 63 visible characters. A test on
    // QString::size() would let this through and refuse the row before it, whose 65 units show as
    // 64.
    QTest::newRow("digest of 63 seen, 64 code units")
        << record("x.jpg", "x.jpg", a.left(62) + "e\xcc\x81") << "" << false;
}

// Puts the row's kind of file at the likes path, then reads it through a new store. Both
// allRecords and records have to refuse a bad file, so neither can pass damage off as an empty
// list.
void TestRecordFiles::likesFileRules() {
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(bool, accepted);
    fixtures::makeFolder(m_dest);
    const QString file = likesFile(m_dest);
    if (kind == "link") {
        fixtures::writeFile(path("elsewhere.json"), content);
        fixtures::symlinkTo(path("elsewhere.json"), file);
    } else if (kind == "folder") {
        fixtures::makeFolder(file);
    } else if (kind == "fifo") {
        // A plain open of a FIFO for reading blocks until a writer comes, so a reader that did not
        // check the file type first would hang here instead of failing.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else {
        fixtures::writeFile(file, content);
    }
    SelectionStore store(path("photos"), m_dest);
    const auto records = store.allRecords();
    QCOMPARE(records.ok(), accepted);
    if (!accepted) {
        QVERIFY(records.error().is(GalleryError::invalidManifest));
        QVERIFY(!store.records());
    }
}

// A store that took an unreadable file for an empty one would replace the old records at its next
// write. So select, undoAll and renameSource all have to fail and leave the bytes alone.
void TestRecordFiles::damagedLikesFileBlocksEveryWrite() {
    const QByteArray damaged = R"([{"digest":"short","ownsCopy":true,"savedName":"x.jpg",)"
                               R"("sourceName":"x.jpg"}])";
    fixtures::writeFile(likesFile(m_dest), damaged);
    fixtures::writeFile(path("photos/y.jpg"), "y");
    SelectionStore store(path("photos"), m_dest);
    const auto liked = store.select(path("photos/y.jpg"));
    QVERIFY(!liked);
    QVERIFY(liked.error().is(GalleryError::invalidManifest));
    QVERIFY(!store.undoAll());
    QVERIFY(!store.renameSource("x.jpg", "z.jpg"));
    QCOMPARE(fixtures::readFile(likesFile(m_dest)), damaged);
}

// A likes file of exactly 8 MiB, 8,388,608 bytes, is read; one byte more is refused although its
// JSON is still valid.
void TestRecordFiles::sizeCapIsInclusive() {
    const qsizetype cap = 8 * 1024 * 1024;
    QByteArray content = RecordJson::encodeLikes({like("x.jpg", std::nullopt)});
    // Spaces go in just before the closing bracket, where JSON allows white space, so the file
    // reaches the cap without a change to its one record.
    content.insert(content.size() - 1, QByteArray(cap - content.size(), ' '));
    QCOMPARE(content.size(), cap);
    fixtures::writeFile(likesFile(m_dest), content);
    QCOMPARE(SelectionStore(path("photos"), m_dest).allRecords()->size(), 1);

    content.insert(content.size() - 1, ' ');
    fixtures::writeFile(likesFile(m_dest), content);
    const auto over = SelectionStore(path("photos"), m_dest).allRecords();
    QVERIFY(!over);
    QVERIFY(over.error().is(GalleryError::invalidManifest));
}

void TestRecordFiles::clipsFileRules_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count"); // -1: rejected
    auto clip = [](const char* start, const char* end, const char* fileName, int digestLength) {
        return R"([{"digest":")" + QByteArray(digestLength, 'c') + R"(","end":)" + end +
               R"(,"fileName":")" + fileName + R"(","sourceName":"v.mov","start":)" + start + "}]";
    };
    QTest::newRow("valid") << clip("1", "2.5", "c.mov", 64) << "" << 1;
    // A clip has to have some length: end must be greater than start, so 2 to 2 is refused like 3
    // to 2.
    QTest::newRow("end equals start") << clip("2", "2", "c.mov", 64) << "" << -1;
    QTest::newRow("end before start") << clip("3", "2", "c.mov", 64) << "" << -1;
    QTest::newRow("fileName ..") << clip("1", "2", "..", 64) << "" << -1;
    QTest::newRow("digest of 65") << clip("1", "2", "c.mov", 65) << "" << -1;
    QTest::newRow("link to a valid file") << clip("1", "2", "c.mov", 64) << "link" << -1;
    // A link that leads nowhere counts as no file and gives an empty list, while a link to a
    // readable file is refused.
    QTest::newRow("dangling link") << QByteArray() << "dangling" << 0;
    QTest::newRow("no file") << QByteArray() << "none" << 0;
}

void TestRecordFiles::clipsFileRules() {
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QFETCH(int, count);
    fixtures::makeFolder(m_dest);
    if (kind == "link") {
        fixtures::writeFile(path("elsewhere.json"), content);
        fixtures::symlinkTo(path("elsewhere.json"), clipsFile(m_dest));
    } else if (kind == "dangling") {
        fixtures::symlinkTo(path("gone.json"), clipsFile(m_dest));
    } else if (kind.isEmpty()) {
        fixtures::writeFile(clipsFile(m_dest), content);
    }
    const auto clips = SelectionStore(path("photos"), m_dest).allClips();
    QCOMPARE(clips ? int(clips->size()) : -1, count);
    if (!clips)
        QVERIFY(clips.error().is(GalleryError::invalidManifest));
}

// The reader store lives through the whole test while the file is made, edited in place and
// deleted around it. It has to notice each step, giving 0, 1, 2 and again 0 records.
void TestRecordFiles::readsAgainWhenAnotherWriterChangedTheFile() {
    fixtures::makeFolder(m_dest);
    SelectionStore reader(path("photos"), m_dest);
    SelectionStore writer(path("photos"), m_dest);
    QCOMPARE(reader.allRecords()->size(), 0);
    // The second argument says whether a list that could not be written stays in memory for a
    // later flush; false drops it.
    QVERIFY(writer.write({like("a.jpg", std::nullopt)}, false));
    QCOMPARE(reader.allRecords()->size(), 1);
    // Another process edits the file in place.
    writeLikes(m_dest, {like("a.jpg", std::nullopt), like("b.jpg", std::nullopt)});
    QCOMPARE(reader.allRecords()->size(), 2);
    QFile::remove(likesFile(m_dest));
    QCOMPARE(reader.allRecords()->size(), 0);
}

// Both writes carry the same records and so the same bytes, yet the fingerprints have to differ.
// The fingerprint decides whether a cached list still holds, so a write must not look like no
// change.
void TestRecordFiles::everyWriteGivesTheFileANewIdentity() {
    fixtures::makeFolder(m_dest);
    SelectionStore store(path("photos"), m_dest);
    const QList<SelectionRecord> records{like("a.jpg", std::nullopt)};
    QVERIFY(store.write(records, false));
    const auto first = SelectionStore::fingerprint(likesFile(m_dest));
    QVERIFY(store.write(records, false));
    QVERIFY(SelectionStore::fingerprint(likesFile(m_dest)) != first);
    QCOMPARE(fixtures::listNames(m_dest), QStringList{SelectionStore::likesFileName});
}

// An unknown rating key and a null sourceFolder are accepted on reading but not carried in the
// record, so writing the records back drops both.
void TestRecordFiles::extraKeysAndNullFolderVanishAtNextWrite() {
    fixtures::writeFile(likesFile(m_dest),
                        R"([{"digest":")" + digestA.toLatin1() +
                            R"(","ownsCopy":true,"rating":5,"savedName":)"
                            R"("a.jpg","sourceFolder":null,"sourceName":"a.jpg"}])");
    SelectionStore store(path("photos"), m_dest);
    const auto records = store.allRecords();
    QVERIFY(records && !records->first().sourceFolder);
    QVERIFY(store.write(*records, false));
    QCOMPARE(fixtures::readFile(likesFile(m_dest)), RecordJson::encodeLikes(*records));
}

void TestRecordFiles::deferredWritesStayInThisInstance() {
    fixtures::makeFolder(m_dest);
    SelectionStore store(path("photos"), m_dest);
    SelectionStore other(path("photos"), m_dest);
    // Before the first deferred write, reads consult the disk as usual.
    store.deferSaves();
    writeLikes(m_dest, {like("disk.jpg", std::nullopt)});
    QCOMPARE(sourceNames(*store.allRecords()), QStringList{"disk.jpg"});

    // Succeeds although nothing reaches the disk; the list waits in this store.
    QVERIFY(store.write({like("held.jpg", std::nullopt)}, false));
    QCOMPARE(sourceNames(likesOnDisk(m_dest)), QStringList{"disk.jpg"});
    QCOMPARE(sourceNames(*other.allRecords()), QStringList{"disk.jpg"});
    // With a write held, a change on disk no longer makes the store read again: its answer stays
    // held.jpg.
    writeLikes(m_dest, {like("changed.jpg", std::nullopt)});
    QCOMPARE(sourceNames(*store.allRecords()), QStringList{"held.jpg"});

    // The flush puts the held list in the file; changed.jpg, written there in the meantime, is
    // gone.
    QVERIFY(store.flush());
    QCOMPARE(sourceNames(likesOnDisk(m_dest)), QStringList{"held.jpg"});
    QCOMPARE(sourceNames(*other.allRecords()), QStringList{"held.jpg"});
}

void TestRecordFiles::heldRecordsMergeWithRecordsWrittenMeanwhile_data() {
    QTest::addColumn<bool>("failFirst");
    QTest::newRow("deferred") << false;
    QTest::newRow("failed, then flushed") << true;
}

// Two folders share one destination. Records that one store holds back must not wipe out what
// the other wrote in the meantime.
void TestRecordFiles::heldRecordsMergeWithRecordsWrittenMeanwhile() {
    QFETCH(bool, failFirst);
    const QString a = path("a"), b = path("b"), dest = path("shared");
    fixtures::writeFile(a + "/x.jpg", "x");
    fixtures::writeFile(b + "/y.jpg", "y");
    fixtures::writeFile(b + "/z.jpg", "z");
    SelectionStore storeA(a, dest);
    SelectionStore storeB(b, dest);
    QVERIFY(storeB.select(b + "/z.jpg"));

    storeA.deferSaves();
    QVERIFY(storeA.select(a + "/x.jpg"));
    if (failFirst) {
        // Sixteen bytes cannot hold even the 64 characters of a digest, so this flush has to fail.
        // The limit ends with the block, before B writes again.
        fixtures::FileSizeLimit limit(16);
        QVERIFY(!storeA.flush());
    }
    QVERIFY(storeB.select(b + "/y.jpg"));
    QVERIFY(storeA.flush());

    // A's flush adds x.jpg after what the file holds by then, z.jpg and y.jpg. The file lists both
    // folders' likes, while records() gives each store its own.
    QCOMPARE(sourceNames(likesOnDisk(dest)), QStringList({"z.jpg", "y.jpg", "x.jpg"}));
    QCOMPARE(sourceNames(*storeA.records()), QStringList{"x.jpg"});
    QCOMPARE(sourceNames(*storeB.records()), QStringList({"z.jpg", "y.jpg"}));
}

void TestRecordFiles::failedWriteKeepsOrForgetsTheCache_data() {
    QTest::addColumn<bool>("keepOnFailure");
    QTest::newRow("kept for a later flush") << true;
    QTest::newRow("forgotten") << false;
}

// After a failed write the file keeps its old list either way. The flag decides what the store
// answers next: the new list from memory, to be saved by a later flush, or the old one from disk.
void TestRecordFiles::failedWriteKeepsOrForgetsTheCache() {
    QFETCH(bool, keepOnFailure);
    fixtures::makeFolder(m_dest);
    writeLikes(m_dest, {like("old.jpg", std::nullopt)});
    SelectionStore store(path("photos"), m_dest);
    // Fills the cache with old.jpg first, so the failed write has something cached to replace or
    // forget.
    QVERIFY(store.allRecords());
    {
        fixtures::FileSizeLimit limit(16);
        QVERIFY(!store.write({like("new.jpg", std::nullopt)}, keepOnFailure));
    }
    QCOMPARE(sourceNames(likesOnDisk(m_dest)), QStringList{"old.jpg"});
    QCOMPARE(sourceNames(*store.allRecords()), QStringList{keepOnFailure ? "new.jpg" : "old.jpg"});
    // Succeeds in both rows, but in the forgotten one it has nothing to save and old.jpg stays in
    // the file.
    QVERIFY(store.flush());
    QCOMPARE(sourceNames(likesOnDisk(m_dest)), QStringList{keepOnFailure ? "new.jpg" : "old.jpg"});
}

// A lone surrogate has no UTF-8 form: the next write would save "?" or U+FFFD in its place and
// the record would name another file or folder. The file is refused and left as it is.
void TestRecordFiles::textAWriteWouldChangeIsRefused_data() {
    QTest::addColumn<QString>("file"); // "likes" or "clips"
    QTest::addColumn<QByteArray>("content");
    const QByteArray digest(64, 'a');
    const auto likes = [&](const QByteArray& source, const QByteArray& saved,
                           const QByteArray& folder, const QByteArray& digestText) {
        return R"([{"digest":")" + digestText + R"(","ownsCopy":true,"savedName":")" + saved +
               R"(","sourceFolder":")" + folder + R"(","sourceName":")" + source + R"("}])";
    };
    const QByteArray folder = QFile::encodeName(path("photos"));
    QTest::newRow("source name") << "likes" << likes(R"(a\ud800.jpg)", "a.jpg", folder, digest);
    QTest::newRow("saved name") << "likes" << likes("a.jpg", R"(\udc00.jpg)", folder, digest);
    QTest::newRow("source folder")
        << "likes" << likes("a.jpg", "a.jpg", folder + R"(\ud800)", digest);
    // One surrogate and 63 letters make 64 units, so the length rule is met and the surrogate
    // alone is the reason to refuse.
    QTest::newRow("digest") << "likes"
                            << likes("a.jpg", "a.jpg", folder, R"(\ud800)" + digest.left(63));
    QTest::newRow("clip file name")
        << "clips"
        << R"([{"digest":")" + digest +
               R"(","end":2,"fileName":"c\ud800.mov","sourceName":"v.mov","start":1}])";
}

void TestRecordFiles::textAWriteWouldChangeIsRefused() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString recordFile = file == "likes" ? likesFile(m_dest) : clipsFile(m_dest);
    fixtures::writeFile(recordFile, content);
    fixtures::writeFile(path("photos/a.jpg"), "a");
    fixtures::writeFile(path("photos/v.mov"), "v");
    SelectionStore store(path("photos"), m_dest);
    if (file == "likes") {
        QVERIFY(!store.records());
        QVERIFY(!store.select(path("photos/a.jpg")));
    } else {
        QVERIFY(!store.clips());
        QVERIFY(!store.renameSource("v.mov", "w.mov"));
    }
    QCOMPARE(fixtures::readFile(recordFile), content);

    // Nor does the store write such a name itself.
    const QString clip = m_dest + "/c.mov";
    fixtures::writeFile(clip, "clip");
    // A damaged clips file left here would make recordClip fail for its own reason. In the likes
    // rows there is nothing to remove and the call just returns false.
    QFile::remove(clipsFile(m_dest));
    const ClipRecord record{
        "v.mov",     1, 2, QString("c") + QChar(0xd800) + ".mov", *SelectionStore::digest(clip),
        std::nullopt};
    QVERIFY(!store.recordClip(record));
    QVERIFY(!fileops::occupied(clipsFile(m_dest)));
}

// The likes file's words for a damaged clips file would send the person to the wrong record.
void TestRecordFiles::eachFileNamesItsOwnDamage() {
    fixtures::writeFile(likesFile(m_dest), "damaged");
    fixtures::writeFile(clipsFile(m_dest), "damaged");
    SelectionStore store(path("photos"), m_dest);
    const Result<QList<SelectionRecord>> likes = store.allRecords();
    const Result<QList<ClipRecord>> clips = store.allClips();
    QVERIFY(!likes && !clips);
    QVERIFY(likes.error().is(GalleryError::invalidManifest));
    QVERIFY(clips.error().is(GalleryError::invalidManifest));
    // Both errors carry the code invalidManifest; the likes one uses the code's general message,
    // the clips one a text of its own.
    QCOMPARE(likes.error().message(), galleryErrorMessage(GalleryError::invalidManifest));
    QCOMPARE(clips.error().message(),
             QString("Morvane couldn\u2019t read its record of your clips. Your videos are safe; "
                     "check the destination folder in File Manager."));
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
MORVANE_TEST_MAIN(TestRecordFiles)
#include "test_record_files.moc"
