// Playback is readied ahead of the first video only for a folder that holds one, and never before
// the first photo is painted.
#include "app/app_delegate.h"
#include "app/video_layer.h"
#include "app/video_preload.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "support/fixtures.h"
#include "support/test_home.h"
#include "ui/viewer/photo_canvas.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

constexpr int wait = 30000;

// Counts the paints of a photo canvas that had the current photo to draw.
class PhotoPaints : public QObject {
public:
    // A filter on the application object sees events for every object in its thread, so the canvas
    // need not exist yet when counting begins.
    explicit PhotoPaints(GalleryModel& model) : m_model(model) { qApp->installEventFilter(this); }
    std::atomic<int> count{0};

protected:
    // Filters run before the receiver, so the count rises just before the canvas paints. The event
    // is only observed and still reaches its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* canvas = qobject_cast<PhotoCanvas*>(watched);
        if (canvas && event->type() == QEvent::Paint && m_model.browsing().photo() &&
            !canvas->drawnImage().isNull())
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    GalleryModel& m_model;
};

// The application launched on the folder, with a preload that records when it ran.
struct Launched {
    // The paint counter is built before launch(), so the first paint can't be missed. The preload
    // is installed only after the launch.
    explicit Launched(const QString& folder) : paints(delegate.model()) {
        delegate.launch(folder);
        VideoLayer layer;
        layer.preload = [this] {
            paintsBefore = paints.count.load();
            ++runs;
        };
        delegate.install(std::move(layer));
    }

    // Declared before paints, which keeps a reference to this delegate's model: members are built
    // in this order and destroyed in reverse.
    AppDelegate delegate;
    PhotoPaints paints;
    std::atomic<int> runs{0};
    // Stays at -1 until the preload runs, which keeps "never ran" apart from 0, "ran before any
    // photo was painted".
    std::atomic<int> paintsBefore{-1};
};

// Leaves an empty file, since only the name has to mark it as a video.
void writeVideoName(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestVideoPreload : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterThePhotoIsPainted();
    void waitsForAFolderWithAVideo();
    void runsAtOnceWhenAVideoIsShown();
};

void TestVideoPreload::runsOnceAfterThePhotoIsPainted() {
    QTemporaryDir dir;
    fixtures::writeImage(dir.filePath("a.jpg"));
    writeVideoName(dir.filePath("b.mp4"));
    Launched app(dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&app.delegate.window()));
    QTRY_COMPARE_WITH_TIMEOUT(app.runs.load(), 1, wait);
    QVERIFY(app.paintsBefore > 0);

    app.delegate.model().browsing().show(dir.filePath("b.mp4"));
    app.delegate.model().browsing().show(dir.filePath("a.jpg"));
    // A second run can't be waited for, so the test allows some time for one and then checks that
    // the count is still 1.
    QTest::qWait(200);
    QCOMPARE(app.runs.load(), 1);
}

void TestVideoPreload::waitsForAFolderWithAVideo() {
    QTemporaryDir photos, mixed;
    fixtures::writeImage(photos.filePath("a.jpg"));
    fixtures::writeImage(photos.filePath("b.jpg"));
    fixtures::writeImage(mixed.filePath("a.jpg"));
    writeVideoName(mixed.filePath("b.mov"));
    Launched app(photos.path());
    QVERIFY(QTest::qWaitForWindowExposed(&app.delegate.window()));
    // The photo must have been painted first; otherwise a count of 0 below could just mean that
    // the preload was still waiting for a paint.
    QTRY_VERIFY_WITH_TIMEOUT(app.paints.count > 0, wait);
    app.delegate.model().browsing().show(photos.filePath("b.jpg"));
    QTest::qWait(300);
    QCOMPARE(app.runs.load(), 0);

    app.delegate.model().browsing().open(mixed.path());
    QTRY_COMPARE_WITH_TIMEOUT(app.runs.load(), 1, wait);
}

void TestVideoPreload::runsAtOnceWhenAVideoIsShown() {
    QTemporaryDir dir;
    writeVideoName(dir.filePath("a.mp4"));
    fixtures::writeImage(dir.filePath("b.jpg"));
    Launched app(dir.path());
    QTRY_COMPARE_WITH_TIMEOUT(app.runs.load(), 1, wait);
    // The video comes first in the folder and is shown at launch, so no photo paint precedes the
    // preload.
    QCOMPARE(app.paintsBefore.load(), 0);
}

MORVANE_TEST_MAIN(TestVideoPreload)
#include "test_video_preload.moc"
