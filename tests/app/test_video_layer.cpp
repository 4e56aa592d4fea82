// The model's open video comes from the installed video layer: showing a video makes its
// controller on the real player, with the model's speed and the edit made earlier; showing
// another item tears it down and lets it go, also while it is still loading.
#include "app/video_layer.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/video_controller.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int wait = 30000;

VideoController* openController(const GalleryModel& model) {
    return qobject_cast<VideoController*>(model.editing().video());
}

} // namespace

class TestVideoLayer : public QObject {
    Q_OBJECT
private slots:
    void showingAVideoMakesItsController();
};

void TestVideoLayer::showingAVideoMakesItsController() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mp4"), b = dir.filePath("b.mp4"), c = dir.filePath("c.jpg");
    QVERIFY(QFile::copy(fixtures::sharedMedia("counting.mp4"), a));
    QVERIFY(QFile::copy(fixtures::sharedMedia("counting-silent.mp4"), b));
    fixtures::writeImage(c, 64, 48, Qt::gray);
    GalleryModel model;
    model.editing().setVideoMaker(VideoLayer::available().openVideo);
    model.editing().setPlaybackSpeed(1.5f);
    model.browsing().open(dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(!model.browsing().isScanning(), wait);

    // The first video is torn down and let go while it loads.
    QPointer<VideoController> first = openController(model);
    QVERIFY(first);
    QCOMPARE(first->url(), a);
    const EditState edit{{Segment{std::nullopt, TimeRange{0, 1}}}};
    model.editing().applyEdit(edit, b);
    model.browsing().show(b);
    QVERIFY(!first);

    QPointer<VideoController> second = openController(model);
    QVERIFY(second);
    QCOMPARE(second->url(), b);
    QCOMPARE(second->speed(), 1.5f);
    QTRY_VERIFY_WITH_TIMEOUT(second->duration() > 0, wait);
    QCOMPARE(second->edit(), edit);
    second->play();
    QTRY_VERIFY_WITH_TIMEOUT(model.editing().playhead() > 0.1, wait);

    model.browsing().show(c);
    QVERIFY(!second);
    QVERIFY(!model.editing().video());
}

MORVANE_TEST_MAIN(TestVideoLayer)
#include "test_video_layer.moc"
