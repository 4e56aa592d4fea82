/*
 * Checks that the view keeps zoom and pan consistent with the canvas and the photo shown. The
 * canvas size and the photo are set first because the pan limits follow from both; then a zoom,
 * scroll or reset is applied and the resulting values are read back. Zoom is held between 1, the
 * fitted photo, and 5, and pan is held to half of what the zoomed photo exceeds the canvas by. The
 * tests on notices listen to the canvas transform's willChange, which tells how many writes
 * happened and under which animation.
 */
#include "core/decoded_photo.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "support/test_home.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// A photo as decoding gives it: its stated pixel size and the upright image drawn.
std::shared_ptr<const DecodedPhoto> photo(int width, int height, QSize drawn) {
    // The stated size and the drawn image are independent, so a 400 × 300 image can stand for a
    // photo of 4000 × 3000 without the memory that would take. Its pixels stay uninitialised,
    // which is fine as long as tests use only the sizes.
    return std::make_shared<const DecodedPhoto>(
        DecodedPhoto{QImage(drawn, QImage::Format_RGB32), width, height, std::nullopt});
}

// 4000 × 3000 fits into 1040 × 790 less the margins at a quarter: 1000 × 750 points.
const QSizeF canvas(1040, 790);

// At zoom 2 this photo is 2000 × 1500 points, so the pan limits are (2000 - 1040) / 2 = 480 and
// (1500 - 790) / 2 = 355. The expected values further down build on these two numbers.
void showLargePhoto(GalleryModel& model) {
    model.view().setCanvasSize(canvas);
    model.browsing().setPhoto(photo(4000, 3000, QSize(400, 300)));
}

} // namespace

class TestPhotoZoom : public QObject {
    Q_OBJECT
private slots:
    void panLimits_data();
    void panLimits();
    void zoomKeepsTheAnchoredPointStill_data();
    void zoomKeepsTheAnchoredPointStill();
    void withoutAPhotoZoomLeavesNoPan();
    void scrollPanStaysWithinTheLimits_data();
    void scrollPanStaysWithinTheLimits();
    void stepsAndResetAnimate();
};

// Each limit is half the excess of the zoomed photo over the canvas, and 0 where it does not
// exceed it. For the row "largest", (1000 × 5 - 1040) / 2 = 1980 and (750 × 5 - 790) / 2 = 1480.
void TestPhotoZoom::panLimits_data() {
    QTest::addColumn<QSize>("stated");
    QTest::addColumn<QSize>("drawn");
    QTest::addColumn<QSizeF>("canvasSize");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSizeF>("limits");
    const QSize large(4000, 3000), largeDrawn(400, 300);
    QTest::newRow("no photo") << QSize() << QSize() << canvas << 2.0 << QSizeF(0, 0);
    QTest::newRow("fitted") << large << largeDrawn << canvas << 1.0 << QSizeF(0, 0);
    QTest::newRow("twice") << large << largeDrawn << canvas << 2.0 << QSizeF(480, 355);
    QTest::newRow("largest") << large << largeDrawn << canvas << 5.0 << QSizeF(1980, 1480);
    // A canvas without an area gives no limits on either axis, although the height alone would
    // leave room to pan.
    QTest::newRow("canvas not laid out")
        << large << largeDrawn << QSizeF(0, 790) << 2.0 << QSizeF(0, 0);
    QTest::newRow("canvas of negative height")
        << large << largeDrawn << QSizeF(1040, -5) << 2.0 << QSizeF(0, 0);
    // Fitted beyond its pixel size: 100 × 50 becomes 1000 × 500 points.
    QTest::newRow("small photo enlarged")
        << QSize(100, 50) << QSize(100, 50) << canvas << 2.0 << QSizeF(480, 105);
    // Fitting into one point leaves the photo far smaller than the canvas.
    QTest::newRow("canvas thinner than the margins")
        << large << largeDrawn << QSizeF(30, 790) << 5.0 << QSizeF(0, 0);
    // Stated before the orientation: drawn upright it is 3000 × 4000, fitted 562.5 × 750.
    QTest::newRow("quarter-turned photo")
        << large << QSize(300, 400) << canvas << 2.0 << QSizeF(42.5, 355);
    // Unlike QSize() in the first row, QSize(0, 0) is valid, so a photo really is set here. Its
    // zero size must not be divided by when fitting.
    QTest::newRow("photo without a size")
        << QSize(0, 0) << QSize(1, 1) << canvas << 2.0 << QSizeF(0, 0);
}

