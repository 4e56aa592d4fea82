/*
 * Sends mouse, wheel, pinch and accessibility input to a PhotoCanvas, then checks the zoom, pan
 * and frame it leaves in the GalleryModel and the pixels it paints. Many tests start from Shown,
 * which joins a model, a window and a canvas; those about the canvas's first image or its loading
 * delay build their own, because the model must be filled before the canvas exists. Input sent
 * straight to the canvas changes the model at once, while image changes in the model reach the
 * canvas on the next turn of the event loop, so tests settle in between. Decodes and fades take
 * longer and are polled with the QTRY macros.
 */
#include "core/image_pipeline.h"
#include "core/motion.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "ui/common/empty_state.h"
#include "ui/viewer/canvas_geometry.h"
#include "ui/viewer/fade_cover.h"
#include "ui/viewer/photo_canvas.h"
#include "viewer_fixtures.h"

#include <QAccessible>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

// The canvas on the offscreen platform, driven by real events, with the model's zoom and pan.
namespace {

// With margins of 20 on each side this leaves 800 x 600, exactly the shape of a 4000 x 3000 photo,
// so at fit the photo lies at (20, 20) with whole-number edges.
constexpr QSize canvasSize{840, 640};

// The window owns the canvas as its child. The model is declared before the window and so outlives
// both, which the canvas needs because it works on that model.
struct Shown {
    GalleryModel model;
    QWidget window;
    PhotoCanvas* canvas;

    Shown() : canvas(new PhotoCanvas(model, ImagePipeline::current(), Qt::black, &window)) {
        model.browsing().setPhoto(viewer::photo(4000, 3000));
        canvas->setGeometry(QRect(QPoint(0, 0), canvasSize));
        window.resize(canvasSize);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // The canvas refreshes on the next turn of the event loop.
    void settle() { QCoreApplication::processEvents(); }
    // Computes where the photo lies for the model's present zoom and pan, so a test can compare
    // frames before and after an input. It assumes the 4000 x 3000 photo set in the constructor
    // and a canvas still at canvasSize.
    QRectF drawn() const {
        return CanvasGeometry::photoRect({4000, 3000}, QSizeF(canvasSize), model.view().zoom(),
                                         model.view().pan());
    }
};

// Takes a position in the widget's coordinates and derives the global one from it. For a zoom
// gesture, value is the change since the last event, not the total: 0.5 asks for half as much
// again. sendEvent delivers before it returns, so the model can be checked right after the call.
void gesture(QWidget* widget, Qt::NativeGestureType type, QPointF at, double value = 0) {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                              widget->mapToGlobal(at), value, {});
    QApplication::sendEvent(widget, &event);
}

// A photo of 4000 x 3000 checked in cells of 40 pixels, so that any shift of the drawing shows.
QString checkedPhoto(const QString& folder) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 40) {
        // The sum of column and row decides the colour: the cell at (40, 0) gives 1 and is white,
        // the one at (40, 40) gives 2 and is dark blue, so neighbours differ in both directions.
        for (int x = 0; x < image.width(); x += 40)
            painter.fillRect(x, y, 40, 40, (x + y) / 40 % 2 ? Qt::white : Qt::darkBlue);
    }
    // Painting has to end before the image is saved.
    painter.end();
    const QString path = folder + QStringLiteral("/checked.jpg");
    image.save(path, "JPEG", 95);
    return path;
}

