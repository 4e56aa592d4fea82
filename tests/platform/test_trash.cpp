/*
 * Moves real files to the trash and back and checks the result on disk. A trashed item is a pair:
 * the content under files and a record of its original place under info, which infoOf reads back.
 * Files normally go to the home trash below XDG_DATA_HOME, while one on another file system goes
 * to a .Trash-uid folder at the top of that system. Where trash-list is installed, its listing
 * confirms that other programs understand the records. Tests that need a second file system are
 * skipped where there is none.
 */
#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What another freedesktop client lists: "date time original-path" per line.
std::optional<QStringList> listedByAnotherClient() {
    // No value means the tool is absent, which callers must keep apart from an empty list, meaning
    // that nothing was listed.
    if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(QStringLiteral("trash-list"), {});
    process.waitForFinished(30000);
    QStringList paths;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // The date takes 10 characters, the time 8, and a space follows each, so the path starts
        // at index 20. Shorter lines, such as the empty one after the last line end, hold no path.
        if (line.size() > 20)
            paths.append(line.mid(20));
    }
    return paths;
}

// Goes from T/files/x.jpg to T/info/x.jpg.trashinfo. The map is empty when the header isn't there,
// and the tests take an empty map as the sign that the record is gone.
QMap<QString, QString> infoOf(const QString& trashed) {
    const QString folder = QFileInfo(trashed).dir().absolutePath();
    const QString info = QFileInfo(folder).dir().absoluteFilePath(
        "info/" + QFileInfo(trashed).fileName() + ".trashinfo");
    QMap<QString, QString> fields;
    const QList<QByteArray> lines = fixtures::readFile(info).split('\n');
    if (lines.isEmpty() || lines.first() != "[Trash Info]")
        return fields;
    for (const QByteArray& line : lines.mid(1)) {
        // Splitting at the first equals sign keeps later ones in the value, and lines without a
        // key are dropped. Values stay percent-encoded, so callers decode Path themselves.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            fields.insert(QString::fromUtf8(line.left(equals)),
                          QString::fromLatin1(line.mid(equals + 1)));
    }
    return fields;
}

// Two paths lie on the same file system when these numbers are equal. The struct starts zeroed, so
// a path that stat fails on gives 0.
dev_t deviceOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_dev;
}

// A file system of the test's own: a tmpfs mounted on an empty folder, and gone with all it holds
// when the test ends.
class MountedTmpfs {
public:
    // Mounting usually needs privileges that a test run lacks, so a failure is recorded rather
    // than thrown. Callers must look at failure() before using path(), which otherwise names a
    // plain folder or none.
    MountedTmpfs() {
        if (!m_dir.isValid()) {
            m_failure = QStringLiteral("no folder to mount on");
            return;
        }
        const QByteArray path = QFile::encodeName(m_dir.path());
        // The size limit bounds the memory that the test's files can take.
        if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") != 0)
            m_failure = QStringLiteral("can't mount a tmpfs here: %1").arg(std::strerror(errno));
    }
    // This body runs before m_dir is destroyed, so the folder is free of its mount by the time it
    // is deleted. MNT_DETACH lets the unmount go through even while something still has a file
    // open there.
    ~MountedTmpfs() {
        if (m_failure.isEmpty())
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    QString path() const { return m_dir.path(); }
    // Why there is no file system of its own; empty when it is mounted.
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_dir;
    QString m_failure;
};

QString repeated(const QString& text, int times) {
    QString result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

} // namespace

class TestTrash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void trashedFileIsListedWithItsPlace_data();
    void trashedFileIsListedWithItsPlace();
    void sameNameTwiceGetsTwoPlaces();
    void longNamesAreCutInTheTrashOnly_data();
    void longNamesAreCutInTheTrashOnly();
    void putBackRestoresAndForgets();
    void putBackNeverReplaces();
    void linkIsTrashedNotItsTarget();
    void otherFileSystemUsesItsTopTrash();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test function and each data row; the assignment deletes the previous folder
// with whatever was left in it.
void TestTrash::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestTrash::trashedFileIsListedWithItsPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "IMG_1.jpg";
    // The space, the percent sign, the hash and the accented letters all need encoding in the
    // record, and the percent sign also shows up a value encoded or decoded twice.
    QTest::newRow("space, percent, accents, hash") << "Ağaç 100% #1.jpg";
    QTest::newRow("folder") << "Album";
}