void TestPhotoZoom::panLimits() {
    QFETCH(QSize, stated);
    QFETCH(QSize, drawn);
    QFETCH(QSizeF, canvasSize);
    QFETCH(double, zoom);
    QFETCH(QSizeF, limits);
    GalleryModel model;
    model.view().setCanvasSize(canvasSize);
    // An invalid stated size is how a row asks for no photo at all.
    if (stated.isValid())
        model.browsing().setPhoto(photo(stated.width(), stated.height(), drawn));
    // Asked while the model still has its initial zoom, so the result has to come from the
    // argument.
    QCOMPARE(model.view().panLimits(zoom), limits);
    // Without a zoom the current one counts.
    model.view().setZoom(zoom);
    QCOMPARE(model.view().panLimits(), limits);
    // 5000 lies beyond the largest limit in the table, 1980, so both axes are clamped, one at each
    // sign.
    QCOMPARE(model.view().clampedPan(QSizeF(5000, -5000)),
             QSizeF(limits.width(), -limits.height()));
}

// With d the anchor's offset from the canvas centre, the new pan is d - (d - pan) × new zoom / old
// zoom, then clamped to the limits of the new zoom. Without an anchor d is 0, so the pan just
// scales with the zoom: 200 × 3 / 2 = 300.
void TestPhotoZoom::zoomKeepsTheAnchoredPointStill_data() {
    QTest::addColumn<double>("startZoom");
    QTest::addColumn<QSizeF>("startPan");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<std::optional<QPointF>>("anchor");
    QTest::addColumn<double>("expectedZoom");
    QTest::addColumn<QSizeF>("expectedPan");
    const std::optional<QPointF> none;
    const QPointF centre(520, 395);
    QTest::newRow("below fitted") << 2.0 << QSizeF(100, 50) << 0.5 << none << 1.0 << QSizeF(0, 0);
    // NaN compares false with both bounds, yet it must end at the fitted zoom like a value that is
    // too small, and take the pan with it.
    QTest::newRow("not a number") << 2.0 << QSizeF(100, 50)
                                  << std::numeric_limits<double>::quiet_NaN() << none << 1.0
                                  << QSizeF(0, 0);
    QTest::newRow("beyond the largest")
        << 1.0 << QSizeF(0, 0) << 7.0 << none << 5.0 << QSizeF(0, 0);
    QTest::newRow("at the centre")
        << 1.0 << QSizeF(0, 0) << 2.0 << std::optional(centre) << 2.0 << QSizeF(0, 0);
    QTest::newRow("right of the centre")
        << 1.0 << QSizeF(0, 0) << 2.0 << std::optional(centre + QPointF(100, 0)) << 2.0
        << QSizeF(-100, 0);
    // The corner lies (520, -395) from the centre, which asks for a pan of (-520, 395). The limits
    // at zoom 2 cut that to (-480, 355), so here the anchored point does move.
    QTest::newRow("clamped at a corner")
        << 1.0 << QSizeF(0, 0) << 2.0 << std::optional(QPointF(1040, 0)) << 2.0
        << QSizeF(-480, 355);
    // The photo point under the anchor, (d - pan) / zoom, is (100 + 100) / 2 = (100 + 300) / 4.
    QTest::newRow("further in while panned")
        << 2.0 << QSizeF(-100, 0) << 4.0 << std::optional(centre + QPointF(100, 0)) << 4.0
        << QSizeF(-300, 0);
    QTest::newRow("no anchor keeps the centre point")
        << 2.0 << QSizeF(200, 100) << 3.0 << none << 3.0 << QSizeF(300, 150);
    // Halving the zoom halves the pan to (700, -500), which is still beyond the limits at zoom 2.
    QTest::newRow("out while panned")
        << 4.0 << QSizeF(1400, -1000) << 2.0 << none << 2.0 << QSizeF(480, -355);
}

void TestPhotoZoom::zoomKeepsTheAnchoredPointStill() {
    QFETCH(double, startZoom);
    QFETCH(QSizeF, startPan);
    QFETCH(double, zoom);
    QFETCH(std::optional<QPointF>, anchor);
    QFETCH(double, expectedZoom);
    QFETCH(QSizeF, expectedPan);
    GalleryModel model;
    showLargePhoto(model);
    model.view().setZoom(startZoom);
    // The pan is set after the zoom because setZoom rescales whatever pan is there.
    model.view().setPan(startPan);
    model.view().setZoom(zoom, anchor);
    QCOMPARE(model.view().zoom(), expectedZoom);
    QCOMPARE(model.view().pan(), expectedPan);
    QCOMPARE(model.view().isZoomed(), expectedZoom > 1);
}

