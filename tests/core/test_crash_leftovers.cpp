// A liking process killed at any moment leaves hidden temporaries in the destination; the next
// process to use the destination removes them, and only them. A rename of a name's letter case
// killed halfway leaves the file hidden; the next open of its folder gives it a name again.
#include "core/case_rename.h"
#include "core/selection_store.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/temporaries.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

bool isTemporary(const QString& name) {
    // Two kinds count: copies in the making, and the files through which the likes record is
    // written.
    return name.startsWith(SelectionStore::copyPrefix) ||
           name.startsWith(fileops::temporaryPrefix(SelectionStore::likesFileName));
}

QStringList temporariesIn(const QString& folder) {
    QStringList found = fixtures::listNames(folder);
    found.removeIf([](const QString& name) { return !isTemporary(name); });
    return found;
}

// Watches a folder for new temporaries, so a writer can be stopped right after it made one.
class CreationWatch {
public:
    explicit CreationWatch(const QString& folder) {
        // Events queue up from the moment the watch is added, so a watch made before the writer
        // starts misses no creation.
        m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~CreationWatch() { ::close(m_fd); }

    // Waits until count temporaries have been created, or the writer ended; false on time out.
    bool waitFor(int count, const QProcess& writer) {
        // Aligned for inotify_event because the bytes read are accessed through that type.
        alignas(inotify_event) char buffer[4096];
        for (int seen = 0; seen < count;) {
            pollfd poller{m_fd, POLLIN, 0};
            // The ten seconds apply to each poll, not to the whole wait. A writer known to have
            // ended gives false as well.
            if (writer.state() == QProcess::NotRunning || ::poll(&poller, 1, 10000) <= 0)
                return false;
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && isTemporary(QFile::decodeName(event->name)))
                    ++seen;
                // Events vary in size: a fixed header is followed by len bytes of padded name, so
                // the next one starts after both.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    int m_fd = -1;
};

} // namespace

class TestCrashLeftovers : public QObject {
    Q_OBJECT
private slots:
    void killedWritersLeaveNothingBehind();
    void aKilledCaseRenameIsFinished_data();
    void aKilledCaseRenameIsFinished();
    void aRunningCaseRenameIsLeftAlone();
};

void TestCrashLeftovers::killedWritersLeaveNothingBehind() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("photos");
    const QString destination = dir.filePath("Liked");
    for (int i = 0; i < 3; ++i) {
        // Files of 4 MiB give a copy some length, so that a kill can land inside it. The fill
        // below counts in 32-bit words, hence the division by 4.
        QByteArray bytes(4 * 1024 * 1024, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                              bytes.size() / 4);
        fixtures::writeFile(folder + QString("/IMG_%1.jpg").arg(i), bytes);
    }
    fixtures::makeFolder(destination);

    int leftBehind = 0;
    for (int round = 0; round < 12; ++round) {
        // Made before the writer starts, so that its first temporary is counted.
        CreationWatch watch(destination);
        QProcess writer;
        writer.start(QStringLiteral(LIKE_WORKER), {folder, destination});
        QVERIFY(writer.waitForStarted());
        // Somewhere in the first few temporaries: in a copy, or in one of the record writes.
        const bool made = watch.waitFor(QRandomGenerator::global()->bounded(1, 7), writer);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished();
        // Checked only after the kill and the wait, so that a failure here doesn't leave the
        // endless writer running.
        QVERIFY2(made, qPrintable(writer.readAllStandardError()));
        leftBehind += static_cast<int>(temporariesIn(destination).size());
    }
    // A kill may fall when no temporary exists, so single rounds may leave none; without a
    // leftover in any round the clean-up below would pass without having done anything.
    QVERIFY2(leftBehind > 0, "no kill left a temporary, so nothing was tested");

    // This name is made by the running test process, so it stands for a copy still in progress and
    // must survive, unlike those of the killed writers.
    const QString live = destination + "/" + Temporaries::name(SelectionStore::copyPrefix);
    fixtures::writeFile(live, "a copy in the making");
    SelectionStore store(folder, destination);
    QVERIFY(store.records());
    QCOMPARE(temporariesIn(destination), QStringList{paths::lastComponent(live)});
    QCOMPARE(fixtures::readFile(live), QByteArray("a copy in the making"));
}

void TestCrashLeftovers::aKilledCaseRenameIsFinished_data() {
    // Names that other files take between the kill and the recovery; the second column is the name
    // the photo then gets, empty if it stays hidden.
    QTest::addColumn<QStringList>("takenLater");
    QTest::addColumn<QString>("named");
    QTest::newRow("the new name") << QStringList{} << "Photo.JPG";
    QTest::newRow("the new name taken: the old one") << QStringList{"Photo.JPG"} << "photo.jpg";
    QTest::newRow("both taken: stays hidden") << QStringList{"Photo.JPG", "photo.jpg"} << "";
}

void TestCrashLeftovers::aKilledCaseRenameIsFinished() {
    QFETCH(QStringList, takenLater);
    QFETCH(QString, named);
    QTemporaryDir folder;
    fixtures::writeFile(folder.filePath("photo.jpg"), "the person's photo");
    QProcess renamer;
    renamer.start(QStringLiteral(CASE_RENAME_WORKER),
                  {folder.filePath("photo.jpg"), folder.filePath("Photo.JPG")});
    QVERIFY(renamer.waitForFinished());
    // Shows that the worker reached its own SIGKILL: its early returns with 1 or 2 would count as
    // a normal exit.
    QCOMPARE(renamer.exitStatus(), QProcess::CrashExit);
    QCOMPARE(fixtures::listNames(folder.path()).size(), 2); // the hidden file and its note
    for (const QString& name : takenLater)
        fixtures::writeFile(folder.filePath(name), "another file");

    CaseRename::recover(folder.path());

    for (const QString& name : takenLater)
        QCOMPARE(fixtures::readFile(folder.filePath(name)), QByteArray("another file"));
    const QStringList names = fixtures::listNames(folder.path());
    if (named.isEmpty()) {
        // Two files took the names, and the hidden photo and its note remain, which makes four.
        QCOMPARE(names.size(), takenLater.size() + 2);
        return;
    }
    // The note is gone once the photo has a name: one file in the first row, two in the second.
    QCOMPARE(names.size(), takenLater.size() + 1);
    QCOMPARE(fixtures::readFile(folder.filePath(named)), QByteArray("the person's photo"));
}

void TestCrashLeftovers::aRunningCaseRenameIsLeftAlone() {
    QTemporaryDir folder;
    fixtures::writeFile(folder.filePath("photo.jpg"), "the person's photo");
    // Begun in this process, which is still alive when recover() runs, so the rename counts as
    // under way and not as abandoned.
    const Result<QString> hidden =
        CaseRename::begin(folder.filePath("photo.jpg"), folder.filePath("Photo.jpg"));
    QVERIFY(hidden);

    CaseRename::recover(folder.path());
    QVERIFY(QFile::exists(*hidden));

    QVERIFY(
        CaseRename::finish(*hidden, folder.filePath("photo.jpg"), folder.filePath("Photo.jpg")));
    // A single name in the listing shows that the hidden file and its note are both gone.
    QCOMPARE(fixtures::listNames(folder.path()), QStringList{"Photo.jpg"});
}

MORVANE_TEST_MAIN(TestCrashLeftovers)
#include "test_crash_leftovers.moc"
