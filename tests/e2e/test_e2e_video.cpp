#include "accessible_app.h"
#include "e2e_media.h"
#include "platform/digest.h"
#include "running_app.h"
#include "support/fixtures.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

// A video watched in the real application under an X server, with keys a person presses and the
// picture read off the screen: the clip's brightness tells its time, so the screen shows whether
// it plays, stopped, or skipped. Watching changes nothing on disk.
namespace {

using e2e::effectTimeoutMs;

// Twelve seconds whose brightness rises with the time.
const e2e::Clip clip{.seconds = 12, .lumaPerSecond = 15};

// Whether the condition comes to hold within the effect timeout, counted on the clock: a look at
// the screen takes a while.
bool soon(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, effectTimeoutMs);
}

// The clip's second shown at the point.
double secondShown(QPoint centre) {
    return e2e::secondShown(centre, clip.lumaPerSecond);
}

} // namespace

class TestE2EVideo : public QObject {
    Q_OBJECT
private slots:
    void watchAVideoWithTheKeys();
    void spaceRightAfterTheFirstVideoShows();
    void aPhoneClipPlaysStanding();
    void aClipCutByACopyStartsOnItsFirstFrameShown();
};

void TestE2EVideo::watchAVideoWithTheKeys() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "runs under xvfb-run");
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("trip/a.mp4"));
    QVERIFY(e2e::makeClip(video, clip));
    fixtures::writeImage(dir.filePath(QStringLiteral("trip/b.jpg")), 64, 48, Qt::red);
    const Result<QString> before = digest(video);
    QVERIFY(before.ok());
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());

    // The canvas carries the file's name. The picture is read off to the side of its middle,
    // where the play flash and the skip badge show.
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"a.mp4", "animation"})).has_value(),
                             e2e::launchTimeoutMs);
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    QVERIFY(soon([&] { return secondShown(middle) < 0.5; }));

    // Space plays: the picture moves on; Space again stops it.
    QVERIFY(e2e::press(app.processId(), {"space"}));
    QVERIFY(soon([&] { return secondShown(middle) > 1; }));
    QVERIFY(e2e::press(app.processId(), {"space"}));
    // A loaded machine delivers the key, and shows the last frames, late: the picture settles
    // first, then must hold.
    double stopped = 0;
    QVERIFY2(soon([&] {
                 stopped = secondShown(middle);
                 QTest::qWait(300);
                 return std::abs(secondShown(middle) - stopped) < 0.1;
             }),
             "the picture stops");
    QTest::qWait(700);
    QVERIFY2(std::abs(secondShown(middle) - stopped) < 0.3, "the paused picture holds");

    // Right, in a video that has played, skips by the arrow length: 10 s unless set otherwise.
    // The clip ends 12 s in, and a loaded machine may have stopped it well past 2 s, so a skip
    // that meets the end counts too.
    QVERIFY2(stopped < 8, qPrintable(QStringLiteral("stopped at %1 s").arg(stopped)));
    const auto skipped = [&] { return secondShown(middle) > std::min(stopped + 8.5, 11.0); };
    QVERIFY(e2e::press(app.processId(), {"Right"}));
    if (!soon(skipped)) {
        // On a heavily loaded machine the first skip is now and then never shown. A second
        // press, too late to count as a double press, tells that apart from a skip that never
        // works; from near the end it can only reach the end.
        QTest::qWait(1000);
        QVERIFY(e2e::press(app.processId(), {"Right"}));
        QVERIFY(soon(skipped));
    }

    // M mutes: the bar's button says so.
    QVERIFY(accessible.find({"Mute", "push button"}));
    QVERIFY(e2e::press(app.processId(), {"m"}));
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"Unmute", "push button"}).has_value(),
                             effectTimeoutMs);

    // Full screen: the controls float over the picture, without the filmstrip's switch.
    QVERIFY(accessible.find({{}, "push button"}));
    QVERIFY(accessible.find({"Hide Filmstrip", {}}) || accessible.find({"Show Filmstrip", {}}));
    QVERIFY(e2e::press(app.processId(), {"F11"}));
    QTRY_VERIFY_WITH_TIMEOUT(!accessible.find({"Hide Filmstrip", {}}) &&
                                 !accessible.find({"Show Filmstrip", {}}),
                             effectTimeoutMs);
    const auto unmute = accessible.find({"Unmute", "push button"});
    QVERIFY(unmute);
    QVERIFY(accessible.extents(*canvas).contains(accessible.extents(*unmute)));
    QVERIFY(e2e::press(app.processId(), {"F11"}));
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"Hide Filmstrip", {}}) ||
                                 accessible.find({"Show Filmstrip", {}}),
                             effectTimeoutMs);

    // Right twice quickly goes on to the next item.
    QTest::qWait(1000);
    QVERIFY(e2e::press(app.processId(), {"--delay", "80", "Right", "Right"}));
    const auto title = [&] {
        return e2e::run("xdotool", {"getwindowname", e2e::focusShownWindow(app.processId())});
    };
    QTRY_VERIFY_WITH_TIMEOUT(title().contains("2 / 2"), effectTimeoutMs);

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    const Result<QString> after = digest(video);
    QVERIFY(after.ok());
    QCOMPARE(*after, *before);
}