void TestPhotoZoom::withoutAPhotoZoomLeavesNoPan() {
    GalleryModel model;
    model.view().setCanvasSize(canvas);
    // The zoom itself is accepted without a photo, but all pan limits are 0, so even an anchor in
    // the corner leaves no pan.
    model.view().setZoom(3, QPointF(0, 0));
    QCOMPARE(model.view().zoom(), 3.0);
    QCOMPARE(model.view().pan(), QSizeF(0, 0));
    QVERIFY(model.view().isZoomed());

    model.view().setZoom(1.0);
    QSignalSpy notices(&model.view().canvas(), &CanvasTransform::willChange);
    // With a photo this step would give 1.5. Without one changeZoom does nothing and announces
    // nothing, unlike setZoom above.
    model.view().changeZoom(0.5);
    QCOMPARE(model.view().zoom(), 1.0);
    QCOMPARE(notices.size(), 0);
}

void TestPhotoZoom::scrollPanStaysWithinTheLimits_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSizeF>("startPan");
    QTest::addColumn<QSizeF>("delta");
    QTest::addColumn<QSizeF>("expectedPan");
    QTest::newRow("fitted") << 1.0 << QSizeF(0, 0) << QSizeF(50, 20) << QSizeF(0, 0);
    QTest::newRow("within") << 2.0 << QSizeF(10, 10) << QSizeF(100, -50) << QSizeF(110, -40);
    QTest::newRow("past the far edges")
        << 2.0 << QSizeF(400, 300) << QSizeF(200, 200) << QSizeF(480, 355);
    QTest::newRow("past the near edges")
        << 2.0 << QSizeF(0, 0) << QSizeF(-1000, -1000) << QSizeF(-480, -355);
}

void TestPhotoZoom::scrollPanStaysWithinTheLimits() {
    QFETCH(double, zoom);
    QFETCH(QSizeF, startPan);
    QFETCH(QSizeF, delta);
    QFETCH(QSizeF, expectedPan);
    GalleryModel model;
    showLargePhoto(model);
    model.view().setZoom(zoom);
    model.view().setPan(startPan);
    QSignalSpy notices(&model.view().canvas(), &CanvasTransform::willChange);
    model.view().scrollPan(delta.width(), delta.height());
    QCOMPARE(model.view().pan(), expectedPan);
    // A scroll while zoomed is one write of the pan, also when it is clamped. At the fitted zoom
    // it writes nothing.
    QCOMPARE(notices.size(), zoom > 1 ? 1 : 0);
}

void TestPhotoZoom::stepsAndResetAnimate() {
    GalleryModel model;
    showLargePhoto(model);
    QList<std::optional<Animation>> animations;
    // The slot runs inside the write, so Motion::current() is the animation that the change
    // belongs to. Reading it after the call would be too late.
    connect(&model.view().canvas(), &CanvasTransform::willChange, this,
            [&] { animations.append(Motion::current()); });
    const std::optional<Animation> smooth = Motion::resolved(Motion::smooth());

    // At the fitted zoom without a pan there is nothing to reset, so no notice may come.
    model.view().resetZoom();
    QVERIFY(animations.isEmpty());

    model.view().changeZoom(0.5);
    QCOMPARE(model.view().zoom(), 1.5);
    model.view().changeZoom(0.5);
    QCOMPARE(model.view().zoom(), 2.0);
    // Each step writes the zoom and then the pan, both inside the animation.
    QCOMPARE(animations, QList<std::optional<Animation>>(4, smooth));

    // Gives the reset a pan to remove. Scrolling sends a notice of its own, hence the clearing
    // afterwards.
    model.view().scrollPan(100, 100);
    animations.clear();
    model.view().resetZoom();
    QCOMPARE(model.view().zoom(), 1.0);
    QCOMPARE(model.view().pan(), QSizeF(0, 0));
    QVERIFY(!model.view().isZoomed());
    QCOMPARE(animations, QList<std::optional<Animation>>(2, smooth));

    // A pan left over at the fitted zoom is reset as well.
    model.view().setPan(QSizeF(1e-13, 0));
    animations.clear();
    model.view().resetZoom();
    QCOMPARE(model.view().pan(), QSizeF(0, 0));
    // Two notices, for zoom and pan, show that the reset ran and did not return early as it does
    // when already at rest.
    QCOMPARE(animations.size(), 2);
}

MORVANE_TEST_MAIN(TestPhotoZoom)
#include "test_photo_zoom.moc"
