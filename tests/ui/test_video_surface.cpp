// The picture of the real player drawn off screen, through Mesa's OpenGL and by mpv's software
// renderer, and painted by the widget under a real X server: what it shows is the video's own
// frame, the right way up and in its own colours, and follows it while it plays, also in a widget
// made after the file started and after the widget moved to another window. Which renderer a
// machine gets follows what its OpenGL is.
#include "media/mpv_frames.h"
#include "media/mpv_player.h"
#include "shown_surface.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/editor/video_surface.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

constexpr int wait = 30000;

// The ramp's grey at a second: luma 16 + 3 × the second, in full-range RGB.
int rampGrey(double seconds) {
    return static_cast<int>(3 * seconds * 255 / 219);
}

QImage shownImage(VideoSurface& surface) {
    return surface.grab().toImage();
}

int middleGrey(VideoSurface& surface) {
    const QImage image = shownImage(surface);
    return qGreen(image.pixel(image.width() / 2, image.height() / 2));
}

using fixtures::attached;
using fixtures::Shown;

bool opened(MpvPlayer& player, const QString& path) {
    QSignalSpy loaded(&player, &Player::loaded);
    player.open(path);
    return loaded.wait(wait);
}

bool waitForNewFrames(VideoSurface& surface, int count) {
    const int from = surface.framesDrawn();
    return QTest::qWaitFor([&] { return surface.framesDrawn() >= from + count; }, wait);
}

} // namespace

Q_DECLARE_METATYPE(MpvFrames::Renderer)

class TestVideoSurface : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanupTestCase();
    void choosesTheSoftwareRendererForSoftwareOpenGL_data();
    void choosesTheSoftwareRendererForSoftwareOpenGL();
    void findsThisMachinesRenderer();
    void drawsThePlayingFrames();
    void showsTheFrameTheRightWayUp();
    void keepsThePictureInAnotherWindow();
    void drawsThePausedFrameAgainWhenShownAgain();
    void playsOnWhenTheWindowDoesNotPaint();
    void tellsTheStartOfTheFrameASeekShows_data();
    void tellsTheStartOfTheFrameASeekShows();
};

void TestVideoSurface::initTestCase_data() {
    QTest::addColumn<MpvFrames::Renderer>("renderer");
    QTest::newRow("OpenGL") << MpvFrames::Renderer::openGL;
    QTest::newRow("software") << MpvFrames::Renderer::software;
}

void TestVideoSurface::init() {
    QFETCH_GLOBAL(MpvFrames::Renderer, renderer);
    MpvFrames::setRenderer(renderer);
}

void TestVideoSurface::cleanupTestCase() {
    MpvFrames::setRenderer(std::nullopt);
}

void TestVideoSurface::choosesTheSoftwareRendererForSoftwareOpenGL_data() {
    QTest::addColumn<QByteArray>("openGL");
    QTest::addColumn<MpvFrames::Renderer>("chosen");
    QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)")
                              << MpvFrames::Renderer::software;
    QTest::newRow("softpipe") << QByteArray("softpipe") << MpvFrames::Renderer::software;
    QTest::newRow("swrast") << QByteArray("Software Rasterizer") << MpvFrames::Renderer::software;
    QTest::newRow("Radeon, compiled by LLVM")
        << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)")
        << MpvFrames::Renderer::openGL;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                           << MpvFrames::Renderer::openGL;
    QTest::newRow("unknown") << QByteArray() << MpvFrames::Renderer::openGL;
}

// The rows' names as drivers give them.
void TestVideoSurface::choosesTheSoftwareRendererForSoftwareOpenGL() {
    QFETCH(QByteArray, openGL);
    QFETCH(MpvFrames::Renderer, chosen);
    QCOMPARE(MpvFrames::rendererFor(openGL), chosen);
}

// This X server's OpenGL is Mesa's llvmpipe.
void TestVideoSurface::findsThisMachinesRenderer() {
    MpvFrames::setRenderer(std::nullopt);
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    QCOMPARE(MpvFrames::renderer(), MpvFrames::Renderer::software);
}

void TestVideoSurface::drawsThePlayingFrames() {
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    surface->setBackground(Qt::blue);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    // Before any file, the background alone.
    QTRY_COMPARE_WITH_TIMEOUT(shownImage(*surface).pixelColor(5, 5), QColor(Qt::blue), wait);

    MpvPlayer player(MpvPlayer::Sound::none);
    QVERIFY(opened(player, fixtures::sharedMedia("ramp.mp4")));
    player.seek(10, 0);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(middleGrey(*surface) - rampGrey(10)) <= 4, wait);
    // The picture is 160 × 96 in a 320 × 200 widget: bars of the background above and below.
    QCOMPARE(shownImage(*surface).pixelColor(160, 2), QColor(Qt::blue));

    const int before = middleGrey(*surface);
    player.start(2);
    QVERIFY(waitForNewFrames(*surface, 30));
    QTRY_VERIFY_WITH_TIMEOUT(middleGrey(*surface) > before + 3, wait);
    player.pause();
}