// The image as the canvas draws the full photo: smoothly into frame, on black, cut to area.
QImage drawnInto(const QImage& image, QRectF frame, QRect area) {
    // Painted over the whole canvas first and cut afterwards, so that frame can stay in canvas
    // coordinates even where it reaches beyond the edges.
    QImage canvas(canvasSize, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(frame, image);
    painter.end();
    return canvas.copy(area);
}

// Averages the absolute difference over pixels and the three colour channels, giving 0 for equal
// images and 255 for black against white. The loops follow the size of a, so a must not be empty
// and b must be at least as large.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// Reduce Motion on for one test, off again after it whatever happens.
struct ReducedMotion {
    explicit ReducedMotion(bool on) {
        Settings::current().setValue(QStringLiteral("reduceMotion"), on);
    }
    ~ReducedMotion() { Settings::current().setValue(QStringLiteral("reduceMotion"), false); }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row.
class TestPhotoCanvas : public QObject {
    Q_OBJECT
private slots:
    void dragAtFitChangesNothing();
    void dragPastTheLimitRubberBandsAndSettles();
    void pinchReleasedNearFitSnapsBack_data();
    void pinchReleasedNearFitSnapsBack();
    void pinchKeepsItsStartPointStill();
    void ctrlWheelZoomsAboutThePointer();
    void doubleClickTogglesFitAndTwoAndAHalf();
    void failedPhotoShowsTheErrorOverAThumbnail();
    void aFailedPhotoSaysWhyItCantBeShown_data();
    void aFailedPhotoSaysWhyItCantBeShown();
    void lastImageStaysUntilTheNextArrives();
    void imageItIsMadeWithIsNotFadedAgain();
    void changeWhileThePageFadesInEndsWithIt();
    void aVideoIsNeverDrawnAsThePhotoBefore();
    void resizeWritesGeometryAndMoveDoesNot();
    void zoomBeyondTheDisplayImageSwapsInALargerDecode();
    void atFitTheCopyForTheScreenFillsItsFrameExactly();
    void accessibleActionsZoomAndTheValueFollowsTheLike();
    void zoomBadgeMaterializesInAndOut_data();
    void zoomBadgeMaterializesInAndOut();
    void spinnerFadesInAfterTheDelayAndOutWithTheImage();
    void zoomedThumbnailIsDrawnSmoothly();
};

void TestPhotoCanvas::dragAtFitChangesNothing() {
    Shown shown;
    // Spying on willChange is stricter than comparing the pan afterwards: it would also catch a
    // drag that wrote the same value again.
    QSignalSpy panned(&shown.model.view().canvas(), &CanvasTransform::willChange);
    viewer::drag(shown.canvas, {400, 300}, {{420, 310}, {600, 400}});
    QCOMPARE(panned.count(), 0);
    QCOMPARE(shown.model.view().pan(), QSizeF(0, 0));
    QCOMPARE(shown.model.view().zoom(), 1.0);
}

void TestPhotoCanvas::dragPastTheLimitRubberBandsAndSettles() {
    Shown shown;
    // At fit there is nothing to pan, so the photo is enlarged first to get a limit above zero.
    shown.model.view().setZoom(2.5, std::nullopt);
    const QSizeF limits = shown.model.view().panLimits();
    QVERIFY(limits.width() > 0);
    // Far to the right: beyond the limit, but by less than the pointer moved beyond it.
    const double pointer = limits.width() + 300;
    // The final false keeps the button down, so the overshoot can be read before the release
    // further down. The pointer travels the limit plus 300 pixels; the pan must land strictly
    // between the limit and that distance. The height stays at zero because the pointer never
    // leaves y = 300.
    viewer::drag(shown.canvas, {100, 300}, {{101, 300}, {100 + pointer, 300}}, false);
    const double x = shown.model.view().pan().width();
    QVERIFY2(x > limits.width() && x < pointer,
             qPrintable(QStringLiteral("%1 within %2").arg(x).arg(limits.width())));
    QCOMPARE(shown.model.view().pan().height(), 0.0);
    // The release springs back to the limit with the settle motion.
    std::optional<Animation> motion;
    // The motion is read inside the signal, while the pan is being changed, since that is the
    // moment at which Motion::current() tells how this change is to be animated.
    connect(&shown.model.view().canvas(), &CanvasTransform::panChanged, this,
            [&] { motion = Motion::current(); });
    viewer::mouse(shown.canvas, QEvent::MouseButtonRelease, {100 + pointer, 300}, Qt::NoButton);
    QCOMPARE(shown.model.view().pan(), QSizeF(limits.width(), 0));
    QVERIFY(motion.has_value());
    // Compared in resolved form, so the expectation goes through the same Motion settings as the
    // change itself.
    QCOMPARE(*motion, Motion::resolved(Motion::settle()));
}

void TestPhotoCanvas::pinchReleasedNearFitSnapsBack_data() {
    QTest::addColumn<double>("magnification");
    QTest::addColumn<double>("settled");
    // The first two rows enclose the snapping threshold: 1 + 0.04 is still pulled back to fit,
    // while 1 + 0.05 is kept. The other two overshoot the range, with 0.5 raised to 1 and 10
    // lowered to maxZoom.
    QTest::newRow("1.04 returns to fit") << 0.04 << 1.0;
    QTest::newRow("1.05 stays") << 0.05 << 1.05;
    QTest::newRow("below fit stops at fit") << -0.5 << 1.0;
    QTest::newRow("beyond the largest stops there") << 9.0 << ViewState::maxZoom;
}

void TestPhotoCanvas::pinchReleasedNearFitSnapsBack() {
    QFETCH(double, magnification);
    QFETCH(double, settled);
    Shown shown;
    gesture(shown.canvas, Qt::BeginNativeGesture, {300, 200});
    gesture(shown.canvas, Qt::ZoomNativeGesture, {300, 200}, magnification);
    gesture(shown.canvas, Qt::EndNativeGesture, {300, 200});
    QCOMPARE(shown.model.view().zoom(), settled);
    // Back at fit the photo must be centred again, even though the pinch was anchored away from
    // the middle.
    if (settled == 1.0)
        QCOMPARE(shown.model.view().pan(), QSizeF(0, 0));
}

void TestPhotoCanvas::pinchKeepsItsStartPointStill() {
    Shown shown;
    const QPointF start(300, 200);
    const QRectF before = shown.drawn();
    gesture(shown.canvas, Qt::BeginNativeGesture, start);
    gesture(shown.canvas, Qt::ZoomNativeGesture, start, 0.5);
    // The fingers moved on; the anchor stays where the pinch began.
    gesture(shown.canvas, Qt::ZoomNativeGesture, {350, 260}, 0.2);
    // Steps multiply rather than add: 1 x 1.5 x 1.2 = 1.8, where a sum would give 1.7.
    QCOMPARE(shown.model.view().zoom(), 1.8);
    const QRectF after = shown.drawn();
    // Compares which fraction of the photo lies under the start point. Before the pinch that is
    // (300 - 20) / 800 = 0.35 across and (200 - 20) / 600 = 0.3 down, and both must hold after it.
    QVERIFY(qAbs((start.x() - before.left()) / before.width() -
                 (start.x() - after.left()) / after.width()) < 1e-9);
    QVERIFY(qAbs((start.y() - before.top()) / before.height() -
                 (start.y() - after.top()) / after.height()) < 1e-9);
    gesture(shown.canvas, Qt::EndNativeGesture, start);
    // Ending the gesture well above fit must not alter the zoom.
    QCOMPARE(shown.model.view().zoom(), 1.8);
}

void TestPhotoCanvas::ctrlWheelZoomsAboutThePointer() {
    Shown shown;
    const QPointF at(600, 200);
    // A wheel notch is 120 units, so 240 is two notches, and at a factor of 1.1 each the zoom
    // becomes 1.21.
    QWheelEvent wheel(at, shown.canvas->mapToGlobal(at), {}, {0, 240}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.canvas, &wheel);
    QVERIFY(qAbs(shown.model.view().zoom() - 1.21) < 1e-9);
    // The pointer is right of and above the centre (420, 320). Keeping the point under it still
    // pushes the enlarged photo left and down, hence a negative width and a positive height.
    QVERIFY(shown.model.view().pan().width() < 0 && shown.model.view().pan().height() > 0);
    // A plain wheel is the application's scrolling, not a zoom.
    QWheelEvent plain(at, shown.canvas->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.canvas, &plain);
    // Left unaccepted, the event remains available to whatever scrolls around the canvas.
    QVERIFY(!plain.isAccepted());
    QVERIFY(qAbs(shown.model.view().zoom() - 1.21) < 1e-9);
}

void TestPhotoCanvas::doubleClickTogglesFitAndTwoAndAHalf() {
    Shown shown;
    const QPointF at(250, 180);
    const QRectF before = shown.drawn();
    viewer::mouse(shown.canvas, QEvent::MouseButtonDblClick, at);
    QCOMPARE(shown.model.view().zoom(), PhotoCanvas::doubleClickZoom);
    const QRectF after = shown.drawn();
    // The clicked point keeps its place within the photo, as in a pinch: (250 - 20) / 800 = 0.2875
    // of the width before and after.
    QVERIFY(qAbs((at.x() - before.left()) / before.width() -
                 (at.x() - after.left()) / after.width()) < 1e-9);
    QVERIFY(qAbs((at.y() - before.top()) / before.height() -
                 (at.y() - after.top()) / after.height()) < 1e-9);
    shown.settle();
    // The badge shows the zoom as a percentage, 2.5 becoming 250, with digits and sign from the
    // locale; building the text the same way lets the test pass under any locale.
    QCOMPARE(shown.canvas->zoomBadgeText(), QLocale().toString(250) + QLocale().percent());
    // From any zoom above fit, back to fit.
    shown.model.view().setZoom(1.3, std::nullopt);
    viewer::mouse(shown.canvas, QEvent::MouseButtonDblClick, at);
    QCOMPARE(shown.model.view().zoom(), 1.0);
    QCOMPARE(shown.model.view().pan(), QSizeF(0, 0));
    QCOMPARE(shown.canvas->zoomBadgeText(), QString());
}

void TestPhotoCanvas::failedPhotoShowsTheErrorOverAThumbnail() {
    Shown shown;
    // Without the photo the canvas has to fall back on the placeholder, which is set before the
    // next refresh.
    shown.model.browsing().setPhoto(nullptr);
    QImage thumbnail(52, 39, QImage::Format_RGB32);
    thumbnail.fill(Qt::blue);
    shown.model.browsing().setPlaceholder(thumbnail);
    shown.settle();
    QCOMPARE(shown.canvas->drawnImage(), thumbnail);
    QVERIFY(!shown.canvas->showsError());
    shown.model.browsing().setImageFailed(true);
    shown.settle();
    QVERIFY(shown.canvas->showsError());
    QVERIFY(shown.canvas->drawnImage().isNull());
    QVERIFY(!shown.canvas->showsSpinner());
    // Nothing of the photo is painted, not even fading out.
    const QImage painted = shown.canvas->grab().toImage();
    // The thumbnail has the shape 4:3 and would fill the frame from (20, 20), so at (60, 60) it
    // would show blue if it were still painted. Black is the canvas's background.
    QCOMPARE(painted.pixelColor(60, 60), QColor(Qt::black));
}

void TestPhotoCanvas::aFailedPhotoSaysWhyItCantBeShown_data() {
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("said");
    QTest::newRow("moved away")
        << true
        << "The file \u201cIMG_0042.jpg\u201d couldn\u2019t be opened because "
           "there is no such file. Press → for the next photo.";
    QTest::newRow("damaged") << false
                             << "The file may be damaged or in a format that isn’t supported. "
                                "Press → for the next photo.";
}

void TestPhotoCanvas::aFailedPhotoSaysWhyItCantBeShown() {
    QFETCH(bool, missing);
    Shown shown;
    // The path need not exist: the missing and failed flags are set by hand, and only the file's
    // name appears in the message.
    shown.model.browsing().setCurrentURL(QString("/photos/IMG_0042.jpg"));
    shown.model.browsing().setPhoto(nullptr);
    shown.model.browsing().setImageMissing(missing);
    shown.model.browsing().setImageFailed(true);
    shown.settle();
    const EmptyState* error = shown.canvas->findChild<EmptyState*>();
    QVERIFY(error && error->isVisible());
    QCOMPARE(error->title(), QString("Can’t Show This Photo"));
    // QTEST compares with the "said" column of the current row.
    QTEST(error->description(), "said");
}

void TestPhotoCanvas::lastImageStaysUntilTheNextArrives() {
    Shown shown;
    const QImage first = shown.model.browsing().photo()->image;
    // No placeholder is given, so the previous image is the only thing left to draw while the next
    // one loads.
    shown.model.browsing().setPhoto(nullptr);
    shown.settle();
    QCOMPARE(shown.canvas->drawnImage(), first);
    QVERIFY(!shown.canvas->showsSpinner());
    // Upright where the first was wide, so the two can't be mistaken for each other.
    const auto next = viewer::photo(300, 400, Qt::green);
    shown.model.browsing().setPhoto(next);
    shown.settle();
    QCOMPARE(shown.canvas->drawnImage(), next->image);
}

void TestPhotoCanvas::aVideoIsNeverDrawnAsThePhotoBefore() {
    Shown shown;
    shown.model.browsing().setCurrentURL(QStringLiteral("/trip/a.jpg"));
    shown.settle();
    QVERIFY(!shown.canvas->drawnImage().isNull());
    // Clearing the photo alone would keep the last image, as lastImageStaysUntilTheNextArrives
    // shows. With a video as the current item the canvas must drop it, and draws nothing until the
    // video's own placeholder comes.
    shown.model.browsing().setCurrentURL(QStringLiteral("/trip/b.mp4"));
    shown.model.browsing().setPhoto(nullptr);
    shown.settle();
    QVERIFY(shown.canvas->drawnImage().isNull());
    QImage thumbnail(64, 36, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    shown.model.browsing().setPlaceholder(thumbnail);
    shown.settle();
    QCOMPARE(shown.canvas->drawnImage(), thumbnail);
}

void TestPhotoCanvas::resizeWritesGeometryAndMoveDoesNot() {
    Shown shown;
    QCOMPARE(shown.model.view().canvasSize(), QSizeF(canvasSize));
    shown.window.resize(1000, 800);
    // The window has no layout, so resizing it leaves the canvas alone; only this call changes the
    // canvas's size and position, and both are written to the model.
    shown.canvas->setGeometry(40, 30, 900, 700);
    QCOMPARE(shown.model.view().canvasSize(), QSizeF(900, 700));
    QCOMPARE(shown.model.view().canvasFrame(), QRectF(40, 30, 900, 700));
    shown.canvas->move(60, 50);
    // A move without a new size sends no resize event, so the model keeps the frame of the last
    // resize.
    QCOMPARE(shown.model.view().canvasFrame(), QRectF(40, 30, 900, 700));
}

void TestPhotoCanvas::zoomBeyondTheDisplayImageSwapsInALargerDecode() {
    QTemporaryDir dir;
    Shown shown;
    shown.model.browsing().show(checkedPhoto(dir.path()));
    // Waits for both conditions, since a photo may be present while loading still goes on.
    QTRY_VERIFY(shown.model.browsing().photo() && !shown.model.browsing().isLoadingImage());
    const QImage display = shown.model.browsing().photo()->image;
    // The test needs a display image smaller than the file; otherwise there would be no larger
    // decode to swap in.
    QVERIFY(display.width() < 4000);
    // The anchor is off centre, so the pan is not zero and a mistake in the frame's position would
    // show too.
    shown.model.view().setZoom(ViewState::maxZoom, QPointF(300, 200));
    QTRY_COMPARE(shown.canvas->sharperImage().size(), QSize(4000, 3000));

    // The larger decode is drawn exactly in the display image's frame, so the swap moves nothing:
    // the picture matches the display image's drawing but for sharpness.
    const QRectF frame =
        CanvasGeometry::photoRect(QSizeF(display.size()), QSizeF(canvasSize),
                                  shown.model.view().zoom(), shown.model.view().pan());
    // Leaves out the top 100 rows, where the zoom badge is drawn over the photo.
    const QRect belowBadge(0, 100, canvasSize.width(), canvasSize.height() - 100);
    const QImage sharper = drawnInto(shown.canvas->sharperImage(), frame, belowBadge);
    const auto painted = [&] {
        return shown.canvas->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(belowBadge);
    };
    // Polled because the sharper image may not be painted whole at once; the comparison then has
    // to match pixel for pixel.
    QTRY_COMPARE(painted(), sharper);
    // A pixel that crossed a cell's edge would turn from white to dark blue, a mean difference of
    // about 212, so even a small shift along the many edges raises the average. The limit of 3.5
    // leaves room only for the difference in sharpness.
    const double difference = meanDifference(sharper, drawnInto(display, frame, belowBadge));
    QVERIFY2(difference < 3.5, qPrintable(QString::number(difference)));
}

// At fit, what the canvas shows is the pipeline's copy pixel for pixel inside the margins and
// black outside, in device pixels at any scale; a new size gets a copy made for it.
void TestPhotoCanvas::atFitTheCopyForTheScreenFillsItsFrameExactly() {
    QTemporaryDir dir;
    Shown shown;
    const double ratio = shown.canvas->devicePixelRatioF();
    const QString path = checkedPhoto(dir.path());
    shown.model.browsing().show(path);
    QTRY_VERIFY(shown.model.browsing().photo() && !shown.model.browsing().isLoadingImage());
    const QImage display = shown.model.browsing().photo()->image;
    const auto painted = [&] {
        return shown.canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto expected = [&](const QImage& copy, QRect frame) {
        // Built in device pixels, and given its ratio only after painting so that the copy is
        // placed without scaling. The ratio must be set in the end because QCOMPARE also compares
        // it between images.
        QImage canvas((QSizeF(shown.canvas->size()) * ratio).toSize(), QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.drawImage(frame.topLeft(), copy);
        painter.end();
        canvas.setDevicePixelRatio(ratio);
        return canvas;
    };

    const QImage copy = shown.model.browsing().photo()->screen;
    // 840 and 640 less 20 on each side give 800 x 600, times the screen's ratio.
    QCOMPARE(copy.size(), QSize(800, 600) * ratio);
    QTRY_COMPARE(painted(), expected(copy, QRect(QPoint(20, 20) * ratio, copy.size())));

    shown.canvas->resize(640, 500);
    // The width now decides: 640 - 40 = 600, and 600 x 3 / 4 = 450. Until the pipeline holds a
    // copy of that size, an absent entry counts as an empty photo and the polling goes on.
    QTRY_COMPARE(
        ImagePipeline::current().cached(path, false).value_or(DecodedPhoto{}).screen.size(),
        QSize(600, 450) * ratio);
    // Dereferenced without a check, since the wait above ends the test unless the entry is there.
    const DecodedPhoto refitted = *ImagePipeline::current().cached(path, false);
    // Made again from the image in memory, not decoded anew.
    QCOMPARE(refitted.image.cacheKey(), display.cacheKey());
    // The height left over is split evenly: (500 - 450) / 2 = 25 above, with the margin of 20 at
    // the left.
    QTRY_COMPARE(painted(),
                 expected(refitted.screen, QRect(QPoint(20, 25) * ratio, refitted.screen.size())));
}

MORVANE_TEST_MAIN(TestPhotoCanvas)
#include "test_photo_canvas.moc"

void TestPhotoCanvas::accessibleActionsZoomAndTheValueFollowsTheLike() {
    Shown shown;
    shown.model.browsing().setCurrentURL(QStringLiteral("/photos/a.jpg"));
    shown.settle();
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(shown.canvas);
    QVERIFY(canvas && canvas->actionInterface());
    QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("a.jpg"));
    // One element: the error view and the spinner inside are not read out.
    QCOMPARE(canvas->childCount(), 0);
    QAccessibleActionInterface* actions = canvas->actionInterface();
    QCOMPARE(actions->actionNames(), QStringList({"Zoom In", "Zoom to Fit"}));
    // Each Zoom In adds half of the fit size: 1 to 1.5, then to 2.
    actions->doAction("Zoom In");
    QCOMPARE(shown.model.view().zoom(), 1.5);
    actions->doAction("Zoom In");
    QCOMPARE(shown.model.view().zoom(), 2.0);
    // Gives Zoom to Fit a pan to undo, so that resetting the zoom alone would not pass.
    shown.model.view().setPan(QSizeF(40, 30));
    actions->doAction("Zoom to Fit");
    QCOMPARE(shown.model.view().zoom(), 1.0);
    QCOMPARE(shown.model.view().pan(), QSizeF(0, 0));

    QCOMPARE(canvas->text(QAccessible::Value), QString());
    // Likes are matched by file name, so a.jpg reads as liked and b.jpg, shown next, has no value.
    shown.model.likes().setSelectedNames({QStringLiteral("a.jpg")});
    QCOMPARE(canvas->text(QAccessible::Value), QStringLiteral("Liked"));
    shown.model.browsing().setCurrentURL(QStringLiteral("/photos/b.jpg"));
    shown.settle();
    QCOMPARE(canvas->text(QAccessible::Name), QStringLiteral("b.jpg"));
    QCOMPARE(canvas->text(QAccessible::Value), QString());
}

void TestPhotoCanvas::zoomBadgeMaterializesInAndOut_data() {
    QTest::addColumn<bool>("reduceMotion");
    QTest::newRow("materialize") << false;
    QTest::newRow("fade with Reduce Motion") << true;
}

void TestPhotoCanvas::zoomBadgeMaterializesInAndOut() {
    QFETCH(bool, reduceMotion);
    // Declared before shown, so the setting is in place when the canvas is built and is put back
    // only after the canvas is destroyed.
    const ReducedMotion reduced(reduceMotion);
    Shown shown;
    QCOMPARE(shown.canvas->zoomBadgeProgress(), 0.0);
    shown.model.view().setZoom(2.0, std::nullopt);
    // Read directly after the change: the badge must start on its way in, not appear complete.
    QVERIFY(shown.canvas->zoomBadgeProgress() < 1);
    QTRY_COMPARE(shown.canvas->zoomBadgeProgress(), 1.0);
    // A new zoom while it is there only changes its text.
    shown.model.view().setZoom(3.0, std::nullopt);
    // Compared without polling, because a badge that is already there must not start over.
    QCOMPARE(shown.canvas->zoomBadgeProgress(), 1.0);
    QCOMPARE(shown.canvas->zoomBadgeText(), QLocale().toString(300) + QLocale().percent());
    shown.model.view().setZoom(1.0, std::nullopt);
    // The text is empty at once although the badge is still fading, so zoomBadgeText() tells what
    // applies now and zoomBadgeProgress() what is still on screen.
    QCOMPARE(shown.canvas->zoomBadgeText(), QString());
    // Still going: it is drawn, with its last text, until it is gone.
    QVERIFY(shown.canvas->zoomBadgeProgress() > 0);
    const QRect corner(canvasSize.width() - 100, 0, 100, 60);
    // Both grabs are taken at zoom 1, so a difference in this corner comes from the badge, which
    // proves that it was painted while leaving.
    const QImage leaving = shown.canvas->grab().toImage().copy(corner);
    QTRY_COMPARE(shown.canvas->zoomBadgeProgress(), 0.0);
    QVERIFY(shown.canvas->grab().toImage().copy(corner) != leaving);
}

// The image a canvas is made with is drawn as it is, since the page bringing the canvas in fades
// it in; one that comes afterwards fades in over it.
void TestPhotoCanvas::imageItIsMadeWithIsNotFadedAgain() {
    GalleryModel model;
    model.browsing().setCurrentURL(QStringLiteral("/photos/a.jpg"));
    QImage first(400, 300, QImage::Format_RGB32);
    first.fill(Qt::red);
    // Set before the canvas is constructed, which makes it the image the canvas is made with;
    // Shown sets its photo afterwards and would not do here.
    model.browsing().setPlaceholder(first);
    QWidget window;
    auto* canvas = new PhotoCanvas(model, ImagePipeline::current(), Qt::black, &window);
    canvas->setGeometry(QRect(QPoint(0, 0), canvasSize));
    window.resize(canvasSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint middle(canvasSize.width() / 2, canvasSize.height() / 2);
    // No polling: the first image must be fully red in the first grab.
    QCOMPARE(canvas->grab().toImage().pixelColor(middle), QColor(Qt::red));
    QImage next(400, 300, QImage::Format_RGB32);
    next.fill(Qt::blue);
    model.browsing().setPlaceholder(next);
    QCoreApplication::processEvents();
    // One turn later the new image has begun to fade in but must not yet cover the old one.
    QVERIFY(canvas->grab().toImage().pixelColor(middle) != QColor(Qt::blue));
    QTRY_COMPARE(canvas->grab().toImage().pixelColor(middle), QColor(Qt::blue));
}

// The display image that replaces the stand-in while the page still fades in is whole once the
// page is: the page's fade brings it in, and a fade of its own would outlast the page's.
void TestPhotoCanvas::changeWhileThePageFadesInEndsWithIt() {
    GalleryModel model;
    model.browsing().setCurrentURL(QStringLiteral("/photos/a.jpg"));
    QImage standIn(400, 300, QImage::Format_RGB32);
    standIn.fill(Qt::red);
    model.browsing().setPlaceholder(standIn);
    QWidget page;
    auto* canvas = new PhotoCanvas(model, ImagePipeline::current(), Qt::black, &page);
    canvas->setGeometry(QRect(QPoint(0, 0), canvasSize));
    page.resize(canvasSize);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const FadeCover* cover = FadeCover::fadeIn(page, Motion::fade());
    // Well into the page's fade, and well before its end.
    while (cover->animation()->currentTime() < 60)
        QTest::qWait(2);
    // Guards the test's own timing: had the waiting run past 120 ms, the change would come too
    // late in the page's fade to prove anything.
    QVERIFY(cover->animation()->currentTime() < 120);
    model.browsing().setPhoto(viewer::photo(400, 300, Qt::blue));
    QCoreApplication::processEvents();
    const QPoint middle(canvasSize.width() / 2, canvasSize.height() / 2);
    QVERIFY(canvas->grab().toImage().pixelColor(middle) != QColor(Qt::blue));
    // The cover leaves the page's children when its fade is over, so its absence marks the end.
    // Its pointer must not be used from here on.
    while (page.findChild<FadeCover*>())
        QTest::qWait(2);
    // Checked once, without polling, since a fade still running on the canvas is exactly what has
    // to fail here.
    QCOMPARE(canvas->grab().toImage().pixelColor(middle), QColor(Qt::blue));
}

void TestPhotoCanvas::spinnerFadesInAfterTheDelayAndOutWithTheImage() {
    // Made before the canvas, so that the delay runs on this clock and passes only through
    // advance().
    testing::ManualClock clock;
    GalleryModel model;
    model.browsing().setCurrentURL(QStringLiteral("/photos/slow.jpg"));
    model.browsing().setLoadingImage(true);
    PhotoCanvas canvas(model, ImagePipeline::current(), Qt::black);
    canvas.resize(canvasSize);
    canvas.show();
    QCoreApplication::processEvents();
    QVERIFY(!canvas.showsSpinner());
    // The two steps pin the delay to 400 ms exactly: nothing at 399, the spinner one millisecond
    // later.
    clock.advance(std::chrono::milliseconds(399));
    QVERIFY(!canvas.showsSpinner());
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(canvas.showsSpinner());
    // The fade itself runs in real time and is polled, unlike the delay.
    QTRY_COMPARE(canvas.spinnerOpacity(), 1.0);
    // The photo and the end of loading are both set before events are processed, so the canvas
    // sees them in one refresh.
    model.browsing().setPhoto(viewer::photo(400, 300));
    model.browsing().setLoadingImage(false);
    QCoreApplication::processEvents();
    // showsSpinner() turns false at once, while the opacity still has to fall to 0; only then is
    // the widget hidden.
    QVERIFY(!canvas.showsSpinner());
    QTRY_COMPARE(canvas.spinnerOpacity(), 0.0);
    const auto* spinner = canvas.findChild<QProgressBar*>();
    QVERIFY(spinner->isHidden());
}

void TestPhotoCanvas::zoomedThumbnailIsDrawnSmoothly() {
    Shown shown;
    shown.model.browsing().setPhoto(nullptr);
    // Two columns, black and white: drawn smoothly, the seam between them is grey.
    QImage thumbnail(2, 2, QImage::Format_RGB32);
    thumbnail.setPixel(0, 0, qRgb(0, 0, 0));
    thumbnail.setPixel(0, 1, qRgb(0, 0, 0));
    thumbnail.setPixel(1, 0, qRgb(255, 255, 255));
    thumbnail.setPixel(1, 1, qRgb(255, 255, 255));
    shown.model.browsing().setPlaceholder(thumbnail);
    // The square fits as 600 x 600 and doubles to 1200 x 1200, spanning x from -180 to 1020. The
    // seam between the columns therefore falls on 420, the middle of the canvas.
    shown.model.view().setZoom(2.0, std::nullopt);
    shown.settle();
    // Once faded in, the white column is white through.
    QTRY_COMPARE(shown.canvas->grab().toImage().pixelColor(720, 100), QColor(Qt::white));
    const QColor seam = shown.canvas->grab().toImage().pixelColor(canvasSize.width() / 2, 100);
    // Drawn without smoothing, the seam would be 0 or 255; the range accepts any clear mixture of
    // the two.
    QVERIFY2(seam.red() > 40 && seam.red() < 215, qPrintable(seam.name()));
}
