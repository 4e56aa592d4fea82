/*
 * Checks the file primitives for copying, moving and atomic writing against a real file system.
 * The common demand is that an operation either succeeds completely or leaves things as they were:
 * no occupied target is replaced, no partial or temporary file stays, and no link is written
 * through. The tests therefore look at what lies on disk after a refusal as well as at the
 * returned Status. Inode numbers tell a renamed entry from a copied or rewritten one. Every test
 * and data row starts in a new, empty folder.
 */
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Describes a link itself, not what it points to. A failed lstat gives a zeroed struct, so a
// missing entry shows inode 0.
struct stat lstatOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The pattern repeats every 253 bytes, which does not divide the usual power-of-two block sizes,
// so a lost, repeated or swapped block shows. At offset 1 MiB, for example, the value is 249 and
// not 0, since 1048576 leaves 144 and 144 * 7 % 253 is 249.
QByteArray patterned(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 % 253);
    return bytes;
}

} // namespace

class TestFileOps : public QObject {
    Q_OBJECT
private slots:
    void init();
    void copyKeepsBytesModeAndTime();
    void copyNeverReplaces_data();
    void copyNeverReplaces();
    void failedCopyLeavesNoTarget_data();
    void failedCopyLeavesNoTarget();
    void moveKeepsTheEntry_data();
    void moveKeepsTheEntry();
    void moveNeverReplaces_data();
    void moveNeverReplaces();
    void moveOfMissingSourceSaysSo();
    void moveAcrossFileSystemsIsRefused();
    void atomicWriteReplacesWhole();
    void atomicWriteRefusesLinks();
    void failedAtomicWriteKeepsOldFile();
    void pathsWithoutBytesReachNoFile_data();
    void pathsWithoutBytesReachNoFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

// Qt Test calls this before every test function and every data row. Assigning the new folder
// deletes the previous one with its content, so leftovers cannot reach the next row.
void TestFileOps::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestFileOps::copyKeepsBytesModeAndTime() {
    const QByteArray content = patterned(3 * 1024 * 1024 + 5);
    fixtures::writeFile(path("a.mov"), content);
    ::chmod(QFile::encodeName(path("a.mov")).constData(), 0640);
    // The first entry is the access time, the second the modification time. Its nanoseconds are
    // not zero, so a copy that keeps only whole seconds fails below.
    const struct timespec times[2] = {{1000, 0}, {1600000000, 123456789}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path("a.mov")).constData(), times, 0);

    QVERIFY(fileops::copyNoReplace(path("a.mov"), path("b.mov")));
    QCOMPARE(fixtures::readFile(path("b.mov")), content);
    const struct stat copy = lstatOf(path("b.mov"));
    // The mask drops the file type and keeps the permission bits, including setuid, setgid and
    // sticky.
    QCOMPARE(copy.st_mode & 07777, mode_t(0640));
    QCOMPARE(copy.st_mtim.tv_sec, time_t(1600000000));
    QCOMPARE(copy.st_mtim.tv_nsec, 123456789L);
    // A hard link would pass all the checks above; a different inode shows that the bytes were
    // really copied.
    QVERIFY(copy.st_ino != lstatOf(path("a.mov")).st_ino);
}

void TestFileOps::copyNeverReplaces_data() {
    QTest::addColumn<QString>("occupant");
    QTest::newRow("file") << "file";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link to a file") << "link";
}

