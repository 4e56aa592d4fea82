/*
 * Checks digest, which hashes a file's content or refuses the entry, and fingerprint, which
 * describes an entry so that a change can be noticed. Digests are compared with Qt's own SHA-256,
 * refusals with the error's kind and details. The fingerprint tests take one before and one after
 * a change, and first wait for the file system's clock to move on, since time stamps could
 * otherwise stay equal. The folder is shared by all tests of the class, so each uses its own file
 * names.
 */
#include "platform/digest.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link gives its own time and not its target's. If the call fails, the zeroed
// struct gives a time of zero.
timespec changeTime(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_ctim;
}

// Time stamps have nanoseconds, but the file system's clock ticks coarser: a change within the
// tick of the write would keep them. Waits until a file written now is stamped later than path.
bool fileClockMovedPast(const QString& path) {
    const timespec then = changeTime(path);
    const QString probe = path + ".tick";
    // Each poll rewrites the probe and so stamps it anew. The probe lies beside path to be stamped
    // by the same file system. The result is false if the stamp has not moved when qWaitFor times
    // out.
    const bool moved = QTest::qWaitFor([&] {
        fixtures::writeFile(probe);
        const timespec now = changeTime(probe);
        return now.tv_sec != then.tv_sec || now.tv_nsec != then.tv_nsec;
    });
    QFile::remove(probe);
    return moved;
}

} // namespace

class TestDigest : public QObject {
    Q_OBJECT
private slots:
    void digestOfContent_data();
    void digestOfContent();
    void refusedEntries_data();
    void refusedEntries();
    void unreadableFileIsNoPermission();
    void fingerprintIsTheLinkItself();
    void fingerprintMovesWithEveryChange_data();
    void fingerprintMovesWithEveryChange();

private:
    QTemporaryDir m_dir;
};

void TestDigest::digestOfContent_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    // Crosses the 1 MiB read size twice and ends in a partial chunk.
    QByteArray large(2 * 1024 * 1024 + 12345, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1 MiB, so chunks differ: the
    // first starts with 0, the second with 101 (1048576 leaves 149, and 149 * 31 % 251 is 101). A
    // chunk hashed twice or out of order would change the digest.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 % 251);
    QTest::newRow("several chunks") << large;
}

void TestDigest::digestOfContent() {
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QTest::currentDataTag());
    fixtures::writeFile(path, content);
    const Result<QString> result = digest(path);
    QVERIFY(result);
    QCOMPARE(*result, QString::fromLatin1(
                          QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // A fixed digest checks this row without relying on QCryptographicHash for the expected value.
    if (content.isEmpty())
        QCOMPARE(*result,
                 QString("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

void TestDigest::refusedEntries_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("missing") << "missing" << int(Error::Kind::noSuchFile) << "no such file";
    QTest::newRow("link to a file") << "link" << int(Error::Kind::noPermission) << "symbolic link";
    QTest::newRow("directory") << "folder" << int(Error::Kind::gallery) << "";
    // Opening a FIFO must neither block nor hash what a writer would send.
    QTest::newRow("fifo") << "fifo" << int(Error::Kind::gallery) << "";
}

void TestDigest::refusedEntries() {
    QFETCH(QString, entry);
    QFETCH(int, kind);
    QFETCH(QString, messagePart);
    const QString target = m_dir.filePath("target.jpg");
    fixtures::writeFile(target, "photo");
    const QString path = m_dir.filePath(entry);
    if (entry == "link")
        fixtures::symlinkTo(target, path);
    if (entry == "folder")
        fixtures::makeFolder(path);
    // No writer ever opens this FIFO, so a plain blocking open for reading would hang the test.
    if (entry == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    const Result<QString> result = digest(path);
    QVERIFY(!result);
    QCOMPARE(int(result.error().kind()), kind);
    // Gallery errors are told apart by their case; the other kinds must name the path that was
    // refused.
    if (result.error().kind() == Error::Kind::gallery)
        QVERIFY(result.error().is(GalleryError::changedCopy));
    else
        QCOMPARE(result.error().path(), path);
    QVERIFY2(result.error().message().contains(messagePart), qPrintable(result.error().message()));
}

void TestDigest::unreadableFileIsNoPermission() {
    const QString path = m_dir.filePath("locked.jpg");
    fixtures::writeFile(path, "photo");
    ::chmod(QFile::encodeName(path).constData(), 0);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
    // Permission bits do not stop root, so the check runs as another user. Mode 0711 on the folder
    // lets that user pass through it, which leaves the file's own mode as the reason for the
    // refusal. The number tells which step failed: 1 the digest succeeded, 2 the error has another
    // kind, 3 the message does not mention permission.
    const int outcome = fixtures::asUnprivilegedUser([&] {
        const Result<QString> result = digest(path);
        if (result)
            return 1;
        if (result.error().kind() != Error::Kind::noPermission)
            return 2;
        return result.error().message().contains("permission") ? 0 : 3;
    });
    QCOMPARE(outcome, 0);
}

void TestDigest::fingerprintIsTheLinkItself() {
    QVERIFY(!fingerprint(m_dir.filePath("nothing here")));
    const QString dangling = m_dir.filePath("dangling");
    fixtures::symlinkTo(m_dir.filePath("nothing here"), dangling);
    // The link's target does not exist, so a fingerprint that followed the link would come back
    // empty.
    const std::optional<Fingerprint> link = fingerprint(dangling);
    QVERIFY(link);
    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(dangling).constData(), &info), 0);
    // The first three values are the device, the inode and the size. For a link, the size is the
    // length of the path it holds.
    QCOMPARE((*link)[0], qint64(info.st_dev));
    QCOMPARE((*link)[1], qint64(info.st_ino));
    QCOMPARE((*link)[2], qint64(info.st_size));
}

void TestDigest::fingerprintMovesWithEveryChange_data() {
    QTest::addColumn<QString>("change");
    // The control row: without it, a fingerprint that differs on every call would pass all the
    // others.
    QTest::newRow("nothing") << "";
    QTest::newRow("same bytes rewritten in place") << "rewrite";
    QTest::newRow("replaced by a new file") << "replace";
    QTest::newRow("touched") << "touch";
    QTest::newRow("permissions") << "chmod";
}

void TestDigest::fingerprintMovesWithEveryChange() {
    QFETCH(QString, change);
    const QString path = m_dir.filePath("watched.jpg");
    fixtures::writeFile(path, "photo");
    const std::optional<Fingerprint> before = fingerprint(path);
    QVERIFY(before);
    // Has to stand between the first fingerprint and the change. A change within the same clock
    // tick could leave the time stamps as they were.
    QVERIFY(fileClockMovedPast(path));
    if (change == "rewrite")
        fixtures::writeFile(path, "photo");
    if (change == "replace") {
        fixtures::writeFile(path + ".new", "photo");
        // The bytes stay the same, but the name now leads to another inode.
        QCOMPARE(::rename(QFile::encodeName(path + ".new").constData(),
                          QFile::encodeName(path).constData()),
                 0);
    }
    // A null time argument sets both access and modification time to now.
    if (change == "touch")
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0), 0);
    // Changes neither the bytes nor the modification time, so the fingerprint has to take in more
    // than those to notice it.
    if (change == "chmod")
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    // One comparison serves all rows: the fingerprints must be equal exactly when no change was
    // made.
    QCOMPARE(fingerprint(path) == before, change.isEmpty());
}

MORVANE_TEST_MAIN(TestDigest)
#include "test_digest.moc"
