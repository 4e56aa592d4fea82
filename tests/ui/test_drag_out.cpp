// A file dragged from the application to another program on a real X server: the other program
// receives the file's URI as a copy, and the file stays where it was.
#include "core/image_pipeline.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/common/drag_session.h"
#include "ui/common/drag_state.h"

#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

namespace {

constexpr int timeoutMs = 20000;

// A row stand-in: pressing and moving on it drags its file.
class Source : public QWidget {
public:
    explicit Source(QString file) : m_file(std::move(file)) {}
    std::optional<Qt::DropAction> action;
    DragState drags;

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressed = event->position(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_pressed || action || (event->position() - *m_pressed).manhattanLength() < 4)
            return;
        action = DragSession::run(*this, {m_file}, drags, m_pipeline);
    }

private:
    QString m_file;
    std::optional<QPointF> m_pressed;
    ImagePipeline m_pipeline;
};

QProcessEnvironment onTheXServer() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

} // namespace

class TestDragOut : public QObject {
    Q_OBJECT
private slots:
    void anotherProgramGetsACopy();
};

void TestDragOut::anotherProgramGetsACopy() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString file = dir.filePath("trip/beach day.jpg");
    fixtures::writeImage(file);
    const QByteArray bytes = fixtures::readFile(file);

    QProcess target;
    target.setProcessEnvironment(onTheXServer());
    target.start(DROP_TARGET, {"600", "300", "200", "200"});
    QVERIFY(target.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return target.canReadLine(); }, timeoutMs));
    QCOMPARE(target.readLine().trimmed(), QByteArray("ready"));

    Source source(file);
    source.setGeometry(100, 100, 120, 60);
    source.show();
    QVERIFY(QTest::qWaitForWindowExposed(&source));

    // The whole gesture in one xdotool run: from here on the drag's own loop runs this process.
    QProcess pointer;
    pointer.start("xdotool",
                  {"mousemove", "--sync", "160", "130", "sleep", "0.3", "mousedown", "1", "sleep",
                   "0.3", "mousemove", "180", "140", "sleep", "0.3", "mousemove", "400", "250",
                   "sleep", "0.3", "mousemove", "690", "390", "sleep", "0.3", "mousemove", "700",
                   "400", "sleep", "0.5",
                   // A busy target answers late; the drop counts only once it has said yes.
                   "mousemove", "702", "402", "sleep", "0.5", "mousemove", "700", "400", "sleep",
                   "1", "mouseup", "1"});
    QVERIFY(pointer.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return target.state() == QProcess::NotRunning; }, timeoutMs));
    QVERIFY(QTest::qWaitFor([&] { return pointer.state() == QProcess::NotRunning; }, timeoutMs));

    const QList<QByteArray> received = target.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(received,
             QList<QByteArray>({QUrl::fromLocalFile(file).toEncoded(), QByteArray("action copy")}));
    QCOMPARE(source.action, std::optional(Qt::CopyAction));
    QVERIFY(source.drags.dragging().isEmpty());
    QCOMPARE(fixtures::readFile(file), bytes);
}

MORVANE_TEST_MAIN(TestDragOut)
#include "test_drag_out.moc"
