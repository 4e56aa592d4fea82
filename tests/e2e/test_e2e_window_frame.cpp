#include "running_app.h"
#include "support/fixtures.h"
#include "support/test_home.h"

#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

// The real application at double scale, given a saved frame larger than the screen (one saved
// at single scale), opens with its whole window on the screen; on a screen smaller in points than
// the window's usual minimum too.
class TestE2EWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void savedFrameLargerThanTheScreenOpensInside();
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

} // namespace

void TestE2EWindowFrame::savedFrameLargerThanTheScreenOpensInside() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    const QRect screen =
        rectFrom(e2e::run(QStringLiteral("xwininfo"), {"-root"}),
                 {"Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"});
    constexpr int scale = 2;
    const QSize points = screen.size() / scale;
    QSettings(QDir::homePath() + QStringLiteral("/.config/Morvane/Morvane.conf"),
              QSettings::IniFormat)
        .setValue(QStringLiteral("VeltoMainWindow"),
                  savedFrame(QRect(QPoint(-120, -60), points + QSize(400, 300)), points.width()));

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    fixtures::writeImage(QDir(folder).filePath(QStringLiteral("a.jpg")));
    QProcessEnvironment environment = e2e::onTheXServer();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QProcess app;
    const QString window = e2e::launch(app, folder, environment);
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

MORVANE_TEST_MAIN(TestE2EWindowFrame)
#include "test_e2e_window_frame.moc"
