#include "platform/file_ops.h"
#include "platform/trash.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What another freedesktop client lists: "date time original-path" per line.
std::optional<QStringList> listedByAnotherClient() {
    if (QStandardPaths::findExecutable(QStringLiteral("trash-list")).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(QStringLiteral("trash-list"), {});
    process.waitForFinished(30000);
    QStringList paths;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.size() > 20)
            paths.append(line.mid(20));
    }
    return paths;
}

QMap<QString, QString> infoOf(const QString& trashed) {
    const QString folder = QFileInfo(trashed).dir().absolutePath();
    const QString info = QFileInfo(folder).dir().absoluteFilePath(
        "info/" + QFileInfo(trashed).fileName() + ".trashinfo");
    QMap<QString, QString> fields;
    const QList<QByteArray> lines = fixtures::readFile(info).split('\n');
    if (lines.isEmpty() || lines.first() != "[Trash Info]")
        return fields;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            fields.insert(QString::fromUtf8(line.left(equals)),
                          QString::fromLatin1(line.mid(equals + 1)));
    }
    return fields;
}

dev_t deviceOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_dev;
}

} // namespace

class TestTrash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void trashedFileIsListedWithItsPlace_data();
    void trashedFileIsListedWithItsPlace();
    void sameNameTwiceGetsTwoPlaces();
    void putBackRestoresAndForgets();
    void putBackNeverReplaces();
    void linkIsTrashedNotItsTarget();
    void otherFileSystemUsesItsTopTrash();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTrash::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestTrash::trashedFileIsListedWithItsPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "IMG_1.jpg";
    QTest::newRow("space, percent, accents, hash") << "Ağaç 100% #1.jpg";
    QTest::newRow("folder") << "Album";
}

void TestTrash::trashedFileIsListedWithItsPlace() {
    QFETCH(QString, name);
    const QString original = m_dir->filePath(name);
    if (name == "Album")
        fixtures::writeFile(original + "/inside.jpg", "inside");
    else
        fixtures::writeFile(original, "photo bytes");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    const Result<QString> trashed = Trash::moveToTrash(original);
    QVERIFY2(trashed, qPrintable(trashed ? QString() : trashed.error().message()));
    QVERIFY(!fileops::occupied(original));
    QCOMPARE(QFileInfo(*trashed).dir().absolutePath(), Trash::homeTrash() + "/files");
    QVERIFY(Trash::homeTrash().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));

    const QMap<QString, QString> info = infoOf(*trashed);
    QVERIFY(!info.value("Path").contains(' '));
    QCOMPARE(QUrl::fromPercentEncoding(info.value("Path").toLatin1()), original);
    const QDateTime deleted = QDateTime::fromString(info.value("DeletionDate"), Qt::ISODate);
    QVERIFY(deleted >= before && deleted <= QDateTime::currentDateTime());

    const auto listed = listedByAnotherClient();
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
    QVERIFY(*first != *second);
    QCOMPARE(fixtures::readFile(*first), QByteArray("first"));
    QCOMPARE(fixtures::readFile(*second), QByteArray("second"));
    QCOMPARE(QUrl::fromPercentEncoding(infoOf(*second).value("Path").toLatin1()),
             m_dir->filePath("b/x.jpg"));
}

void TestTrash::putBackRestoresAndForgets() {
    QByteArray content(300000, '\0');
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 241);
    const QString original = m_dir->filePath("clip.mov");
    fixtures::writeFile(original, content);
    const Result<QString> trashed = Trash::moveToTrash(original);
    QVERIFY(trashed);

    QVERIFY(Trash::putBack(*trashed, original));
    QCOMPARE(fixtures::readFile(original), content);
    QVERIFY(!fileops::occupied(*trashed));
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
    fixtures::writeFile(original, "new file in its place");

    const Status back = Trash::putBack(*trashed, original);
    QVERIFY(!back);
    QCOMPARE(back.error().kind(), Error::Kind::fileExists);
    QCOMPARE(fixtures::readFile(original), QByteArray("new file in its place"));
    QCOMPARE(fixtures::readFile(*trashed), QByteArray("trashed"));
    QVERIFY(!infoOf(*trashed).isEmpty());
}

void TestTrash::linkIsTrashedNotItsTarget() {
    fixtures::writeFile(m_dir->filePath("target.jpg"), "target");
    fixtures::symlinkTo(m_dir->filePath("target.jpg"), m_dir->filePath("link.jpg"));
    const Result<QString> trashed = Trash::moveToTrash(m_dir->filePath("link.jpg"));
    QVERIFY(trashed);
    QVERIFY(QFileInfo(*trashed).isSymLink());
    QCOMPARE(fixtures::readFile(m_dir->filePath("target.jpg")), QByteArray("target"));
}

void TestTrash::otherFileSystemUsesItsTopTrash() {
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/morvane-test-XXXXXX"));
    if (!elsewhere.isValid() || deviceOf(elsewhere.path()) == deviceOf(Trash::homeTrash()) ||
        deviceOf("/dev") == deviceOf("/dev/shm"))
        QSKIP("needs /dev/shm to be a mounted file system of its own");
    const QString original = elsewhere.filePath("a b.jpg");
    fixtures::writeFile(original, "on another disk");

    const Result<QString> trashed = Trash::moveToTrash(original);
    QVERIFY2(trashed, qPrintable(trashed ? QString() : trashed.error().message()));
    const QString trash = "/dev/shm/.Trash-" + QString::number(::getuid());
    QVERIFY2(trashed->startsWith(trash + "/files/"), qPrintable(*trashed));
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
