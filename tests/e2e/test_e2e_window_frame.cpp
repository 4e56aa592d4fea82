#include "accessible_app.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

// The real application at double scale, given a saved frame larger than the screen (one saved
// at single scale), opens with its whole window on the screen; on a screen smaller in points than
// the window's usual minimum too. Under a window manager the whole frame counts, its title bar
// included, and full screen gives the window back its place. Every window it opens fits the
// screen too, its buttons in view.
class TestE2EWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void savedFrameLargerThanTheScreenOpensInside();
    void underAWindowManagerTheTitleBarOpensOnTheScreen();
    void leavingFullScreenGivesBackThePlace_data();
    void leavingFullScreenGivesBackThePlace();
    void everyWindowItOpensFitsTheScreen_data();
    void everyWindowItOpensFitsTheScreen();
};

namespace {

// A frame as the window saves it (QWidget::saveGeometry, version 3), saved on a screen of the
// width given, in points.
QByteArray savedFrame(QRect frame, int screenWidth) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << frame << qint32(0)
           << quint8(0) << quint8(0) << qint32(screenWidth) << frame;
    return bytes;
}

// Whether the frame the window saved last is the one it has now (its content's rectangle on the
// screen, in pixels, at that scale), out of full screen. The window saves its frame a moment after
// it last moved, and opens there next time.
bool savedAs(QRect client, int scale) {
    const QByteArray saved =
        QSettings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
                  QSettings::IniFormat)
            .value(QStringLiteral("VeltoMainWindow"))
            .toByteArray();
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame, normal, geometry;
    qint32 screen = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> magic >> major >> minor >> frame >> normal >> screen >> maximized >> fullScreen >>
        screenWidth >> geometry;
    // Points and pixels differ by the rounding of a pixel at most.
    const auto near = [scale](int points, int pixels) {
        return std::abs(points * scale - pixels) < scale;
    };
    return stream.status() == QDataStream::Ok && magic == 0x1D9D0CB && !fullScreen &&
           near(geometry.x(), client.x()) && near(geometry.y(), client.y()) &&
           near(geometry.width(), client.width()) && near(geometry.height(), client.height());
}

// The numbers xdotool or xwininfo print after the labels, as one rectangle.
QRect rectFrom(const QString& text, const QStringList& labels) {
    QList<int> numbers;
    for (const QString& label : labels)
        numbers.append(QRegularExpression(label + QStringLiteral(R"([:=]\s*(-?\d+))"))
                           .match(text)
                           .captured(1)
                           .toInt());
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

QRect rootWindow() {
    return rectFrom(e2e::run(QStringLiteral("xwininfo"), {"-root"}),
                    {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"});
}

void saveFrame(QRect frame, int screenWidth) {
    QSettings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
              QSettings::IniFormat)
        .setValue(QStringLiteral("VeltoMainWindow"), savedFrame(frame, screenWidth));
}

// The window's own rectangle on the screen, in pixels. (xdotool counts a frame's offset twice.)
QRect clientOf(const QString& window) {
    return rectFrom(e2e::run(QStringLiteral("xwininfo"), {"-id", window}),
                    {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"});
}

// The window with the window manager's frame around it (its borders and title bar), in pixels.
QRect outerOf(const QString& window) {
    const QString extents =
        e2e::run(QStringLiteral("xprop"), {"-id", window, "_NET_FRAME_EXTENTS"});
    const QRegularExpressionMatch edges =
        QRegularExpression(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))")).match(extents);
    if (!edges.hasMatch())
        return clientOf(window);
    return clientOf(window).adjusted(-edges.captured(1).toInt(), -edges.captured(3).toInt(),
                                     edges.captured(2).toInt(), edges.captured(4).toInt());
}

// Whether the desktop has framed the window and told it so.
bool framed(const QString& window) {
    return e2e::run(QStringLiteral("xprop"), {"-id", window, "_NET_FRAME_EXTENTS"})
        .contains(QStringLiteral(" = "));
}

QString text(QRect rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// openbox on the test's X server while it lives: a desktop that frames the window with a title
// bar, tells that frame only once the window shows, and places full-screen windows itself.
class WindowManager {
public:
    WindowManager() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_running =
            m_process.waitForStarted() &&
            QTest::qWaitFor(
                [] {
                    return e2e::run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"})
                               .contains(QStringLiteral("window id")) &&
                           e2e::run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTED"})
                               .contains(QStringLiteral("_NET_FRAME_EXTENTS"));
                },
                e2e::launchTimeoutMs);
    }
    ~WindowManager() {
        m_process.terminate();
        m_process.waitForFinished(e2e::effectTimeoutMs);
    }
    bool running() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

constexpr int oversizedScale = 2;

// The application at that scale on a folder of one photo, its remembered frame larger than the
// screen and above its top left; its window, none when it didn't start.
QString launchOversized(QProcess& app, const QTemporaryDir& dir) {
    const QSize points = rootWindow().size() / oversizedScale;
    saveFrame(QRect(QPoint(-120, -60), points + QSize(400, 300)), points.width());
    const QString folder = dir.filePath(QStringLiteral("photos"));
    fixtures::writeImage(QDir(folder).filePath(QStringLiteral("a.jpg")));
    QProcessEnvironment environment = e2e::onTheXServer();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(oversizedScale));
    return e2e::launch(app, folder, environment);
}

} // namespace

void TestE2EWindowFrame::savedFrameLargerThanTheScreenOpensInside() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const QRect screen = rootWindow();
    QTemporaryDir dir;
    QProcess app;
    const QString window = launchOversized(app, dir);
    QVERIFY(!window.isEmpty());
    const QRect placed =
        rectFrom(e2e::run(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", window}),
                 {"X", "Y", "WIDTH", "HEIGHT"});
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(placed.x())
                                                     .arg(placed.y())
                                                     .arg(placed.width())
                                                     .arg(placed.height())));
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
}

