// The picture where OpenGL could only be drawn in software, as under Xvfb, whose display offers no
// direct rendering: mpv's software renderer is chosen without loading an OpenGL driver, a new
// file's first frame is drawn as soon as mpv has it, never held up by the drawing thread waiting
// on the core, and until then the picture is the background colour, never the renderer's black.
// Its own process, so that no other test has loaded a driver first.
#include "media/mpv_frames.h"
#include "media/mpv_player.h"
#include "shown_surface.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/editor/video_surface.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <mpv/client.h>

namespace {

constexpr int wait = 30000;

using fixtures::attached;
using fixtures::Shown;

// The libraries of the process that draw OpenGL: Mesa's drivers and the compiler of llvmpipe.
QStringList openGLDrivers() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("_dri.so") || line.contains("libLLVM"))
            found.append(QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1)));
    found.removeDuplicates();
    return found;
}

// Which way the picture of the shared halves clip (red left, blue right as stored) stands in the
// 320 × 200 surface, and where its red half is, as "standing, red bottom".
QString look(const QImage& image, const QColor& background) {
    const auto isRed = [&](int x, int y) {
        const QColor colour = image.pixelColor(x, y);
        return colour.red() > 150 && colour.blue() < 100;
    };
    const bool standing = image.pixelColor(20, 100) == background;
    const QString red = standing ? (isRed(160, 40)    ? "top"
                                    : isRed(160, 160) ? "bottom"
                                                      : "nowhere")
                                 : (isRed(80, 100)    ? "left"
                                    : isRed(240, 100) ? "right"
                                                      : "nowhere");
    return QString("%1, red %2").arg(standing ? "standing" : "lying", red);
}

// The core's log lines so far, read from a client that asked for them.
QStringList logLines(mpv_handle* client) {
    QStringList lines;
    for (mpv_event* event = mpv_wait_event(client, 0); event && event->event_id != MPV_EVENT_NONE;
         event = mpv_wait_event(client, 0))
        if (event->event_id == MPV_EVENT_LOG_MESSAGE)
            lines.append(QString::fromUtf8(static_cast<mpv_event_log_message*>(event->data)->text));
    return lines;
}

} // namespace

class TestVideoSurfaceSoftware : public QObject {
    Q_OBJECT
private slots:
    void choosesTheSoftwareRendererWithoutAnOpenGLDriver();
    void drawsANewFilesFirstFrameWithoutHoldingMpvUp();
    void showsTheBackgroundUntilAFilesFirstFrame();
    void turnsThePictureAsItsFileSays_data();
    void turnsThePictureAsItsFileSays();
};

void TestVideoSurfaceSoftware::choosesTheSoftwareRendererWithoutAnOpenGLDriver() {
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    QCOMPARE(MpvFrames::renderer(), MpvFrames::Renderer::software);
    QCOMPARE(openGLDrivers(), QStringList());
}

// mpv gives a frame up after waiting 200 ms for it to be drawn, and says so in its log.
void TestVideoSurfaceSoftware::drawsANewFilesFirstFrameWithoutHoldingMpvUp() {
    const auto log = MpvClient::make(MpvClient::Sound::none);
    QVERIFY(log);
    QCOMPARE(mpv_request_log_messages(log->get(), "v"), 0);
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    surface->setBackground(Qt::blue);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    // The window grows while the files load, as the viewer's does when its controls come: every
    // size is drawn, over and over as the first frames come.
    QTimer growing;
    connect(&growing, &QTimer::timeout, &shown.window,
            [&] { shown.window.resize(shown.window.size() + QSize(2, 1)); });
    growing.start(2);
    for (const char* name : {"ramp.mp4", "counting.mp4", "ramp.mp4", "counting.mp4"}) {
        MpvPlayer player(MpvPlayer::Sound::none);
        const int before = surface->framesDrawn();
        player.open(fixtures::sharedMedia(name));
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > before, wait);
    }
    growing.stop();
    shown.window.resize(320, 200);
    for (const char* name : {"ramp.mp4", "counting.mp4"}) {
        MpvPlayer player(MpvPlayer::Sound::none);
        const int before = surface->framesDrawn();
        player.open(fixtures::sharedMedia(name));
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > before, wait);
        // The bars come with the file's size, after the frame at the latest.
        QTRY_COMPARE_WITH_TIMEOUT(surface->grab().toImage().pixelColor(160, 2), QColor(Qt::blue),
                                  wait);
    }
    const QStringList lines = logLines(log->get());
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.filter(QStringLiteral("not being called or stuck")), QStringList());
}

// The files open one after the other in the same picture, the second replacing the first.
void TestVideoSurfaceSoftware::showsTheBackgroundUntilAFilesFirstFrame() {
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    surface->setBackground(Qt::blue);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    QList<QColor> seen;
    bool framed = false;
    // In the bar above the picture, 160 × 96 in 320 × 200 (the files' first frames are black),
    // until the surface has a frame of the file.
    const auto look = [&] {
        if (!framed)
            seen << surface->grab().toImage().pixelColor(160, 2);
    };
    QTimer looking;
    connect(&looking, &QTimer::timeout, surface, look);
    connect(surface, &VideoSurface::frameDrawn, &looking, [&] { framed = true; });
    for (const char* name : {"ramp.mp4", "counting.mp4"}) {
        MpvPlayer player(MpvPlayer::Sound::none);
        seen.clear();
        framed = false;
        looking.start(2);
        player.open(fixtures::sharedMedia(name));
        look();
        QTRY_VERIFY_WITH_TIMEOUT(framed, wait);
        looking.stop();
        QCOMPARE(seen.count(QColor(Qt::black)), 0);
    }
}

// The renderer can't turn a frame itself (mpv's own turning aborted the process here): the
// picture stands as the ffmpeg program shows the file.
void TestVideoSurfaceSoftware::turnsThePictureAsItsFileSays_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("looks");
    QTest::newRow("as stored") << "turned-0.mov"
                               << "lying, red left";
    QTest::newRow("a quarter turn") << "turned-90.mov"
                                    << "standing, red bottom";
    QTest::newRow("upside down") << "turned-180.mov"
                                 << "lying, red right";
    QTest::newRow("three quarters") << "turned-270.mov"
                                    << "standing, red top";
}

void TestVideoSurfaceSoftware::turnsThePictureAsItsFileSays() {
    QFETCH(QString, file);
    QFETCH(QString, looks);
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    surface->setBackground(Qt::white);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    MpvPlayer player(MpvPlayer::Sound::none);
    QSignalSpy loaded(&player, &Player::loaded);
    player.open(fixtures::sharedMedia(file));
    QVERIFY(loaded.wait(wait));
    QTRY_COMPARE_WITH_TIMEOUT(look(surface->grab().toImage(), Qt::white), looks, wait);
}

MORVANE_TEST_MAIN(TestVideoSurfaceSoftware)
#include "test_video_surface_software.moc"
