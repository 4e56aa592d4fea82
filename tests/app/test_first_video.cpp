// The application as main() builds it, under a real X server with Mesa's OpenGL: the first video
// of a run shows in the native window the photos showed in, so the window keeps the keyboard
// focus it had, and its picture is laid out once, at its size, before its first frame: each new
// size is drawn anew into new images.
#include "app/app_delegate.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "ui/editor/video_surface.h"
#include "ui/window/main_window.h"

#include <QResizeEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int wait = 30000;

// The sizes the picture was given.
class PictureSizes : public QObject {
public:
    PictureSizes() { qApp->installEventFilter(this); }
    ~PictureSizes() override { qApp->removeEventFilter(this); }
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && qobject_cast<VideoSurface*>(watched))
            sizes.append(static_cast<QResizeEvent*>(event)->size());
        return false;
    }
};

} // namespace

class TestFirstVideo : public QObject {
    Q_OBJECT
private slots:
    void showsInTheWindowItWasShownIn();
};

void TestFirstVideo::showsInTheWindowItWasShownIn() {
    QTemporaryDir dir;
    const QString photo = dir.filePath("a.jpg"), video = dir.filePath("b.mp4");
    fixtures::writeImage(photo, 64, 48, Qt::red);
    QVERIFY(QFile::copy(fixtures::sharedMedia("counting.mp4"), video));
    AppDelegate delegate;
    delegate.launch(dir.path());
    MainWindow& window = delegate.window();
    QTRY_COMPARE_WITH_TIMEOUT(delegate.model().browsing().currentURL(), photo, wait);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const WId shown = window.winId();

    // The photo shows with the filmstrip under it, the video without.
    PictureSizes picture;
    delegate.model().browsing().show(video);
    VideoSurface* surface = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((surface = window.findChild<VideoSurface*>()) && surface->isVisible(),
                             wait);
    QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > 0, wait);
    QCOMPARE(window.winId(), shown);
    QVERIFY(window.isActiveWindow());
    QCOMPARE(picture.sizes, QList<QSize>{surface->size()});
}

MORVANE_TEST_MAIN(TestFirstVideo)
#include "test_first_video.moc"
