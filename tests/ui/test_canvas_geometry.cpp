/*
 * Checks where the viewer places a photo, comparing rectangles from CanvasGeometry with worked
 * numbers and with the zoom and pan limits of GalleryModel. The geometry tests call the functions
 * directly, while the model tests set a photo, then the canvas size, then the zoom, and pass the
 * resulting zoom and pan back through photoRect. That round trip ties the model's limits to what
 * is drawn. Each test builds its own model, so no state passes between them. Badge placement and
 * drag velocity are checked on their own.
 */
#include "core/decoded_photo.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/viewer/canvas_geometry.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// The photo point under a canvas point, as a fraction of the drawn photo.
QPointF photoPointAt(QPointF at, const QRectF& drawn) {
    // A fraction stays comparable when the zoom changes the drawn size, which a distance in points
    // would not. The drawn rectangle must have a width and height above zero, as both are
    // divisors.
    return {(at.x() - drawn.left()) / drawn.width(), (at.y() - drawn.top()) / drawn.height()};
}

// The stated size and the image's own size are separate, so a test can give a photo decoded
// smaller than its file says, or turned. The fill matters because a new QImage starts with
// undefined pixels.
std::shared_ptr<const DecodedPhoto> photo(QSize stated, QSize drawn) {
    QImage image(drawn, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return std::make_shared<DecodedPhoto>(DecodedPhoto{image, stated.width(), stated.height(), {}});
}

} // namespace

class TestCanvasGeometry : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once per row. Renaming one of them without the other breaks the
    // pair.
    void fitsWithMargins_data();
    void fitsWithMargins();
    void zoomAndPanMoveTheFittedRect();
    void screenFrameLiesOnWholeDevicePixels_data();
    void screenFrameLiesOnWholeDevicePixels();
    void drawnPhotoAndModelLimitsAgree_data();
    void drawnPhotoAndModelLimitsAgree();
    void zoomKeepsTheAnchorStill_data();
    void zoomKeepsTheAnchorStill();
    void clampedPanKeepsEdgesOutside();
    void badgeSitsInTheTopRightCorner();
    void velocityOfTheLastMoves();
};

void TestCanvasGeometry::fitsWithMargins_data() {
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<QRectF>("expected");
    // A margin of 20 points on each side leaves a box of 800 by 600. The width allows a scale of
    // 0.2 and the height 0.3; the smaller wins, giving 800 by 400, and centring puts the top at
    // (640 - 400) / 2 = 120.
    QTest::newRow("landscape fills the width")
        << QSizeF(4000, 2000) << QSizeF(840, 640) << QRectF(20, 120, 800, 400);
    QTest::newRow("portrait fills the height")
        << QSizeF(3000, 4000) << QSizeF(840, 640) << QRectF(195, 20, 450, 600);
    QTest::newRow("small photo is enlarged")
        << QSizeF(40, 30) << QSizeF(840, 640) << QRectF(20, 20, 800, 600);
    // Taking 40 points of margin from 30 would leave a negative box. It is held at 1 by 1 instead,
    // centred at (30 - 1) / 2 = 14.5.
    QTest::newRow("canvas thinner than margins")
        << QSizeF(100, 100) << QSizeF(30, 30) << QRectF(14.5, 14.5, 1, 1);
    QTest::newRow("empty image") << QSizeF(0, 0) << QSizeF(840, 640) << QRectF();
}

void TestCanvasGeometry::fitsWithMargins() {
    QFETCH(QSizeF, image);
    QFETCH(QSizeF, canvas);
    QFETCH(QRectF, expected);
    QCOMPARE(CanvasGeometry::photoRect(image, canvas, 1, {0, 0}), expected);
}

void TestCanvasGeometry::zoomAndPanMoveTheFittedRect() {
    const QRectF fitted = CanvasGeometry::photoRect({4000, 3000}, {840, 640}, 1, {0, 0});
    const QRectF zoomed = CanvasGeometry::photoRect({4000, 3000}, {840, 640}, 2.5, {30, -10});
    QCOMPARE(zoomed.size(), fitted.size() * 2.5);
    // Pan is in canvas points and is not multiplied by the zoom: the centre goes from (420, 320)
    // to (450, 310), not 75 points to the right.
    QCOMPARE(zoomed.center(), fitted.center() + QPointF(30, -10));
}