void TestFileOps::copyNeverReplaces() {
    QFETCH(QString, occupant);
    fixtures::writeFile(path("a.jpg"), "new");
    fixtures::writeFile(path("other.jpg"), "other");
    if (occupant == "file")
        fixtures::writeFile(path("b.jpg"), "mine");
    if (occupant == "dangling")
        fixtures::symlinkTo(path("gone.jpg"), path("b.jpg"));
    if (occupant == "link")
        fixtures::symlinkTo(path("other.jpg"), path("b.jpg"));

    const Status copied = fileops::copyNoReplace(path("a.jpg"), path("b.jpg"));
    QVERIFY(!copied);
    QCOMPARE(copied.error().kind(), Error::Kind::fileExists);
    // A copy that followed the link at the target would have overwritten other.jpg.
    QCOMPARE(fixtures::readFile(path("other.jpg")), QByteArray("other"));
    // Opening a dangling link to create a file makes the file it points to, so gone.jpg would
    // appear if the copy followed the link.
    QVERIFY(!QFileInfo::exists(path("gone.jpg")));
    if (occupant == "file")
        QCOMPARE(fixtures::readFile(path("b.jpg")), QByteArray("mine"));
    else
        QVERIFY(QFileInfo(path("b.jpg")).isSymLink());
}

void TestFileOps::failedCopyLeavesNoTarget_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("write fails halfway") << "big.mov";
    QTest::newRow("source is a folder") << "folder";
    QTest::newRow("source is missing") << "missing.mov";
}

void TestFileOps::failedCopyLeavesNoTarget() {
    QFETCH(QString, source);
    fixtures::writeFile(path("big.mov"), patterned(4 * 1024 * 1024));
    fixtures::makeFolder(path("folder"));
    Status copied = success();
    {
        // The 4 MiB source passes the 1 MiB limit, so writing fails after part of the target
        // exists. The block lifts the limit again before the checks. The other two rows fail
        // because of their source, whatever the limit.
        fixtures::FileSizeLimit limit(1024 * 1024);
        copied = fileops::copyNoReplace(path(source), path("copy.mov"));
    }
    QVERIFY(!copied);
    // Whatever was already written has to be removed again, as a partial copy would look like a
    // finished file.
    QVERIFY(!fileops::occupied(path("copy.mov")));
}

void TestFileOps::moveKeepsTheEntry_data() {
    QTest::addColumn<bool>("byLink");
    QTest::addColumn<QString>("entry");
    QTest::newRow("file") << false << "file";
    QTest::newRow("link") << false << "link";
    // There is no folder row by link, because Linux does not allow hard links to directories.
    QTest::newRow("folder") << false << "folder";
    QTest::newRow("file, by link") << true << "file";
    QTest::newRow("link, by link") << true << "link";
}

void TestFileOps::moveKeepsTheEntry() {
    QFETCH(bool, byLink);
    QFETCH(QString, entry);
    fixtures::writeFile(path("target.jpg"), "target");
    if (entry == "file")
        fixtures::writeFile(path("from"), "moved");
    if (entry == "link")
        fixtures::symlinkTo(path("target.jpg"), path("from"));
    if (entry == "folder")
        fixtures::writeFile(path("from/inside.jpg"), "inside");
    // Taken before the move. Finding the same inode at the target shows that the entry itself
    // moved and, in the link row, that the link was moved and not the file it points to.
    const ino_t inode = lstatOf(path("from")).st_ino;

    const Status moved = byLink ? fileops::moveByLink(path("from"), path("sub/to"))
                                : fileops::moveNoReplace(path("from"), path("sub/to"));
    // The target folder must exist; nothing is made on the way.
    QVERIFY(!moved);
    // The failed attempt must leave the source in place, which the second attempt relies on.
    QVERIFY(fileops::occupied(path("from")));

    fixtures::makeFolder(path("sub"));
    QVERIFY(byLink ? fileops::moveByLink(path("from"), path("sub/to"))
                   : fileops::moveNoReplace(path("from"), path("sub/to")));
    QVERIFY(!fileops::occupied(path("from")));
    QCOMPARE(lstatOf(path("sub/to")).st_ino, inode);
    QCOMPARE(fixtures::readFile(path("target.jpg")), QByteArray("target"));
}

void TestFileOps::moveNeverReplaces_data() {
    QTest::addColumn<bool>("byLink");
    QTest::addColumn<QString>("occupant");
    QTest::newRow("file") << false << "file";
    QTest::newRow("dangling link") << false << "dangling";
    QTest::newRow("empty folder") << false << "folder";
    QTest::newRow("file, by link") << true << "file";
    QTest::newRow("dangling link, by link") << true << "dangling";
}

