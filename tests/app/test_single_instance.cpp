/*
 * Checks how separate launches meet at one socket path: the first claims it, and a later one
 * forwards a path, which the first reports through its handed signal. Each test builds its
 * instances on the name that init() sets, in a directory shared by the whole test object. The
 * claiming instance lives in the test's own thread and needs that thread's event loop to run while
 * another launch forwards.
 */
#include "app/single_instance.h"

#include "support/test_home.h"

#include <QFile>
#include <QFuture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <utime.h>

namespace {

// A later launch forwards from its own thread, so that this one can serve it meanwhile.
QFuture<bool> forwardFromAnotherLaunch(const QString& socketPath, const QString& path) {
    // Both strings are captured by value because the task runs on a pool thread, and the
    // forwarding instance is made, used and destroyed there.
    return QtConcurrent::run(
        [socketPath, path] { return SingleInstance(socketPath).forward(path); });
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void laterLaunchHandsItsPathOver_data();
    void laterLaunchHandsItsPathOver();
    void onlyOneClaims();
    void oldLockOfARunningInstanceStaysHeld();
    void leftoverSocketIsReplaced();
    void nobodyAnswersWithoutAnInstance();
    void unusableRuntimeFolderRunsAlone();

private:
    QTemporaryDir m_dir;
    QString m_socket;
};

void TestSingleInstance::init() {
    // Rows of a data-driven test share the function name and so the path, which means a row can
    // claim only once the previous row's instance is gone.
    m_socket = m_dir.filePath(QStringLiteral("morvane-%1").arg(QTest::currentTestFunction()));
}

void TestSingleInstance::laterLaunchHandsItsPathOver_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("a folder") << QStringLiteral("/photos/Trip 2024");
    // QCOMPARE treats a null and an empty QString as equal, so this row accepts either on arrival.
    QTest::newRow("only the window") << QString();
    QTest::newRow("non-latin name") << QStringLiteral("/fotoğraflar/çiçek.jpg");
    QTest::newRow("line break in a name") << QStringLiteral("/photos/a\n/b.jpg");
}

void TestSingleInstance::laterLaunchHandsItsPathOver() {
    QFETCH(QString, path);
    SingleInstance first(m_socket);
    QVERIFY(first.claim());
    QSignalSpy handed(&first, &SingleInstance::handed);
    QFuture<bool> forwarded = forwardFromAnotherLaunch(m_socket, path);
    // The macro keeps this thread's event loop running; calling result() straight away would block
    // it while the other launch waits for an answer.
    QTRY_VERIFY_WITH_TIMEOUT(forwarded.isFinished(), 10000);
    QVERIFY(forwarded.result());
    QCOMPARE(handed.size(), 1);
    QCOMPARE(handed.first().first().toString(), path);
}

void TestSingleInstance::onlyOneClaims() {
    SingleInstance first(m_socket);
    QVERIFY(first.claim());
    SingleInstance second(m_socket);
    QVERIFY(!second.claim());
}

// An instance that has run for a long time still holds its claim.
void TestSingleInstance::oldLockOfARunningInstanceStaysHeld() {
    SingleInstance first(m_socket);
    QVERIFY(first.claim());
    const utimbuf longAgo{1000000000, 1000000000};
    // Sets the lock's times back to 2001. A result of 0 also shows that the lock file exists under
    // this name, since utime() fails on a missing file.
    QCOMPARE(utime(QFile::encodeName(m_socket + ".lock").constData(), &longAgo), 0);
    SingleInstance second(m_socket);
    QVERIFY(!second.claim());
}

void TestSingleInstance::leftoverSocketIsReplaced() {
    // The leftover is an ordinary empty file with no lock beside it, so the claim has to get past
    // an occupied name.
    QFile leftover(m_socket);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance first(m_socket);
    QVERIFY(first.claim());
    QSignalSpy handed(&first, &SingleInstance::handed);
    QFuture<bool> forwarded = forwardFromAnotherLaunch(m_socket, QStringLiteral("/x"));
    QTRY_VERIFY_WITH_TIMEOUT(forwarded.isFinished(), 10000);
    QVERIFY(forwarded.result());
}

void TestSingleInstance::nobodyAnswersWithoutAnInstance() {
    QVERIFY(!SingleInstance(m_socket).forward(QStringLiteral("/x")));
}

void TestSingleInstance::unusableRuntimeFolderRunsAlone() {
    // The parent folder is not created, so nothing can be made at this path, yet claim() must
    // still let the launch go on.
    SingleInstance alone(m_dir.filePath(QStringLiteral("missing/app.morvane.Morvane")));
    QVERIFY(alone.claim());
}

MORVANE_TEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