void TestVideoSurface::showsTheFrameTheRightWayUp() {
    QTemporaryDir dir;
    const QString path = dir.filePath("stacked.mp4");
    fixtures::writeWithFfmpeg(
        {{path,
          {"-filter_complex",
           "color=red:s=160x60:d=1[t];color=blue:s=160x60:d=1[b];[t][b]vstack,format=yuv420p",
           "-c:v", "libx264"}}});
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    surface->setBackground(Qt::green);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    MpvPlayer player(MpvPlayer::Sound::none);
    QVERIFY(opened(player, path));

    // 160 × 120 in 320 × 200: the picture spans x 27 to 293, y 0 to 200.
    const auto isNear = [](QColor shown, QColor expected) {
        return std::abs(shown.red() - expected.red()) < 40 &&
               std::abs(shown.green() - expected.green()) < 40 &&
               std::abs(shown.blue() - expected.blue()) < 40;
    };
    QTRY_VERIFY_WITH_TIMEOUT(isNear(shownImage(*surface).pixelColor(160, 40), Qt::red), wait);
    const QImage image = shownImage(*surface);
    QVERIFY(isNear(image.pixelColor(160, 160), Qt::blue));
    QVERIFY(isNear(image.pixelColor(10, 100), Qt::green));
    QCOMPARE(image.pixelColor(160, 40).alpha(), 255);
}

void TestVideoSurface::keepsThePictureInAnotherWindow() {
    MpvPlayer player(MpvPlayer::Sound::none);
    QVERIFY(opened(player, fixtures::sharedMedia("ramp.mp4")));
    player.seek(20, 0);
    player.start(1);

    // Made while the file plays: the picture comes to it.
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    auto shown = std::make_unique<Shown>(surface);
    QVERIFY(waitForNewFrames(*surface, 10));
    QVERIFY(middleGrey(*surface) >= rampGrey(19));

    // Moved to another window, it keeps drawing what plays.
    Shown other(new QWidget);
    other.window.layout()->addWidget(surface);
    surface->show();
    QVERIFY(waitForNewFrames(*surface, 10));
    QVERIFY(middleGrey(*surface) >= rampGrey(19));
    shown.reset();
    player.pause();
}

// Hidden, it lets its images go; shown again, the paused frame comes back, never a stale image.
void TestVideoSurface::drawsThePausedFrameAgainWhenShownAgain() {
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    surface->setBackground(Qt::blue);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    MpvPlayer player(MpvPlayer::Sound::none);
    QVERIFY(opened(player, fixtures::sharedMedia("ramp.mp4")));
    player.seek(30, 0);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(middleGrey(*surface) - rampGrey(30)) <= 4, wait);

    surface->hide();
    QTest::qWait(200);
    surface->show();
    QCOMPARE(shownImage(*surface).pixelColor(160, 100), QColor(Qt::blue));
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(middleGrey(*surface) - rampGrey(30)) <= 4, wait);
}

// mpv waits for each frame to be drawn: a window that stops painting must not stop playback.
void TestVideoSurface::playsOnWhenTheWindowDoesNotPaint() {
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    MpvPlayer player(MpvPlayer::Sound::none);
    QVERIFY(opened(player, fixtures::sharedMedia("ramp.mp4")));

    shown.window.setUpdatesEnabled(false);
    player.start(1);
    QVERIFY(waitForNewFrames(*surface, 15));
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.5, wait);
    shown.window.setUpdatesEnabled(true);
    player.pause();
}

void TestVideoSurface::tellsTheStartOfTheFrameASeekShows_data() {
    QTest::addColumn<QList<double>>("tolerances");
    QTest::newRow("an exact seek") << QList<double>{0};
    QTest::newRow("a click on the bar: loose, then exact") << QList<double>{0.1, 0};
}

// A seek just before 12 s shows the frame that starts at 12 s, a keyframe. The loose seek of a
// click's press lands on that keyframe and the exact one of its release on the same frame, which
// mpv tells the time of only after it has said the seek is done: the last time the player tells
// is the frame's start.
void TestVideoSurface::tellsTheStartOfTheFrameASeekShows() {
    QFETCH(QList<double>, tolerances);
    auto* surface = new VideoSurface(MpvClient::Sound::none);
    Shown shown(surface);
    QVERIFY(attached(*surface));
    MpvPlayer player(MpvPlayer::Sound::none);
    QVERIFY(opened(player, fixtures::sharedMedia("ramp.mp4")));
    QSignalSpy told(&player, &Player::frameShown);
    for (double tolerance : tolerances)
        player.seek(11.9943, tolerance);
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty() && told.last().at(0).toDouble() == 12.0, wait);
    QCOMPARE(player.position(), 12.0);
    QTest::qWait(300);
    QCOMPARE(told.last().at(0).toDouble(), 12.0);
}

MORVANE_TEST_MAIN(TestVideoSurface)
#include "test_video_surface.moc"
