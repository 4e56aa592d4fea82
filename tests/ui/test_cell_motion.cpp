// How thumbnail cells and the filmstrip animate: the looks along a transition as tables, and the
// painted views on the offscreen platform, over a real model of a real folder, with a clock the
// test moves by hand.
#include "model/browsing.h"
#include "model/changes.h"
#include "model/likes.h"
#include "model/view_state.h"
#include "platform/settings.h"
#include "platform/trash.h"
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "thumbnail_fixtures.h"
#include "ui/common/cell_motion.h"
#include "ui/grid/filmstrip.h"
#include "ui/grid/grid_view.h"

#include <QDir>
#include <QScrollBar>

using namespace changefixtures;
using namespace thumbnails;
using namespace std::chrono_literals;

namespace {

QImage grabbed(QAbstractItemView& view) {
    return view.viewport()->grab().toImage();
}

int difference(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// Every channel of mid lies between those of from and to, and mid is clearly neither.
bool between(const QColor& from, const QColor& mid, const QColor& to) {
    const auto inside = [](int a, int m, int b) {
        return std::min(a, b) <= m && m <= std::max(a, b);
    };
    return inside(from.red(), mid.red(), to.red()) &&
           inside(from.green(), mid.green(), to.green()) &&
           inside(from.blue(), mid.blue(), to.blue()) && difference(from, mid) > 8 &&
           difference(mid, to) > 8;
}

QString describe(const QColor& from, const QColor& mid, const QColor& to) {
    return QString("%1 → %2 → %3").arg(from.name(), mid.name(), to.name());
}

// Each item's picture has a hue of its own.
QColor hueOf(int row) {
    return QColor::fromHsv(row * 60 % 360, 255, 230);
}

bool hasHue(const QColor& pixel, const QColor& hue) {
    const int apart = std::abs(pixel.hsvHue() - hue.hsvHue());
    return pixel.hsvSaturation() > 150 && std::min(apart, 360 - apart) < 15;
}

// The first x of row y painted in hue; -1 where there is none.
int leftmost(const QImage& image, int y, const QColor& hue) {
    for (int x = 0; x < image.width(); ++x) {
        if (hasHue(image.pixelColor(x, y), hue))
            return x;
    }
    return -1;
}

// Writes every item's picture and has the pipeline cache it, so that cells show it at once.
template <typename View> [[nodiscard]] bool cachePictures(Shown<View>& shown) {
    // Every picture is written before any is loaded: a view that looked at a file while it was
    // still empty would otherwise try it again, animated, once it notices the file changed.
    for (int row = 0; row < shown.rows.rowCount(); ++row)
        fixtures::writeImage(shown.item(row), 64, 64, hueOf(row));
    for (int row = 0; row < shown.rows.rowCount(); ++row) {
        if (!QCoro::waitFor(shown.pipeline.load(shown.item(row), true)))
            return false;
    }
    return true;
}

template <typename View> [[nodiscard]] bool showUp(View& view, QSize size) {
    view.resize(size);
    view.show();
    const bool exposed = QTest::qWaitForWindowExposed(&view);
    settle();
    return exposed;
}

// How much the painting over rect differs from reference.
int change(const QImage& image, const QImage& reference, const QRect& rect) {
    int sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            sum += difference(image.pixelColor(x, y), reference.pixelColor(x, y));
    }
    return sum;
}

Animation linear() {
    return {QEasingCurve(QEasingCurve::Linear), 200ms};
}

} // namespace

class TestCellMotion : public QObject {
    Q_OBJECT
private slots:
    void init() { QDir(Trash::homeTrash()).removeRecursively(); }
    // Whatever waits on the clock runs, so that no wait outlives the test.
    void cleanup() {
        Settings::current().setValue(QStringLiteral("reduceMotion"), false);
        m_clock.advance(1min);
    }
    void transitionProgress_data();
    void transitionProgress();
    void transitionValue_data();
    void transitionValue();
    void anEaseOutIsAheadOfTheLineMidway();
    void presenceAndTravel_data();
    void presenceAndTravel();
    void aLoadedRowFadesInACachedOneShowsAtOnce();
    void theHeartMaterializesAndDematerializes();
    void ringAndTintFadeToTheirNewStrength();
    void filmstripCellsShrinkAwaySlideAndGrowBack();
    void reduceMotionShortensEveryAnimation_data();
    void reduceMotionShortensEveryAnimation();
    void scrollingAndChangesOffScreenAnimateNothing();

private:
    testing::ManualClock m_clock;
};

