/*
 * Tests the motion helpers with table-driven QtTest cases: a slot ending in _data fills the rows,
 * and the slot of the same name runs once for each row. The arithmetic cases compare offsets and
 * time shares with values worked out by hand. The scope cases check which animation is current
 * inside withMotion and that none is left afterwards. The reduce-motion case goes through the
 * shared Settings, so cleanup drops that key after each run.
 */
#include "core/motion.h"
#include "platform/settings.h"
#include "support/test_home.h"

#include <stdexcept>

using namespace std::chrono_literals;

// The test table stores its columns by metatype, so the pointer type is registered before
// addColumn and QFETCH use it.
Q_DECLARE_METATYPE(const Animation*)

class TestMotion : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void rubberBand_data();
    void rubberBand();
    void projectedOffset_data();
    void projectedOffset();
    void withMotionScopesNestAndPassResults();
    void reduceMotionAppliesFromTheNextAnimation();
    void curvesRunFromStartToTarget_data();
    void curvesRunFromStartToTarget();
    void shareOfTheTimeGoneBy_data();
    void shareOfTheTimeGoneBy();

private:
    static void setReduceMotion(bool on) {
        Settings::current().setValue(QStringLiteral("reduceMotion"), on);
    }
};

// QtTest calls this after each test function and data row, also when a failed check returned
// early, so a reduceMotion value cannot leak into the next case.
void TestMotion::cleanup() {
    Settings::current().remove(QStringLiteral("reduceMotion"));
}

void TestMotion::rubberBand_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    // Pulling 20 past the limit of 100 moves only 4400 / 411, about 10.7, which gives about 110.7.
    // The negative row mirrors it.
    QTest::newRow("past the limit") << 120.0 << 100 + 4400.0 / 411;
    QTest::newRow("past the negative limit") << -120.0 << -(100 + 4400.0 / 411);
    QTest::newRow("inside") << 80.0 << 80.0;
    QTest::newRow("at the limit") << 100.0 << 100.0;
    // The result nears limit plus dimension, 100 + 400, without passing it; the tolerance of 1e-3
    // covers the remainder.
    QTest::newRow("far past") << 1e9 << 500.0;
}

void TestMotion::rubberBand() {
    QFETCH(double, x);
    QFETCH(double, expected);
    const double result = ::rubberBand(x, 100, 400);
    QVERIFY2(std::fabs(result - expected) < 1e-3, qPrintable(QString::number(result)));
    // Never more than the dimension beyond the limit.
    QVERIFY(std::fabs(result) <= 500);
}

void TestMotion::projectedOffset_data() {
    QTest::addColumn<double>("velocity");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("expected");
    // The rows fit velocity / 1000 * rate / (1 - rate): 1000 at 0.998 gives 0.998 / 0.002 = 499,
    // and at 0.99 it gives 0.99 / 0.01 = 99.
    QTest::newRow("default rate") << 1000.0 << 0.998 << 499.0;
    QTest::newRow("backwards") << -2000.0 << 0.998 << -998.0;
    QTest::newRow("at rest") << 0.0 << 0.998 << 0.0;
    QTest::newRow("quicker stop") << 1000.0 << 0.99 << 99.0;
}

void TestMotion::projectedOffset() {
    QFETCH(double, velocity);
    QFETCH(double, rate);
    QFETCH(double, expected);
    QVERIFY(std::fabs(::projectedOffset(velocity, rate) - expected) < 1e-6);
    // Rows at 0.998 also run without the argument, which pins the default rate.
    if (rate == 0.998)
        QVERIFY(std::fabs(::projectedOffset(velocity) - expected) < 1e-6);
}