void TestTrash::trashedFileIsListedWithItsPlace() {
    QFETCH(QString, name);
    const QString original = m_dir->filePath(name);
    // The folder row gets a file inside, so that a folder with content is moved and not just an
    // empty one.
    if (name == "Album")
        fixtures::writeFile(original + "/inside.jpg", "inside");
    else
        fixtures::writeFile(original, "photo bytes");
    // The record keeps whole seconds, so a file trashed within the current second could seem older
    // than the start of the test. One second of slack prevents that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    const Result<QString> trashed = Trash::moveToTrash(original);
    // The message may be worked out even when the check passes, and a successful result has no
    // error to ask, hence the conditional.
    QVERIFY2(trashed, qPrintable(trashed ? QString() : trashed.error().message()));
    QVERIFY(!fileops::occupied(original));
    QCOMPARE(QFileInfo(*trashed).dir().absolutePath(), Trash::homeTrash() + "/files");
    // Makes sure the trash in use is the one below the test's data folder and not the one in the
    // user's real home.
    QVERIFY(Trash::homeTrash().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));

    const QMap<QString, QString> info = infoOf(*trashed);
    // A raw space would show that the path was written without encoding; decoding must then give
    // back the full original path.
    QVERIFY(!info.value("Path").contains(' '));
    QCOMPARE(QUrl::fromPercentEncoding(info.value("Path").toLatin1()), original);
    const QDateTime deleted = QDateTime::fromString(info.value("DeletionDate"), Qt::ISODate);
    QVERIFY(deleted >= before && deleted <= QDateTime::currentDateTime());

    const auto listed = listedByAnotherClient();
    // Skipping comes last, so the checks above have already run on machines without the tool.
    if (!listed)
        QSKIP("trash-list is not installed");
    QVERIFY2(listed->contains(original), qPrintable(listed->join('\n')));
}

void TestTrash::sameNameTwiceGetsTwoPlaces() {
    fixtures::writeFile(m_dir->filePath("a/x.jpg"), "first");
    fixtures::writeFile(m_dir->filePath("b/x.jpg"), "second");
    const Result<QString> first = Trash::moveToTrash(m_dir->filePath("a/x.jpg"));
    const Result<QString> second = Trash::moveToTrash(m_dir->filePath("b/x.jpg"));
    QVERIFY(first && second);
    // Both files are called x.jpg, so the second must get another name in the trash instead of
    // replacing the first.
    QVERIFY(*first != *second);
    QCOMPARE(fixtures::readFile(*first), QByteArray("first"));
    QCOMPARE(fixtures::readFile(*second), QByteArray("second"));
    QCOMPARE(QUrl::fromPercentEncoding(infoOf(*second).value("Path").toLatin1()),
             m_dir->filePath("b/x.jpg"));
}

void TestTrash::longNamesAreCutInTheTrashOnly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ownFileSystem");
    // 82 letters of three bytes each and ".jpg": 250 bytes.
    const QString chinese = repeated(QStringLiteral("海边日落旅行照片"), 11).left(82) + ".jpg";
    // Two letters of one byte, 83 of three and ".jpg": 255 bytes.
    const QString longest = "ab" + repeated(QStringLiteral("山"), 83) + ".jpg";
    // Letters with a separate accent, which must stay with its letter.
    const QString accents = "ab" + repeated(QStringLiteral("e\u0301"), 83) + ".jpg";
    // 255 bytes without an extension.
    const QString bare = QString(255, 'f');
    // Each row runs on both kinds of trash, since the place and the form of the recorded path
    // differ between them. In the accents row a letter takes one byte and its accent two, so 2 +
    // 83 × 3 + 4 makes 255 bytes as well.
    for (const bool own : {false, true}) {
        const char* place = own ? ", another file system" : ", home";
        QTest::addRow("250 bytes%s", place) << chinese << own;
        QTest::addRow("255 bytes%s", place) << longest << own;
        QTest::addRow("255 bytes, accents%s", place) << accents << own;
        QTest::addRow("255 bytes, no extension%s", place) << bare << own;
    }
}

