// The warm-up's counting of holders and its delayed stop, on a manual clock.
#include "support/manual_clock.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"

#include <QTest>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// An engine that says what it was asked; the first starts can be made to fail.
struct RecordingEngine final : AudioEngine {
    // References, because the engine is handed over to the warmer: the test keeps the values and
    // must declare them before the warmer, so that they outlive it.
    std::atomic<int>& starts;
    std::atomic<bool>& running;
    int failures;

    RecordingEngine(std::atomic<int>& startCount, std::atomic<bool>& isRunning, int failing)
        : starts(startCount), running(isRunning), failures(failing) {}
    bool start() override {
        // Counted before the outcome is known, so a failed attempt counts too.
        ++starts;
        if (failures > 0) {
            --failures;
            return false;
        }
        running = true;
        return true;
    }
    void stop() override { running = false; }
};

// One step of a scenario: at a time in seconds, a call (a, r, p: acquire, release, prewarm) or a
// check that the engine runs (+) or not (-).
struct Step {
    int second;
    char what;
};

} // namespace

class TestAudioWarmer : public QObject {
    Q_OBJECT
private slots:
    void holdersKeepItWarm_data();
    void holdersKeepItWarm();
};

// After the steps, each row gives how many starts fail first, then how many attempts are expected
// in all.
void TestAudioWarmer::holdersKeepItWarm_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("failingStarts");
    QTest::addColumn<int>("starts");
    QTest::newRow("prewarmed, no video")
        << QList<Step>{{0, 'p'}, {0, '+'}, {59, '+'}, {60, '-'}} << 0 << 1;
    // The prewarm alone would end at 60 s; the holder from 30 s on outlasts it, and the stop comes
    // 60 s after its release.
    QTest::newRow("video opened after launch and kept")
        << QList<Step>{{0, 'p'},   {30, 'a'},  {90, '+'}, {500, '+'},
                       {500, 'r'}, {559, '+'}, {560, '-'}}
        << 0 << 1;
    QTest::newRow("the next video takes over")
        << QList<Step>{{0, 'a'}, {10, 'r'}, {10, 'a'}, {200, '+'}} << 0 << 1;
    // The release at 10 s would stop the engine at 70 s, but the acquire at 20 s voids that; the
    // one at 40 s stops it at 100 s.
    QTest::newRow("only the latest release stops")
        << QList<Step>{{0, 'a'}, {10, 'r'}, {20, 'a'}, {40, 'r'}, {70, '+'}, {99, '+'}, {100, '-'}}
        << 0 << 1;
    QTest::newRow("two holders") << QList<Step>{{0, 'a'},   {0, 'a'},   {1, 'r'},
                                                {100, '+'}, {100, 'r'}, {160, '-'}}
                                 << 0 << 1;
    // The stray release must neither take the count below zero nor leave a stop due that would cut
    // off the holder of 5 s.
    QTest::newRow("release without a holder")
        << QList<Step>{{0, 'r'}, {0, '-'}, {5, 'a'}, {61, '+'}, {61, 'r'}, {121, '-'}} << 0 << 1;
    // The first holder never releases, so the second acquire has to try again although the count
    // isn't zero.
    QTest::newRow("a failed start is tried again")
        << QList<Step>{{0, 'a'}, {0, '-'}, {1, 'a'}, {1, '+'}} << 1 << 2;
    QTest::newRow("started again after a stop")
        << QList<Step>{{0, 'p'}, {60, '-'}, {61, 'a'}, {61, '+'}} << 0 << 2;
}

void TestAudioWarmer::holdersKeepItWarm() {
    QFETCH(QList<Step>, steps);
    QFETCH(int, failingStarts);
    QFETCH(int, starts);
    testing::ManualClock clock;
    std::atomic<int> started = 0;
    std::atomic<bool> running = false;
    AudioWarmer warmer(std::make_unique<RecordingEngine>(started, running, failingStarts));
    int now = 0;
    for (const Step& step : steps) {
        // Settles the previous step's call before time moves, so that its delay runs from its own
        // second; the drain after the advance lets a stop now due take effect before this step.
        warmer.drain();
        // Steps hold absolute times and so must be in ascending order; two at the same second
        // advance by nothing.
        clock.advance(std::chrono::seconds(step.second - now));
        now = step.second;
        warmer.drain();
        switch (step.what) {
        case 'a':
            warmer.acquire();
            break;
        case 'r':
            warmer.release();
            break;
        case 'p':
            warmer.prewarm();
            break;
        default:
            QVERIFY2(running == (step.what == '+'), qPrintable(QString("at %1 s").arg(now)));
        }
    }
    warmer.drain();
    // Catches a needless restart, which the checks of the running state alone would miss.
    QCOMPARE(started.load(), starts);
}

MORVANE_TEST_MAIN(TestAudioWarmer)
#include "test_audio_warmer.moc"