void TestFileOps::moveNeverReplaces() {
    QFETCH(bool, byLink);
    QFETCH(QString, occupant);
    fixtures::writeFile(path("a.jpg"), "a");
    if (occupant == "file")
        fixtures::writeFile(path("b.jpg"), "b");
    if (occupant == "dangling")
        fixtures::symlinkTo(path("gone"), path("b.jpg"));
    if (occupant == "folder")
        fixtures::makeFolder(path("b.jpg"));

    const Status moved = byLink ? fileops::moveByLink(path("a.jpg"), path("b.jpg"))
                                : fileops::moveNoReplace(path("a.jpg"), path("b.jpg"));
    QVERIFY(!moved);
    // The same kind is expected for every occupant. A plain rename would silently replace the file
    // and the dangling link, and would report EISDIR for the folder.
    QCOMPARE(moved.error().kind(), Error::Kind::fileExists);
    QCOMPARE(fixtures::readFile(path("a.jpg")), QByteArray("a"));
    if (occupant == "file")
        QCOMPARE(fixtures::readFile(path("b.jpg")), QByteArray("b"));
    // Uses occupied because a dangling link counts as something at the path, though it leads to no
    // file.
    QVERIFY(fileops::occupied(path("b.jpg")));
}

void TestFileOps::moveOfMissingSourceSaysSo() {
    const Status moved = fileops::moveNoReplace(path("missing.jpg"), path("b.jpg"));
    QVERIFY(!moved);
    // Neither path exists here, so the error must name the source and not the target, which is
    // free as it should be.
    QCOMPARE(moved.error().kind(), Error::Kind::noSuchFile);
    QCOMPARE(moved.error().path(), path("missing.jpg"));
}

void TestFileOps::moveAcrossFileSystemsIsRefused() {
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/morvane-test-XXXXXX"));
    // The test needs two different device numbers. It is skipped if no folder can be made in
    // /dev/shm or if both folders lie on one file system.
    if (!elsewhere.isValid() || lstatOf(elsewhere.path()).st_dev == lstatOf(m_dir->path()).st_dev)
        QSKIP("needs a second file system at /dev/shm");
    fixtures::writeFile(path("a.jpg"), "a");
    const Status moved = fileops::moveNoReplace(path("a.jpg"), elsewhere.filePath("a.jpg"));
    QVERIFY(!moved);
    // EXDEV is what the system reports for a rename between file systems. The move must pass it on
    // and not fall back to copying, so the source stays and nothing appears at the target.
    QCOMPARE(moved.error().code(), EXDEV);
    QVERIFY2(moved.error().message().contains("another disk"), qPrintable(moved.error().message()));
    QCOMPARE(fixtures::readFile(path("a.jpg")), QByteArray("a"));
    QVERIFY(!fileops::occupied(elsewhere.filePath("a.jpg")));
}

void TestFileOps::atomicWriteReplacesWhole() {
    QVERIFY(fileops::writeAtomically(path(".records.json"), "first"));
    const ino_t first = lstatOf(path(".records.json")).st_ino;
    QVERIFY(fileops::writeAtomically(path(".records.json"), "second"));
    QCOMPARE(fixtures::readFile(path(".records.json")), QByteArray("second"));
    // A new inode shows that the second write made a new file and put it in the old one's place,
    // so a reader that has the old file open keeps its whole content. Writing in place would keep
    // the number.
    QVERIFY(lstatOf(path(".records.json")).st_ino != first);
    // The name is the only one in the folder, so no temporary file is left over.
    QCOMPARE(fixtures::listNames(m_dir->path()), QStringList{".records.json"});
}