// Every name the file system takes can be trashed: the entry's name in the trash loses the end of
// its stem so that its info file's name fits too, two such entries still get names of their own,
// and put back gives each its full name again.
void TestTrash::longNamesAreCutInTheTrashOnly() {
    QFETCH(QString, name);
    QFETCH(bool, ownFileSystem);
    // Declared outside the condition so that the mount lasts until the test ends, not just until
    // the block closes.
    std::optional<MountedTmpfs> mounted;
    QString root = m_dir->path();
    if (ownFileSystem) {
        mounted.emplace();
        if (!mounted->failure().isEmpty())
            QSKIP(qPrintable(mounted->failure()));
        root = mounted->path();
    }
    // A name with no dot, or with its only dot in front, counts as having no extension. The empty
    // string then passes the endsWith check and cuts nothing off below.
    const qsizetype dot = name.lastIndexOf('.');
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QStringList originals{root + "/a/" + name, root + "/b/" + name};
    // Each file holds its own path, so two files of the same name can't be mixed up unnoticed when
    // they are put back.
    for (const QString& original : originals)
        fixtures::writeFile(original, original.toUtf8());

    QStringList trashed;
    for (const QString& original : originals) {
        const Result<QString> entry = Trash::moveToTrash(original);
        QVERIFY2(entry, qPrintable(entry ? QString() : entry.error().message()));
        QVERIFY(!fileops::occupied(original));
        trashed.append(*entry);
    }
    QVERIFY(trashed.at(0) != trashed.at(1));
    const QString trash =
        ownFileSystem ? root + "/.Trash-" + QString::number(::getuid()) : Trash::homeTrash();
    for (int i = 0; i < 2; ++i) {
        const QString entry = QFileInfo(trashed.at(i)).fileName();
        QCOMPARE(trashed.at(i), trash + "/files/" + entry);
        // A file name may take 255 bytes and ".trashinfo" uses 10 of them, leaving 245 for the
        // entry. Names of 250 and 255 bytes therefore have to be cut.
        QVERIFY2(entry.toUtf8().size() + qsizetype(strlen(".trashinfo")) <= 255, qPrintable(entry));
        QVERIFY2(entry.endsWith(extension), qPrintable(entry));
        // The second entry is numbered before its extension.
        QString kept = entry.chopped(extension.size());
        // For the second entry, abc.2.jpg becomes abc.2 without its extension and then abc, the
        // part kept from the original name.
        if (i == 1) {
            QVERIFY2(kept.endsWith(".2"), qPrintable(entry));
            kept.chop(2);
        }
        QVERIFY2(!kept.isEmpty() && name.startsWith(kept), qPrintable(entry));
        // Looks at the first character that was cut off. If it were a combining accent, the cut
        // would have parted it from its letter. The index is valid because the kept part is
        // shorter than the name.
        QVERIFY(name.at(kept.size()).category() != QChar::Mark_NonSpacing);
        // On the mounted file system the recorded path leaves out the root and its slash, giving
        // a/name; the home trash records the absolute path.
        QCOMPARE(QUrl::fromPercentEncoding(infoOf(trashed.at(i)).value("Path").toLatin1()),
                 ownFileSystem ? originals.at(i).mid(root.size() + 1) : originals.at(i));
    }
    if (!ownFileSystem) {
        if (const auto listed = listedByAnotherClient())
            QVERIFY2(listed->contains(originals.at(0)) && listed->contains(originals.at(1)),
                     qPrintable(listed->join('\n')));
    }

    for (int i = 0; i < 2; ++i) {
        QVERIFY(Trash::putBack(trashed.at(i), originals.at(i)));
        QCOMPARE(fixtures::readFile(originals.at(i)), originals.at(i).toUtf8());
        QVERIFY(infoOf(trashed.at(i)).isEmpty());
    }
}