// The copy for the screen is made at the frame's size and drawn at its corner, so one function
// gives both; the frame stays within a device pixel of the fitted photo drawn scaled.
void TestCanvasGeometry::screenFrameLiesOnWholeDevicePixels_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("landscape") << QSize(3200, 2400) << QSizeF(840, 640) << 1.0
                               << QRect(20, 20, 800, 600);
    QTest::newRow("landscape, double scale")
        << QSize(3200, 2400) << QSizeF(840, 640) << 2.0 << QRect(40, 40, 1600, 1200);
    QTest::newRow("turned upright")
        << QSize(2400, 3200) << QSizeF(840, 640) << 1.0 << QRect(195, 20, 450, 600);
    QTest::newRow("turned upright, double scale")
        << QSize(2400, 3200) << QSizeF(840, 640) << 2.0 << QRect(390, 40, 900, 1200);
    // 533.6 pixels high: the nearest whole pixel, not the one below.
    QTest::newRow("side rounds to nearest")
        << QSize(3000, 2001) << QSizeF(840, 640) << 1.0 << QRect(20, 53, 800, 534);
    // Centred at 53.5: half a pixel rounds down the page.
    QTest::newRow("odd margin") << QSize(3000, 2000) << QSizeF(841, 641) << 1.0
                                << QRect(20, 54, 801, 534);
    QTest::newRow("one and a half scale")
        << QSize(3200, 2400) << QSizeF(840, 640) << 1.5 << QRect(30, 30, 1200, 900);
    // The box is 1001.25 by 751.25 device pixels: whole pixels inside it.
    QTest::newRow("fractional box")
        << QSize(3200, 2400) << QSizeF(841, 641) << 1.25 << QRect(25, 25, 1001, 751);
    QTest::newRow("small photo is enlarged")
        << QSize(40, 30) << QSizeF(840, 640) << 2.0 << QRect(40, 40, 1600, 1200);
    // The fitted photo is 1 by 0.5 at (14.5, 14.75). The frame still gets a whole pixel of height,
    // so there is something to draw.
    QTest::newRow("canvas thinner than margins")
        << QSize(100, 50) << QSizeF(30, 30) << 1.0 << QRect(15, 15, 1, 1);
    QTest::newRow("empty image") << QSize(0, 0) << QSizeF(840, 640) << 1.0 << QRect();
}

void TestCanvasGeometry::screenFrameLiesOnWholeDevicePixels() {
    QFETCH(QSize, image);
    QFETCH(QSizeF, canvas);
    QFETCH(double, ratio);
    QFETCH(QRect, expected);
    const QRect frame = CanvasGeometry::screenFrame(image, canvas, ratio);
    QCOMPARE(frame, expected);
    if (expected.isNull())
        return;
    const QRectF scaled = CanvasGeometry::photoRect(QSizeF(image), canvas, 1, {0, 0});
    // The fitted rectangle is in canvas points and the frame in device pixels, so corner and size
    // are both multiplied by the ratio before comparing.
    const QRectF pixels(scaled.topLeft() * ratio, scaled.size() * ratio);
    // The far edges are taken as x plus width because QRect::right() is the last pixel inside, one
    // less than the edge that QRectF::right() gives.
    for (const double offset :
         {frame.left() - pixels.left(), frame.top() - pixels.top(),
          frame.x() + frame.width() - pixels.right(), frame.y() + frame.height() - pixels.bottom()})
        QVERIFY2(std::abs(offset) < 1, qPrintable(QString::number(offset)));
}

// The model's pan limits come from the stated size turned upright; the canvas draws the decoded
// image. Both must describe the same rectangle, also for a quarter-turned photo.
void TestCanvasGeometry::drawnPhotoAndModelLimitsAgree_data() {
    QTest::addColumn<QSize>("stated");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("landscape") << QSize(4000, 3000) << QSize(3200, 2400);
    QTest::newRow("portrait") << QSize(3000, 4000) << QSize(2400, 3200);
    // The image fits as 450 by 600, so at zoom 2.5 it is 1125 wide and may pan (1125 - 840) / 2 =
    // 142.5 sideways. Limits from the unturned stated size would be 580.
    QTest::newRow("quarter-turned") << QSize(4000, 3000) << QSize(2400, 3200);
}

void TestCanvasGeometry::drawnPhotoAndModelLimitsAgree() {
    QFETCH(QSize, stated);
    QFETCH(QSize, drawn);
    GalleryModel model;
    model.browsing().setPhoto(photo(stated, drawn));
    const QSizeF canvas(840, 640);
    model.view().setCanvasSize(canvas);
    // At zoom 1 the photo is smaller than the canvas, so both limits must be exactly zero, not
    // negative.
    for (double zoom : {1.0, 2.5, 5.0}) {
        const QRectF rect = CanvasGeometry::photoRect(QSizeF(drawn), canvas, zoom, {0, 0});
        const QSizeF limits = model.view().panLimits(zoom);
        QCOMPARE(limits.width(), std::max(0.0, (rect.width() - canvas.width()) / 2));
        QCOMPARE(limits.height(), std::max(0.0, (rect.height() - canvas.height()) / 2));
    }
}

