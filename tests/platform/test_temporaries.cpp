/*
 * Checks the names Temporaries gives out and which files its clean-up removes. A name carries a
 * prefix, the id of the current boot and the id of the owning process, which is enough to tell
 * later whether the owner is gone. Each data row builds one name, and the test puts it in a folder
 * beside an ordinary file, runs removeLeftovers and compares what is left.
 */
#include "platform/temporaries.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString copyPrefix = QStringLiteral(".morvane-copy-");
const QString recordPrefix = QStringLiteral(".velto-selections.json.tmp-");

// Dashes separate the parts of a temporary name, so they are taken out of the boot id, as is the
// line end.
QString bootId() {
    return QString::fromLatin1(
        fixtures::readFile("/proc/sys/kernel/random/boot_id").trimmed().replace('-', ""));
}

// Changing one digit keeps the id well formed but sure to differ: a leading 0 becomes 1, anything
// else becomes 0.
QString earlierBoot() {
    QString boot = bootId();
    boot[0] = boot[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return boot;
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = fork();
    // _exit ends the child without running the exit handlers it inherited from the test.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child keeps its process id and could pass for a live one.
    waitpid(child, nullptr, 0);
    return child;
}

QString owned(const QString& prefix, const QString& boot, const QString& pid) {
    return prefix + boot + "-" + pid + "-0123456789ab";
}

} // namespace

class TestTemporaries : public QObject {
    Q_OBJECT
private slots:
    void namesCarryTheirLiveOwner();
    void onlyLeftoversOfGoneOwnersGo_data();
    void onlyLeftoversOfGoneOwnersGo();
};

void TestTemporaries::namesCarryTheirLiveOwner() {
    const QString first = Temporaries::name(copyPrefix);
    const QString second = Temporaries::name(copyPrefix);
    QVERIFY(first != second);
    // The closing dash keeps process 123 from matching a name made for 1234.
    QVERIFY2(first.startsWith(copyPrefix + bootId() + "-" + QString::number(getpid()) + "-"),
             qPrintable(first));
    QVERIFY(!Temporaries::isLeftover(first.toStdString(), copyPrefix.toStdString()));
}

void TestTemporaries::onlyLeftoversOfGoneOwnersGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // "file", "link" or "folder"
    QTest::addColumn<bool>("removed");
    const QString boot = bootId();
    const QString self = QString::number(getpid());
    const QString ended = QString::number(endedProcess());
    QTest::newRow("copy of an ended process") << owned(copyPrefix, boot, ended) << "file" << true;
    QTest::newRow("record write of an ended process")
        << owned(recordPrefix, boot, ended) << "file" << true;
    // The process id is this test's own and alive, so only the differing boot can mark the file as
    // left over.
    QTest::newRow("earlier boot, though its id runs now")
        << owned(copyPrefix, earlierBoot(), self) << "file" << true;
    QTest::newRow("live process") << owned(copyPrefix, boot, self) << "file" << false;
    // Process 1 normally belongs to root, so an ordinary user may not signal it, yet it is alive.
    QTest::newRow("process of another user") << owned(copyPrefix, boot, "1") << "file" << false;
    QTest::newRow("another prefix: a file being renamed")
        << owned(".morvane-rename-", boot, ended) << "file" << false;
    QTest::newRow("record file of another name")
        << owned(".velto-selections.json.bak-", boot, ended) << "file" << false;
    QTest::newRow("no owner") << copyPrefix + boot << "file" << false;
    QTest::newRow("user's own name") << recordPrefix + "backup"
                                     << "file" << false;
    QTest::newRow("upper-case boot") << owned(copyPrefix, boot.toUpper(), ended) << "file" << false;
    // To kill, 0 and -1 mean groups of processes rather than one, so neither can name an owner.
    QTest::newRow("pid 0") << owned(copyPrefix, boot, "0") << "file" << false;
    QTest::newRow("pid -1") << owned(copyPrefix, boot, "-1") << "file" << false;
    QTest::newRow("pid with a leading zero")
        << owned(copyPrefix, boot, "0" + ended) << "file" << false;
    // Linux process ids stay within seven digits, and this one has eight.
    QTest::newRow("pid too long") << owned(copyPrefix, boot, "12345678") << "file" << false;
    // This row and the next have a name that would be removed as a file; only the kind of entry
    // saves them.
    QTest::newRow("link") << owned(copyPrefix, boot, ended) << "link" << false;
    QTest::newRow("folder") << owned(copyPrefix, boot, ended) << "folder" << false;
}

void TestTemporaries::onlyLeftoversOfGoneOwnersGo() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString folder = dir.filePath("Liked");
    const QString path = folder + "/" + name;
    fixtures::writeFile(folder + "/IMG_1.jpg", "a copy");
    // Lies outside the cleaned folder, to show that a link's target is left alone.
    fixtures::writeFile(dir.filePath("target.jpg"), "elsewhere");
    if (kind == "link")
        fixtures::symlinkTo(dir.filePath("target.jpg"), path);
    else if (kind == "folder")
        fixtures::makeFolder(path);
    else
        fixtures::writeFile(path, "part of a copy");

    QVERIFY(Temporaries::removeLeftovers(folder, {copyPrefix, recordPrefix}));
    QStringList expected = removed ? QStringList{"IMG_1.jpg"} : QStringList({"IMG_1.jpg", name});
    QStringList present = fixtures::listNames(folder);
    expected.sort();
    present.sort();
    QCOMPARE(present, expected);
    QCOMPARE(fixtures::readFile(dir.filePath("target.jpg")), QByteArray("elsewhere"));
    // Finding nothing to remove still gives true in the rows above; a folder that doesn't exist
    // gives false.
    QVERIFY(!Temporaries::removeLeftovers(dir.filePath("missing"), {copyPrefix}));
}

MORVANE_TEST_MAIN(TestTemporaries)
#include "test_temporaries.moc"