void TestCellMotion::transitionProgress_data() {
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<double>("progress");
    QTest::newRow("at the start") << 200 << 0 << 0.0;
    QTest::newRow("a quarter") << 200 << 50 << 0.25;
    QTest::newRow("at the end") << 200 << 200 << 1.0;
    QTest::newRow("long after") << 200 << 5000 << 1.0;
    QTest::newRow("no duration") << 0 << 0 << 1.0;
}

void TestCellMotion::transitionProgress() {
    QFETCH(int, durationMs);
    QFETCH(int, elapsedMs);
    const Clock::TimePoint start{};
    const Transition transition{start, {QEasingCurve(), std::chrono::milliseconds(durationMs)}};
    QTEST(transition.progressAt(start + std::chrono::milliseconds(elapsedMs)), "progress");
}

void TestCellMotion::transitionValue_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("value");
    QTest::newRow("rising, start") << 0.0 << 1.0 << 0.0 << 0.0;
    QTest::newRow("rising, quarter") << 0.0 << 1.0 << 0.25 << 0.25;
    QTest::newRow("rising, end") << 0.0 << 1.0 << 1.0 << 1.0;
    QTest::newRow("falling, quarter") << 0.75 << 0.0 << 0.25 << 0.5625;
    QTest::newRow("past the end stays there") << 0.2 << 0.6 << 1.5 << 0.6;
    QTest::newRow("before the start stays there") << 0.2 << 0.6 << -1.0 << 0.2;
}

void TestCellMotion::transitionValue() {
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, progress);
    const Transition transition{{}, linear(), from, to};
    QTEST(transition.valueAt(progress), "value");
}

// The ease-out curve of the fades: most of the way is done in the first half.
void TestCellMotion::anEaseOutIsAheadOfTheLineMidway() {
    const Transition fade{{}, Motion::fade(), 0, 1};
    QVERIFY(fade.valueAt(0.5) > 0.6 && fade.valueAt(0.5) < 1);
    const Transition spring{{}, Motion::snappy(), 0, 1};
    QVERIFY(spring.valueAt(0.5) > 0.9 && spring.valueAt(0.5) < 1);
}

void TestCellMotion::presenceAndTravel_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("offset");
    // A cell that travels from 62 points to the right of its place.
    QTest::newRow("start") << 0.0 << 0.8 << QPointF(62, 0);
    QTest::newRow("half") << 0.5 << 0.9 << QPointF(31, 0);
    QTest::newRow("end") << 1.0 << 1.0 << QPointF(0, 0);
}

void TestCellMotion::presenceAndTravel() {
    QFETCH(double, progress);
    QTEST(CellLook::scaleAt(progress), "scale");
    QTEST(CellLook::offsetAt(QPointF(62, 0), progress), "offset");
}

void TestCellMotion::aLoadedRowFadesInACachedOneShowsAtOnce() {
    Shown<GridView> grid({"a.jpg", "b.jpg"});
    fixtures::writeImage(grid.item(1), 64, 64, Qt::red);
    grid.model.view().setGridSize(160);
    QVERIFY(showUp(grid.view, {600, 400}));
    // Clear of the placeholder's symbol in the middle.
    const QPoint inside = grid.centreOf(1) - QPoint(40, 40);
    const QColor placeholder = grabbed(grid.view).pixelColor(inside);

    QTRY_VERIFY(grid.pipeline.cached(grid.item(1), true).has_value());
    QTRY_COMPARE(grid.view.loader().loading(), 0);
    settle();
    QCOMPARE(grabbed(grid.view).pixelColor(inside), placeholder);
    m_clock.advance(80ms);
    const QColor midway = grabbed(grid.view).pixelColor(inside);
    m_clock.advance(200ms);
    const QColor picture = grabbed(grid.view).pixelColor(inside);
    QVERIFY(picture.red() > 200 && picture.green() < 60);
    QVERIFY2(between(placeholder, midway, picture),
             qPrintable(describe(placeholder, midway, picture)));
    QVERIFY(!grid.view.motion().animating());

    GridView again(grid.model, grid.rows, grid.pipeline);
    QVERIFY(showUp(again, {600, 400}));
    QCOMPARE(grabbed(again).pixelColor(inside), picture);
    QVERIFY(!again.motion().animating());
}