void TestCanvasGeometry::zoomKeepsTheAnchorStill_data() {
    QTest::addColumn<double>("fromZoom");
    QTest::addColumn<double>("toZoom");
    QTest::addColumn<QPointF>("anchor");
    QTest::newRow("from fit, off centre") << 1.0 << 2.5 << QPointF(300, 250);
    QTest::newRow("further in") << 2.0 << 4.0 << QPointF(500, 400);
    // The zoom stops short of fit because at fit the pan limits are zero and the anchor could not
    // hold. Here the pan needed is a quarter of the anchor's distance from the centre, (45, -30),
    // well inside the limits.
    QTest::newRow("out, not to fit") << 4.0 << 3.0 << QPointF(600, 200);
}

void TestCanvasGeometry::zoomKeepsTheAnchorStill() {
    QFETCH(double, fromZoom);
    QFETCH(double, toZoom);
    QFETCH(QPointF, anchor);
    GalleryModel model;
    const QSize size(4000, 3000);
    model.browsing().setPhoto(photo(size, size));
    const QSizeF canvas(840, 640);
    model.view().setCanvasSize(canvas);
    // Zooming about the canvas centre leaves the photo centred, so each row starts with no pan.
    model.view().setZoom(fromZoom, QPointF(420, 320));
    // Zoom and pan are read again at each call, so the same lambda measures before and after the
    // change.
    const auto drawnRect = [&] {
        return CanvasGeometry::photoRect(QSizeF(size), canvas, model.view().zoom(),
                                         model.view().pan());
    };
    const QPointF before = photoPointAt(anchor, drawnRect());
    model.view().setZoom(toZoom, anchor);
    // Without this check, a zoom that was refused would also keep the anchor still and pass.
    QCOMPARE(model.view().zoom(), toZoom);
    const QPointF after = photoPointAt(anchor, drawnRect());
    QVERIFY(qAbs(after.x() - before.x()) < 1e-9);
    QVERIFY(qAbs(after.y() - before.y()) < 1e-9);
}

void TestCanvasGeometry::clampedPanKeepsEdgesOutside() {
    GalleryModel model;
    model.browsing().setPhoto(photo({4000, 3000}, {4000, 3000}));
    const QSizeF canvas(840, 640);
    model.view().setCanvasSize(canvas);
    model.view().setZoom(2.5, std::nullopt);
    // At zoom 2.5 the photo is 2000 by 1500 and the limits are 580 and 430. A pan of (580, 430)
    // puts its top left corner exactly on the canvas corner, which contains() accepts.
    for (QSizeF wanted : {QSizeF(5000, 5000), QSizeF(-5000, 40), QSizeF(0, -5000)}) {
        const QSizeF pan = model.view().clampedPan(wanted);
        const QRectF rect = CanvasGeometry::photoRect({4000, 3000}, canvas, 2.5, pan);
        QVERIFY(rect.contains(QRectF(QPointF(0, 0), canvas)));
    }
    // Each axis is limited separately and keeps its sign.
    QCOMPARE(model.view().clampedPan({5000, -5000}),
             QSizeF(model.view().panLimits().width(), -model.view().panLimits().height()));
    QCOMPARE(model.view().clampedPan({10, -10}), QSizeF(10, -10));
}

void TestCanvasGeometry::badgeSitsInTheTopRightCorner() {
    // The badge keeps 12 points from the top and right edges: 840 - 60 - 12 = 768.
    QCOMPARE(CanvasGeometry::badgeRect({60, 24}, {840, 640}), QRectF(768, 12, 60, 24));
}

void TestCanvasGeometry::velocityOfTheLastMoves() {
    DragVelocity velocity;
    // Times are passed in with the moves, so the test sets exact gaps without sleeping.
    const auto start = DragVelocity::Clock::now();
    QCOMPARE(velocity.velocity(), QPointF());
    velocity.add({0, 0}, start);
    // A slow start, then 50 points in 50 ms: only the recent moves count.
    velocity.add({5, 0}, start + 500ms);
    velocity.add({30, 10}, start + 525ms);
    velocity.add({55, 20}, start + 550ms);
    // From (5, 0) to (55, 20) in 0.05 s is 1000 and 400 points a second. Averaged from the first
    // move it would be only 100 across.
    const QPointF fast = velocity.velocity();
    QVERIFY(qAbs(fast.x() - 1000) < 1e-6);
    QVERIFY(qAbs(fast.y() - 400) < 1e-6);
    // A pause before the release leaves nothing to fling.
    velocity.add({56, 20}, start + 800ms);
    // The last move alone would average 4 points a second over 250 ms; the result must be exactly
    // zero.
    QCOMPARE(velocity.velocity(), QPointF());
    velocity.reset();
    QCOMPARE(velocity.velocity(), QPointF());
}

MORVANE_TEST_MAIN(TestCanvasGeometry)
#include "test_canvas_geometry.moc"