// The first video of a run keeps the window's keyboard focus, and a Space pressed at once, while it
// is still loading, plays it. The keys go to the window that has the focus, never given it again.
void TestE2EVideo::spaceRightAfterTheFirstVideoShows() {
    QTemporaryDir dir;
    fixtures::writeImage(dir.filePath(QStringLiteral("trip/a.jpg")), 64, 48, Qt::red);
    QVERIFY(e2e::makeClip(dir.filePath(QStringLiteral("trip/b.mp4")), clip));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    QTRY_VERIFY_WITH_TIMEOUT(accessible.find({"a.jpg", {}}).has_value(), e2e::launchTimeoutMs);
    // Off the window, so that the keys reach it only while it has the focus: a window that had
    // the focus and is made anew gives it back to whatever is under the pointer.
    const QStringList screen = e2e::run("xdotool", {"getdisplaygeometry"}).split(' ');
    QCOMPARE(screen.size(), 2);
    e2e::pointerTo(QPoint(screen[0].toInt() - 1, screen[1].toInt() - 1));

    e2e::xdotool({"key", "Right"});
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"b.mp4", "animation"})).has_value(),
                             effectTimeoutMs);
    e2e::xdotool({"key", "space"});
    const QRect area = accessible.extents(*canvas);
    const QPoint middle(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    // Played, the picture's second rises; the stage's background, however dark, holds still.
    double first = 0;
    QVERIFY(soon([&] {
        first = secondShown(middle);
        return first > 1 && first < clip.seconds - 1;
    }));
    QVERIFY(soon([&] { return secondShown(middle) > first + 0.5; }));

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

// A clip as phones store it, lying, with a note to stand it up. Under the X server the picture is
// drawn by mpv's software renderer, whose own turning aborted the application here.
void TestE2EVideo::aPhoneClipPlaysStanding() {
    QTemporaryDir dir;
    const QString lying = dir.filePath(QStringLiteral("lying.mp4"));
    QVERIFY(e2e::makeClip(lying, clip));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("trip"))));
    const QString video = dir.filePath(QStringLiteral("trip/phone.mp4"));
    QVERIFY(e2e::ffmpeg({"-i", lying, "-c", "copy", "-metadata:s:v", "rotate=90", video}));
    const Result<QString> before = digest(video);
    QVERIFY(before.ok());
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"phone.mp4", "animation"})).has_value(),
                             e2e::launchTimeoutMs);
    // Below the middle, in the picture; and at an eighth of the width, beside a standing picture,
    // where a lying one would fill the stage's width.
    const QRect area = accessible.extents(*canvas);
    const QPoint inside(area.center().x(), area.top() + area.height() * 3 / 4);
    const QPoint beside(area.left() + area.width() / 8, inside.y());
    QVERIFY(soon([&] { return secondShown(inside) < 0.5; }));

    const double bar = e2e::greyAt(beside);
    QVERIFY(e2e::press(app.processId(), {"space"}));
    QVERIFY(soon([&] { return secondShown(inside) > 2; }));
    QCOMPARE(app.state(), QProcess::Running);
    QVERIFY2(std::abs(e2e::greyAt(beside) - bar) < 2, "the bar beside the picture holds still");

    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
    const Result<QString> after = digest(video);
    QVERIFY(after.ok());
    QCOMPARE(*after, *before);
}

// A clip cut from 3.1 s by a copy, whose edit list hides the 3.1 s before the cut that its first
// keyframe starts: at 0:00 the player shows the frame of the cut, and played from there it never
// shows one of those before. A look at the screen takes a while, but the hidden head would show
// for three seconds.
void TestE2EVideo::aClipCutByACopyStartsOnItsFirstFrameShown() {
    QTemporaryDir dir;
    fixtures::writeCopyTrimmed(dir.filePath(QStringLiteral("trip/cut.mp4")));
    QProcess app;
    QVERIFY(!e2e::launch(app, dir.filePath(QStringLiteral("trip"))).isEmpty());
    e2e::AccessibleApp accessible(app.processId());
    std::optional<e2e::AccessibleApp::Node> canvas;
    QTRY_VERIFY_WITH_TIMEOUT((canvas = accessible.find({"cut.mp4", "animation"})).has_value(),
                             e2e::launchTimeoutMs);
    // Below the frame's number, to the side of the middle.
    const QRect area = accessible.extents(*canvas);
    const QPoint below(area.left() + area.width() / 4, area.top() + area.height() * 3 / 4);
    // The clip's second before the cut.
    const auto second = [&] { return e2e::secondShown(below, fixtures::numberedLumaPerSecond); };
    constexpr double cut = fixtures::copyTrimmedCut;
    double shown = 0;
    QVERIFY2(soon([&] { return std::abs((shown = second()) - cut) < 0.2; }),
             qPrintable(QStringLiteral("%1 s shown at 0:00").arg(shown)));

    QVERIFY(e2e::press(app.processId(), {"space"}));
    double earliest = shown;
    QVERIFY2(soon([&] {
                 shown = second();
                 earliest = std::min(earliest, shown);
                 return shown > cut + 2;
             }),
             qPrintable(QStringLiteral("%1 s shown while playing").arg(shown)));
    QVERIFY2(earliest > cut - 0.2,
             qPrintable(QStringLiteral("%1 s shown while playing from the cut").arg(earliest)));
    app.terminate();
    QVERIFY(app.waitForFinished(effectTimeoutMs));
}

MORVANE_TEST_MAIN(TestE2EVideo)
#include "test_e2e_video.moc"