void TestCellMotion::theHeartMaterializesAndDematerializes() {
    Shown<GridView> grid({"a.jpg", "b.jpg"});
    grid.model.view().setGridSize(160);
    QVERIFY(showUp(grid.view, {600, 400}));
    const QPoint centre = grid.centreOf(0);
    const QRect heartCorner(centre.x() - 78, centre.y() + 38, 40, 40);
    const QImage unliked = grabbed(grid.view);
    const auto heart = [&] { return change(grabbed(grid.view), unliked, heartCorner); };

    grid.model.likes().toggleLike();
    QVERIFY(drained(grid.model));
    settle();
    QCOMPARE(heart(), 0);
    m_clock.advance(50ms);
    const int growing = heart();
    m_clock.advance(1s);
    const int full = heart();
    QVERIFY2(0 < growing && growing < full, qPrintable(QString("%1 < %2").arg(growing).arg(full)));

    grid.model.likes().toggleLike();
    QVERIFY(drained(grid.model));
    settle();
    QCOMPARE(heart(), full);
    m_clock.advance(50ms);
    const int fading = heart();
    m_clock.advance(1s);
    QVERIFY(0 < fading && fading < full);
    QCOMPARE(heart(), 0);
}

void TestCellMotion::ringAndTintFadeToTheirNewStrength() {
    Shown<GridView> grid({"a.jpg", "b.jpg", "c.jpg"});
    grid.model.view().setGridSize(160);
    QVERIFY(showUp(grid.view, {700, 400}));
    // What the pixel at at shows before a change, as it is painted, midway, and at the end.
    struct Seen {
        QColor before, start, midway, end;
    };
    const auto watch = [&](QPoint at, const std::function<void()>& change) {
        const auto pixel = [&] { return grabbed(grid.view).pixelColor(at); };
        Seen seen;
        seen.before = pixel();
        change();
        settle();
        seen.start = pixel();
        m_clock.advance(60ms);
        seen.midway = pixel();
        m_clock.advance(200ms);
        seen.end = pixel();
        return seen;
    };
    // On the ring's stroke beside the second picture; inside the third picture.
    const Seen ring =
        watch(grid.centreOf(1) - QPoint(82, 0), [&] { grid.model.browsing().show(grid.item(1)); });
    QCOMPARE(ring.start, ring.before);
    QVERIFY2(between(ring.before, ring.midway, ring.end),
             qPrintable(describe(ring.before, ring.midway, ring.end)));
    const Seen tint = watch(grid.centreOf(2) - QPoint(40, 40), [&] {
        grid.model.browsing().setSelection({grid.item(1), grid.item(2)}, grid.item(1));
    });
    QCOMPARE(tint.start, tint.before);
    QVERIFY2(between(tint.before, tint.midway, tint.end),
             qPrintable(describe(tint.before, tint.midway, tint.end)));
    QVERIFY(!grid.view.motion().animating());
}

