// Opens a folder of 2,000 24-megapixel JPEGs in the application's own window and walks through it
// with the right arrow three ways, timing each step from the key to the end of the canvas's paint
// that first draws anything of the new photo (its thumbnail standing in, or its display image),
// and to the one that draws its display image:
// - held: a key every 150 ms, as a held arrow gives (goal: every display image within its 150 ms);
// - rapid: the next key the moment the photo before it painted its display image;
// - paused: the next key after looking at each photo for 2 s (goal: its display image within one
//   16 ms frame, as it was read ahead during the pause).
// Also printed: for each walk how many steps found the next display image not decoded yet when the
// key came, the median cold display decode of one such photo, and the resident size and its peak
// after five photos looked at (the first and four paused steps, before the walks) and after the
// walks; beside feh's after five photos of the folder in a window of the same size, when feh,
// xdotool and an X display are there. Runs on any Qt platform (offscreen, or a real display to
// watch); scripts/run-bench gives feh a virtual X server while the window stays offscreen.
#include "app/app_delegate.h"
#include "core/image_geometry.h"
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "detailed_image.h"
#include "median.h"
#include "model/browsing.h"
#include "model/gallery_model.h"
#include "model/view_state.h"
#include "support/test_home.h"
#include "ui/viewer/photo_canvas.h"
#include "ui/window/main_window.h"
#include "wait_for.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int photoCount = 2000;
constexpr int heldSteps = 40;
constexpr int heldMs = 150;
constexpr int rapidSteps = 40;
constexpr int pausedSteps = 12;
constexpr int pauseMs = 2000;
// The first photo and as many steps make the five photos the resident size is taken after.
constexpr int firstSteps = 4;
constexpr int decodeRuns = 7;
constexpr double frameMs = 16;
constexpr qint64 mebibyte = 1 << 20;
// geeqie's resident size after the same five photos, measured beside feh on this machine: it is
// not among the bench's dependencies.
constexpr qint64 geeqieAfterFive = 271 * mebibyte;

// One detailed photo under every name: each name is its own file to the image caches, while the
// disk holds one copy.
QString makeFolder(const QString& folder) {
    const QString first = folder + "/photo-0000.jpg";
    detailedImage(6000, 4000).save(first, "JPEG", 90);
    for (int i = 1; i < photoCount; ++i) {
        const QString name = folder + QString::asprintf("/photo-%04d.jpg", i);
        if (link(QFile::encodeName(first).constData(), QFile::encodeName(name).constData()) != 0)
            std::perror("link");
    }
    return first;
}

// A process's resident size and the peak it reached.
struct Memory {
    qint64 resident = 0;
    qint64 peak = 0;
};

// Of a process by its id, or "self".
Memory memoryOf(const QString& process) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    Memory memory;
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const qint64 bytes = fields.value(1).toLongLong() * 1024;
        if (fields.first() == "VmRSS:")
            memory.resident = bytes;
        else if (fields.first() == "VmHWM:")
            memory.peak = bytes;
    }
    return memory;
}

void printMemory(const char* what, const Memory& memory) {
    std::printf("%s: resident %lld MiB (VmRSS), peak %lld MiB (VmHWM)\n", what,
                memory.resident / mebibyte, memory.peak / mebibyte);
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

// feh fitting the folder's photos into a window of the given size, after its first photo and
// `steps` right arrows, each followed by the same pause as ours; none without feh, xdotool or an
// X display.
std::optional<Memory> fehAfter(const QString& folder, QSize window, int steps) {
    const QString feh = QStandardPaths::findExecutable(QStringLiteral("feh"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (feh.isEmpty() || xdotool.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::nullopt;
    QProcess process;
    process.start(feh, {"--scale-down", "--geometry",
                        QStringLiteral("%1x%2").arg(window.width()).arg(window.height()), folder});
    const QString pid = QString::number(process.processId());
    QString shown;
    // feh maps its window once the first photo is loaded.
    if (!waitFor(
            [&] {
                shown = run(xdotool, {"search", "--onlyvisible", "--pid", pid});
                return !shown.isEmpty();
            },
            60000))
        return std::nullopt;
    run(xdotool, {"windowfocus", "--sync", shown});
    waitFor([] { return false; }, pauseMs);
    for (int i = 0; i < steps; ++i) {
        run(xdotool, {"key", "Right"});
        waitFor([] { return false; }, pauseMs);
    }
    const Memory memory = memoryOf(pid);
    process.terminate();
    process.waitForFinished();
    return memory;
}

// When a step's new photo was first painted: anything of it (its thumbnail standing in, or its
// display image), and its display image.
struct Step {
    double first = std::numeric_limits<double>::infinity();
    double display = std::numeric_limits<double>::infinity();
    // The display image was not decoded yet when the key came.
    bool notReady = false;
};

// Times the paints of the canvas after each key, up to the end of each paint.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& window, GalleryModel& model) : m_window(window), m_model(model) {}

    // Sends the right arrow to the window and starts the step's clock.
    void step() {
        // The pane makes its canvas anew when it shows another page.
        if (auto* canvas = m_window.findChild<PhotoCanvas*>(); canvas != m_canvas) {
            m_canvas = canvas;
            m_canvas->installEventFilter(this);
        }
        m_step = Step{.notReady = !nextReady()};
        m_before = m_canvas->drawnImage().cacheKey();
        m_waiting = true;
        m_clock.start();
        // As the window system gives it: the application's key handling takes only such keys.
        QTest::keyClick(m_window.focusWidget() ? m_window.focusWidget() : &m_window, Qt::Key_Right);
    }
    const Step& result() const { return m_step; }
    bool waiting() const { return m_waiting; }
    void giveUp() { m_waiting = false; }

protected:
    // The paint runs here, so that its end is timed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_canvas || event->type() != QEvent::Paint || !m_waiting)
            return false;
        m_canvas->removeEventFilter(this);
        watched->event(event);
        m_canvas->installEventFilter(this);
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        const qint64 drawn = m_canvas->drawnImage().cacheKey();
        if (drawn != m_before && std::isinf(m_step.first))
            m_step.first = now;
        const auto photo = m_model.browsing().photo();
        if (photo && drawn == photo->image.cacheKey()) {
            m_step.display = now;
            m_waiting = false;
        }
        return true;
    }

private:
    bool nextReady() const {
        const QStringList& visible = m_model.browsing().visibleImages();
        // The position counts from 1: it is the index of the next photo.
        const int next = m_model.browsing().currentPosition();
        return next < visible.size() &&
               ImagePipeline::current().cached(visible.at(next), false).has_value();
    }

    QWidget& m_window;
    GalleryModel& m_model;
    QPointer<PhotoCanvas> m_canvas;
    QElapsedTimer m_clock;
    bool m_waiting = false;
    qint64 m_before = 0;
    Step m_step;
};

// Steps `count` times, each key `restMs` after the photo before it painted, or, with `everyMs`,
// on a fixed beat whatever came of the step before.
std::vector<Step> walk(PaintWatch& watch, int count, int restMs, int everyMs = 0) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        watch.step();
        if (everyMs) {
            waitFor([] { return false; }, everyMs);
        } else {
            waitFor([&] { return !watch.waiting(); }, 10000);
            waitFor([] { return false; }, restMs);
        }
        watch.giveUp();
        steps.push_back(watch.result());
    }
    return steps;
}