void TestTrash::putBackRestoresAndForgets() {
    QByteArray content(300000, '\0');
    // The pattern repeats every 241 bytes, and 4096 is no multiple of that, so a block of that
    // size copied to its neighbour's place would change the content.
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 241);
    const QString original = m_dir->filePath("clip.mov");
    fixtures::writeFile(original, content);
    const Result<QString> trashed = Trash::moveToTrash(original);
    QVERIFY(trashed);

    QVERIFY(Trash::putBack(*trashed, original));
    QCOMPARE(fixtures::readFile(original), content);
    QVERIFY(!fileops::occupied(*trashed));
    // The record must go along with the entry, or other programs would go on listing a file that
    // is no longer in the trash.
    QVERIFY(infoOf(*trashed).isEmpty());
    const auto listed = listedByAnotherClient();
    if (listed)
        QVERIFY(!listed->contains(original));
}

void TestTrash::putBackNeverReplaces() {
    const QString original = m_dir->filePath("x.jpg");
    fixtures::writeFile(original, "trashed");
    const Result<QString> trashed = Trash::moveToTrash(original);
    QVERIFY(trashed);
    // Takes the original place again, so putting back could only succeed by replacing this file.
    fixtures::writeFile(original, "new file in its place");

    const Status back = Trash::putBack(*trashed, original);
    QVERIFY(!back);
    QCOMPARE(back.error().kind(), Error::Kind::fileExists);
    // After the refusal the new file, the trashed one and its record must all be intact, so the
    // file can still be put back later.
    QCOMPARE(fixtures::readFile(original), QByteArray("new file in its place"));
    QCOMPARE(fixtures::readFile(*trashed), QByteArray("trashed"));
    QVERIFY(!infoOf(*trashed).isEmpty());
}

void TestTrash::linkIsTrashedNotItsTarget() {
    fixtures::writeFile(m_dir->filePath("target.jpg"), "target");
    fixtures::symlinkTo(m_dir->filePath("target.jpg"), m_dir->filePath("link.jpg"));
    const Result<QString> trashed = Trash::moveToTrash(m_dir->filePath("link.jpg"));
    QVERIFY(trashed);
    // isSymLink looks at the entry itself, so this shows that the link was moved as a link and not
    // replaced by a copy of its target.
    QVERIFY(QFileInfo(*trashed).isSymLink());
    QCOMPARE(fixtures::readFile(m_dir->filePath("target.jpg")), QByteArray("target"));
}

void TestTrash::otherFileSystemUsesItsTopTrash() {
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/morvane-test-XXXXXX"));
    // The folder must exist, lie on another device than the home trash, and have /dev/shm as the
    // top of its file system. If /dev/shm were only a folder within /dev, the trash would not be
    // expected directly under it.
    if (!elsewhere.isValid() || deviceOf(elsewhere.path()) == deviceOf(Trash::homeTrash()) ||
        deviceOf("/dev") == deviceOf("/dev/shm"))
        QSKIP("needs /dev/shm to be a mounted file system of its own");
    const QString original = elsewhere.filePath("a b.jpg");
    fixtures::writeFile(original, "on another disk");

    const Result<QString> trashed = Trash::moveToTrash(original);
    QVERIFY2(trashed, qPrintable(trashed ? QString() : trashed.error().message()));
    const QString trash = "/dev/shm/.Trash-" + QString::number(::getuid());
    QVERIFY2(trashed->startsWith(trash + "/files/"), qPrintable(*trashed));
    // Neither the group nor other users may read this trash, as it stands in a folder that all
    // users share.
    QCOMPARE(QFileInfo(trash).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    // Relative to the top of its file system, so the trash still works when mounted elsewhere.
    QCOMPARE(QUrl::fromPercentEncoding(infoOf(*trashed).value("Path").toLatin1()),
             QFileInfo(elsewhere.path()).fileName() + "/a b.jpg");

    QVERIFY(Trash::putBack(*trashed, original));
    QCOMPARE(fixtures::readFile(original), QByteArray("on another disk"));
    // Leave the shared trash folders only when nothing else is in them.
    for (const char* sub : {"/files", "/info", ""})
        ::rmdir(QFile::encodeName(trash + sub).constData());
}

MORVANE_TEST_MAIN(TestTrash)
#include "test_trash.moc"