void TestMotion::withMotionScopesNestAndPassResults() {
    QVERIFY(!Motion::current());
    const int result = withMotion(Motion::settle(), [] {
        // 7 comes back only if fade was current inside the inner scope and settle was current
        // again after it.
        [[maybe_unused]] const bool innerRan =
            withMotion(Motion::fade(), [] { return Motion::current() == Motion::fade(); });
        return Motion::current() == Motion::settle() && innerRan ? 7 : -1;
    });
    QCOMPARE(result, 7);
    QVERIFY(!Motion::current());

    // An exception has to end the scope just as a return does: it reaches the caller and no
    // animation stays current.
    bool thrown = false;
    try {
        withMotion(Motion::snappy(), []() -> int { throw std::runtime_error("refused"); });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!Motion::current());
}

void TestMotion::reduceMotionAppliesFromTheNextAnimation() {
    setReduceMotion(true);
    const auto reduced = withMotion(Motion::settle(), [] { return Motion::current(); });
    QVERIFY(reduced == Motion::reduced());
    QCOMPARE(Motion::reduced().duration, 120ms);
    QCOMPARE(materialize(0.25), (MaterializeLook{1, 0, 0.25}));

    setReduceMotion(false);
    const auto full = withMotion(Motion::settle(), [] { return Motion::current(); });
    QVERIFY(full == Motion::settle());
    QCOMPARE(materialize(0), (MaterializeLook{0.92, 6, 0}));
    QCOMPARE(materialize(1), (MaterializeLook{1, 0, 1}));
}

void TestMotion::curvesRunFromStartToTarget_data() {
    QTest::addColumn<const Animation*>("animation");
    QTest::addColumn<bool>("overshoots");
    QTest::newRow("snappy") << &Motion::snappy() << false;
    QTest::newRow("smooth") << &Motion::smooth() << false;
    QTest::newRow("settle") << &Motion::settle() << true;
    QTest::newRow("fade") << &Motion::fade() << false;
    QTest::newRow("reduced") << &Motion::reduced() << false;
}

void TestMotion::curvesRunFromStartToTarget() {
    QFETCH(const Animation*, animation);
    QFETCH(bool, overshoots);
    const QEasingCurve& curve = animation->easing;
    QVERIFY(animation->duration > 0ms);
    QVERIFY(std::fabs(curve.valueForProgress(0)) < 1e-6);
    QCOMPARE(curve.valueForProgress(1), 1.0);
    // The curve has come to rest by its end: no jump at the last frame.
    QVERIFY(std::fabs(curve.valueForProgress(0.99) - 1) < 0.01);
    // Takes the highest of 101 samples; an excess of up to 1e-4 counts as rounding, not as
    // overshoot.
    double highest = 0;
    for (int i = 0; i <= 100; ++i)
        highest = std::max(highest, curve.valueForProgress(i / 100.0));
    QCOMPARE(highest > 1 + 1e-4, overshoots);
}

void TestMotion::shareOfTheTimeGoneBy_data() {
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<double>("share");
    QTest::newRow("at the start") << 160 << 0 << 0.0;
    QTest::newRow("half way") << 160 << 80 << 0.5;
    QTest::newRow("past the end") << 160 << 500 << 1.0;
    // A clock read before the start (another thread's reading) never runs the motion backwards.
    QTest::newRow("before the start") << 160 << -20 << 0.0;
    // Without a duration the motion counts as finished, where dividing 0 by 0 would give no usable
    // share.
    QTest::newRow("no duration") << 0 << 0 << 1.0;
}

void TestMotion::shareOfTheTimeGoneBy() {
    QFETCH(int, durationMs);
    QFETCH(int, elapsedMs);
    QFETCH(double, share);
    const Animation animation{Motion::fade().easing, std::chrono::milliseconds(durationMs)};
    // The second time point is derived from the first instead of read from the clock, so the share
    // is exact and no row has to wait.
    const Animation::TimePoint start = std::chrono::steady_clock::now();
    const Animation::TimePoint now = start + std::chrono::milliseconds(elapsedMs);
    QCOMPARE(animation.shareAt(start, now), share);
    QCOMPARE(animation.easedAt(start, now), animation.easing.valueForProgress(share));
}

MORVANE_TEST_MAIN(TestMotion)
#include "test_motion.moc"
