// A liking process killed at any moment leaves hidden temporaries in the destination; the next
// process to use the destination removes them, and only them.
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
        m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~CreationWatch() { ::close(m_fd); }

    // Waits until count temporaries have been created, or the writer ended; false on time out.
    bool waitFor(int count, const QProcess& writer) {
        alignas(inotify_event) char buffer[4096];
        for (int seen = 0; seen < count;) {
            pollfd poller{m_fd, POLLIN, 0};
            if (writer.state() == QProcess::NotRunning || ::poll(&poller, 1, 10000) <= 0)
                return false;
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && isTemporary(QFile::decodeName(event->name)))
                    ++seen;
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
};

void TestCrashLeftovers::killedWritersLeaveNothingBehind() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("photos");
    const QString destination = dir.filePath("Liked");
    for (int i = 0; i < 3; ++i) {
        QByteArray bytes(4 * 1024 * 1024, '\0');
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                              bytes.size() / 4);
        fixtures::writeFile(folder + QString("/IMG_%1.jpg").arg(i), bytes);
    }
    fixtures::makeFolder(destination);

    int leftBehind = 0;
    for (int round = 0; round < 12; ++round) {
        CreationWatch watch(destination);
        QProcess writer;
        writer.start(QStringLiteral(LIKE_WORKER), {folder, destination});
        QVERIFY(writer.waitForStarted());
        // Somewhere in the first few temporaries: in a copy, or in one of the record writes.
        const bool made = watch.waitFor(QRandomGenerator::global()->bounded(1, 7), writer);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished();
        QVERIFY2(made, qPrintable(writer.readAllStandardError()));
        leftBehind += static_cast<int>(temporariesIn(destination).size());
    }
    QVERIFY2(leftBehind > 0, "no kill left a temporary, so nothing was tested");

    const QString live = destination + "/" + Temporaries::name(SelectionStore::copyPrefix);
    fixtures::writeFile(live, "a copy in the making");
    SelectionStore store(folder, destination);
    QVERIFY(store.records());
    QCOMPARE(temporariesIn(destination), QStringList{paths::lastComponent(live)});
    QCOMPARE(fixtures::readFile(live), QByteArray("a copy in the making"));
}

MORVANE_TEST_MAIN(TestCrashLeftovers)
#include "test_crash_leftovers.moc"