// The fourth item goes to the Trash and comes back: it shrinks away where it was and grows back
// there, while the fifth slides into its place and back.
void TestCellMotion::filmstripCellsShrinkAwaySlideAndGrowBack() {
    Shown<Filmstrip> strip(numbered(6));
    QVERIFY(cachePictures(strip));
    QVERIFY(showUp(strip.view, {600, Filmstrip::height}));
    const int y = strip.centreOf(0).y();
    const int pitch = strip.centreOf(1).x() - strip.centreOf(0).x();
    const QPoint third = strip.centreOf(3);
    const QColor gone = hueOf(3);
    const QColor fifth = hueOf(4);
    const QImage before = grabbed(strip.view);
    const QColor background = before.pixelColor(third.x(), 2);
    const int fifthAt = leftmost(before, y, fifth);
    QVERIFY(fifthAt > 0);

    strip.model.trash(strip.item(3));
    QVERIFY(drained(strip.model));
    settle();
    QCOMPARE(strip.rows.rowCount(), 5);
    QImage image = grabbed(strip.view);
    QCOMPARE(leftmost(image, y, fifth), fifthAt);
    QVERIFY(hasHue(image.pixelColor(third), gone));
    m_clock.advance(40ms);
    image = grabbed(strip.view);
    QVERIFY(leftmost(image, y, fifth) < fifthAt && leftmost(image, y, fifth) > fifthAt - pitch);
    QVERIFY2(between(background, image.pixelColor(third), gone),
             qPrintable(describe(background, image.pixelColor(third), gone)));
    m_clock.advance(1s);
    image = grabbed(strip.view);
    QCOMPARE(leftmost(image, y, fifth), fifthAt - pitch);
    QCOMPARE(leftmost(image, y, gone), -1);
    QVERIFY(!strip.view.motion().animating());

    strip.model.changes().undo();
    QVERIFY(drained(strip.model));
    settle();
    QCOMPARE(strip.rows.rowCount(), 6);
    image = grabbed(strip.view);
    QCOMPARE(leftmost(image, y, gone), -1);
    QCOMPARE(leftmost(image, y, fifth), fifthAt - pitch);
    // Late enough that the fifth has left the middle of the fourth's place.
    m_clock.advance(150ms);
    image = grabbed(strip.view);
    QVERIFY(leftmost(image, y, fifth) > fifthAt - pitch && leftmost(image, y, fifth) < fifthAt);
    QVERIFY2(between(background, image.pixelColor(third), gone),
             qPrintable(describe(background, image.pixelColor(third), gone)));
    m_clock.advance(1s);
    image = grabbed(strip.view);
    QCOMPARE(leftmost(image, y, fifth), fifthAt);
    QCOMPARE(image.pixelColor(third), before.pixelColor(third));
}

void TestCellMotion::reduceMotionShortensEveryAnimation_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reduce");
    for (const QString change : {"like", "current", "trash"}) {
        QTest::addRow("%s", qPrintable(change)) << change << false;
        QTest::addRow("%s, Reduce Motion", qPrintable(change)) << change << true;
    }
}

// Every animation then runs for 0.12 s: the spring of a like or a slide and the fade of the ring
// run longer.
void TestCellMotion::reduceMotionShortensEveryAnimation() {
    QFETCH(QString, change);
    QFETCH(bool, reduce);
    Settings::current().setValue(QStringLiteral("reduceMotion"), reduce);
    Shown<Filmstrip> strip(numbered(5));
    QVERIFY(showUp(strip.view, {600, Filmstrip::height}));

    if (change == "like")
        strip.model.likes().toggleLike();
    else if (change == "current")
        strip.model.browsing().show(strip.item(2));
    else
        strip.model.trash(strip.item(2));
    QVERIFY(drained(strip.model));
    settle();
    grabbed(strip.view);
    m_clock.advance(100ms);
    QVERIFY(strip.view.motion().animating());
    m_clock.advance(40ms);
    QCOMPARE(strip.view.motion().animating(), !reduce);
    m_clock.advance(1s);
    QVERIFY(!strip.view.motion().animating());
}

// Cells scrolled onto the screen show their cached pictures at once; a like of an item off the
// screen starts nothing; and with nothing moving, no frame is asked for.
void TestCellMotion::scrollingAndChangesOffScreenAnimateNothing() {
    Shown<GridView> grid(numbered(120));
    QVERIFY(cachePictures(grid));
    grid.model.view().setGridSize(90);
    QVERIFY(showUp(grid.view, {800, 400}));
    QTRY_COMPARE(grid.view.loader().loading(), 0);
    m_clock.advance(1s);
    QCOMPARE(m_clock.pending(), 0);

    // The cells a step brings on screen were near it before: their pictures are cut.
    QScrollBar* bar = grid.view.verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + 40);
        QTRY_COMPARE(grid.view.loader().loading(), 0);
        settle();
        grabbed(grid.view);
        QVERIFY(!grid.view.motion().animating());
    }
    const int last = grid.rows.rowCount() - 1;
    const QColor shown = grabbed(grid.view).pixelColor(grid.centreOf(last));
    QVERIFY2(difference(shown, hueOf(last)) < 12, qPrintable(shown.name()));
    QCOMPARE(m_clock.pending(), 0);

    grid.model.likes().toggleLike();
    QVERIFY(drained(grid.model));
    settle();
    grabbed(grid.view);
    QVERIFY(!grid.view.motion().animating());
    bar->setValue(0);
    grabbed(grid.view);
    QVERIFY(!grid.view.motion().animating());
}

MORVANE_TEST_MAIN(TestCellMotion)
#include "test_cell_motion.moc"