void TestFileOps::atomicWriteRefusesLinks() {
    fixtures::writeFile(path("elsewhere.json"), "theirs");
    fixtures::symlinkTo(path("elsewhere.json"), path(".records.json"));
    QVERIFY(!fileops::writeAtomically(path(".records.json"), "mine"));
    // Rules out both ways of getting past the link: a rename would have replaced it, and an open
    // that follows it would have changed elsewhere.json.
    QVERIFY(QFileInfo(path(".records.json")).isSymLink());
    QCOMPARE(fixtures::readFile(path("elsewhere.json")), QByteArray("theirs"));
    QCOMPARE(fixtures::listNames(m_dir->path()), QStringList({".records.json", "elsewhere.json"}));
}

void TestFileOps::failedAtomicWriteKeepsOldFile() {
    QVERIFY(fileops::writeAtomically(path(".records.json"), "old"));
    {
        // Set only after the first write, whose 3 bytes would fit anyway. The new content has 27
        // bytes, so writing it fails partway; the old file must survive, and nothing half-written
        // may stay beside it.
        fixtures::FileSizeLimit limit(4);
        QVERIFY(!fileops::writeAtomically(path(".records.json"), "much longer than four bytes"));
    }
    QCOMPARE(fixtures::readFile(path(".records.json")), QByteArray("old"));
    QCOMPARE(fixtures::listNames(m_dir->path()), QStringList{".records.json"});
    // The missing folder is not made on the way; the write fails instead.
    QVERIFY(!fileops::writeAtomically(path("missing/.records.json"), "new"));
}

// A lone surrogate would be encoded as U+FFFD: every primitive must refuse the path instead of
// acting on the file that really has U+FFFD in its name.
void TestFileOps::pathsWithoutBytesReachNoFile_data() {
    QTest::addColumn<QString>("operation");
    // Each row's name is also the operation that the test runs for it.
    for (const char* operation : {"copy from", "copy to", "move from", "move to", "link from",
                                  "write", "make folder", "exists", "trash"})
        QTest::newRow(operation) << QString(operation);
}

void TestFileOps::pathsWithoutBytesReachNoFile() {
    QFETCH(QString, operation);
    // Both names would become the same bytes on disk if the lone surrogate were encoded as U+FFFD,
    // so an operation on lone that got through would hit this file.
    const QString real = path("\ufffd.jpg");
    const QString lone = path(QString(QChar(0xd800)) + ".jpg");
    fixtures::writeFile(real, "the real file");
    fixtures::writeFile(path("other.jpg"), "other");
    // Taken after both files are made, so that any entry added or removed by the operation shows
    // as a difference.
    const QStringList before = fixtures::listNames(m_dir->path());
    bool refused = false;
    // Where an operation takes two paths, the other one is valid: an existing source or a free
    // target. A refusal can then only come from the lone surrogate. The last branch serves the
    // "exists" row, where both queries must say no although the file with U+FFFD in its name is
    // there.
    if (operation == "copy from")
        refused = !fileops::copyNoReplace(lone, path("copy.jpg"));
    else if (operation == "copy to")
        refused = !fileops::copyNoReplace(path("other.jpg"), lone);
    else if (operation == "move from")
        refused = !fileops::moveNoReplace(lone, path("moved.jpg"));
    else if (operation == "move to")
        refused = !fileops::moveNoReplace(path("other.jpg"), lone);
    else if (operation == "link from")
        refused = !fileops::moveByLink(lone, path("moved.jpg"));
    else if (operation == "write")
        refused = !fileops::writeAtomically(lone, "over it");
    else if (operation == "make folder")
        refused = !fileops::makeFolder(path(QString(QChar(0xdc00))));
    else if (operation == "trash")
        refused = !Trash::moveToTrash(lone);
    else
        refused = !fileops::exists(lone) && !fileops::occupied(lone);
    QVERIFY(refused);
    // Being refused is not enough: an operation could report failure after it had already acted.
    // The listing shows made, moved or trashed entries, and the two reads show overwritten
    // content.
    QCOMPARE(fixtures::listNames(m_dir->path()), before);
    QCOMPARE(fixtures::readFile(real), QByteArray("the real file"));
    QCOMPARE(fixtures::readFile(path("other.jpg")), QByteArray("other"));
}

MORVANE_TEST_MAIN(TestFileOps)
#include "test_file_ops.moc"