void print(const char* name, const std::vector<Step>& steps, double limitMs) {
    std::vector<double> first;
    std::vector<double> display;
    for (const Step& step : steps) {
        first.push_back(step.first);
        display.push_back(step.display);
    }
    const auto over = [limitMs](const std::vector<double>& times) {
        return std::count_if(times.begin(), times.end(), [&](double ms) { return ms > limitMs; });
    };
    const auto notReady =
        std::count_if(steps.begin(), steps.end(), [](const Step& step) { return step.notReady; });
    std::printf("%s: %zu steps, %td found the next display image not decoded yet\n", name,
                steps.size(), notReady);
    std::printf("  anything of it: median %6.1f ms, p90 %6.1f ms, max %6.1f ms; %td over %.0f ms\n",
                median(first), percentile(first, 0.9), percentile(first, 1), over(first), limitMs);
    std::printf("  display image:  median %6.1f ms, p90 %6.1f ms, max %6.1f ms; %td over %.0f ms\n",
                median(display), percentile(display, 0.9), percentile(display, 1), over(display),
                limitMs);
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    QTemporaryDir dir;
    std::printf("making %d photos of 6000 x 4000...\n", photoCount);
    const QString first = makeFolder(dir.path());
    const double cold =
        medianMs(decodeRuns, [&] { PhotoDecoder::decode(first, 3200, ImageGeometry::Fit::close); });

    AppDelegate delegate;
    delegate.launch(first);
    GalleryModel& model = delegate.model();
    if (!waitFor(
            [&] {
                if (model.browsing().isScanning() || !model.browsing().photo())
                    return false;
                // One photo at a time, whatever view the folder opened in.
                model.view().setViewMode(ViewMode::single);
                return delegate.window().findChild<PhotoCanvas*>() != nullptr;
            },
            60000)) {
        std::printf("the folder did not open\n");
        return 1;
    }
    waitFor([] { return false; }, 1000);
    PaintWatch watch(delegate.window(), model);

    walk(watch, firstSteps, pauseMs);
    const Memory afterFive = memoryOf(QStringLiteral("self"));
    const std::optional<Memory> feh = fehAfter(dir.path(), delegate.window().size(), firstSteps);

    const std::vector<Step> held = walk(watch, heldSteps, 0, heldMs);
    waitFor([] { return false; }, 1000);
    const std::vector<Step> rapid = walk(watch, rapidSteps, 0);
    waitFor([] { return false; }, 1000);
    const std::vector<Step> paused = walk(watch, pausedSteps, pauseMs);

    std::printf("from the right arrow to the end of the canvas's paint of the new photo:\n");
    print("held, a key every 150 ms", held, heldMs);
    print("rapid, each key once the photo before painted", rapid, frameMs);
    print("paused, each key 2 s after the photo before painted", paused, frameMs);
    std::printf("goals: no held step over %d ms; the paused walk's display images within %.0f ms\n",
                heldMs, frameMs);
    std::printf("cold display decode (3200): %.1f ms (median of %d)\n", cold, decodeRuns);
    const QSize window = delegate.window().size();
    std::printf("window %d x %d\n", window.width(), window.height());
    printMemory("after five photos, each looked at 2 s", afterFive);
    std::printf("  goal: below %lld MiB, what geeqie, the lightest viewer after feh, holds then\n",
                geeqieAfterFive / mebibyte);
    if (feh)
        printMemory("  feh, the same five in a window of that size", *feh);
    else
        std::printf("  feh: not measured (it needs feh, xdotool and an X display)\n");
    printMemory("after the walks", memoryOf(QStringLiteral("self")));
    return 0;
}