// The desktop puts its frame around the window only once it shows; the window then moves and
// shrinks so that the title bar, by which it is dragged, lies on the screen too.
void TestE2EWindowFrame::underAWindowManagerTheTitleBarOpensOnTheScreen() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const WindowManager openbox;
    QVERIFY(openbox.running());
    const QRect screen = rootWindow();
    QTemporaryDir dir;
    QProcess app;
    const QString window = launchOversized(app, dir);
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(outerOf(window)), qPrintable(text(outerOf(window))),
                              e2e::effectTimeoutMs);
    // And it stays there: that is where it saves its frame once it no longer moves.
    QTRY_VERIFY_WITH_TIMEOUT(savedAs(clientOf(window), oversizedScale), e2e::effectTimeoutMs);
    QVERIFY2(screen.contains(outerOf(window)), qPrintable(text(outerOf(window))));
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
}

void TestE2EWindowFrame::leavingFullScreenGivesBackThePlace_data() {
    QTest::addColumn<int>("scale");
    QTest::newRow("single scale") << 1;
    QTest::newRow("double scale") << 2;
}

// F11 twice leaves the window where it was, and that is the place the next launch opens it at.
void TestE2EWindowFrame::leavingFullScreenGivesBackThePlace() {
    QFETCH(int, scale);
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const WindowManager openbox;
    QVERIFY(openbox.running());
    const QRect screen = rootWindow();
    const QSize points = screen.size() / scale;
    // Away from the screen's corner by a quarter of the room the frame leaves (none on a screen
    // it does not fit).
    const QSize size(1000, 680);
    const QSize room = (points - size).expandedTo(QSize(0, 0));
    saveFrame(QRect(QPoint(room.width() / 4, room.height() / 4), size), points.width());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    fixtures::writeImage(QDir(folder).filePath(QStringLiteral("a.jpg")));
    QProcessEnvironment environment = e2e::onTheXServer();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QRect placed;
    {
        QProcess app;
        const QString window = e2e::launch(app, folder, environment);
        QVERIFY(!window.isEmpty());
        // Once the desktop has framed it, and the window has fitted its frame on the screen.
        QTRY_VERIFY2_WITH_TIMEOUT(framed(window) && screen.contains(outerOf(window)),
                                  qPrintable(text(outerOf(window))), e2e::effectTimeoutMs);
        placed = outerOf(window);
        QVERIFY(e2e::press(app.processId(), {"F11"}));
        QTRY_COMPARE_WITH_TIMEOUT(clientOf(window), screen, e2e::effectTimeoutMs);
        QVERIFY(e2e::press(app.processId(), {"F11"}));
        QTRY_COMPARE_WITH_TIMEOUT(text(outerOf(window)), text(placed), e2e::effectTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(savedAs(clientOf(window), scale), e2e::effectTimeoutMs);
        app.terminate();
        QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
    }
    QProcess again;
    const QString window = e2e::launch(again, folder, environment);
    QVERIFY(!window.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(text(outerOf(window)), text(placed), e2e::effectTimeoutMs);
    again.terminate();
    QVERIFY(again.waitForFinished(e2e::effectTimeoutMs));
}

void TestE2EWindowFrame::everyWindowItOpensFitsTheScreen_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::newRow("help") << "F1"
                          << "Morvane Help"
                          << "Done";
    QTest::newRow("settings") << "ctrl+comma"
                              << "Settings"
                              << "";
    QTest::newRow("open panel") << "ctrl+o"
                                << "Open"
                                << "Cancel";
    QTest::newRow("alert") << "ctrl+alt+n"
                           << "New Folder with Selection"
                           << "Create";
}

// At double scale under a window manager, each window comes up inside the screen, title bar
// included, with the button that closes it on the screen.
void TestE2EWindowFrame::everyWindowItOpensFitsTheScreen() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const WindowManager openbox;
    QVERIFY(openbox.running());
    const QRect screen = rootWindow();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    fixtures::writeImage(QDir(folder).filePath(QStringLiteral("a.jpg")));
    constexpr int scale = 2;
    QProcessEnvironment environment = e2e::onTheXServer();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QProcess app;
    QVERIFY(!e2e::launch(app, folder, environment).isEmpty());
    QVERIFY(e2e::press(app.processId(), {key}));
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = e2e::shownWindowTitled(app.processId(), title)).isEmpty(),
                             e2e::effectTimeoutMs);
    // Once the desktop has framed and placed it.
    QTest::qWait(1000);
    QVERIFY2(screen.contains(outerOf(window)), qPrintable(text(outerOf(window))));
    if (!button.isEmpty()) {
        const e2e::AccessibleApp tree(app.processId());
        std::optional<e2e::AccessibleApp::Node> found;
        QTRY_VERIFY_WITH_TIMEOUT((found = tree.find({button, "push button"})).has_value(),
                                 e2e::effectTimeoutMs);
        // The tree tells places in the application's points.
        const QRect points = tree.extents(*found);
        const QRect place(points.topLeft() * scale, points.size() * scale);
        QVERIFY2(!place.isEmpty() && clientOf(window).contains(place) && screen.contains(place),
                 qPrintable(text(place) + " in " + text(clientOf(window))));
    }
    app.terminate();
    QVERIFY(app.waitForFinished(e2e::effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EWindowFrame)
#include "test_e2e_window_frame.moc"
