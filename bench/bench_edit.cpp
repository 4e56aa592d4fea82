// 1,000 random segment operations (split, delete, duplicate, move, copy to an end, trim, paste)
// on a 200-segment edit of a generated 60 s video, through the model onto the real controller on
// mpv (null outputs), then every step undone. Prints the median and worst time of one operation
// and of one undo, each including the edit the controller is handed; the rebuild of what plays
// runs between steps, as it would between a user's clicks. Goal: every step under one frame
// (16 ms).
#include "media/mpv_player.h"
#include "median.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "platform/beep.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "video/audio_warmer.h"
#include "video/video_controller.h"
#include "wait_for.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int timeoutMs = 120000;
constexpr int pieces = 200;
constexpr int operations = 1000;
constexpr double length = 60;

void printTimes(const char* what, const std::vector<double>& times) {
    std::printf("  %-10s median %6.2f ms, worst %6.2f ms (goal: < 16 ms)\n", what, median(times),
                percentile(times, 1));
}

// Lets the controller rebuild what plays, untimed.
void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    Beep::setSound([] {});
    QTemporaryDir dir;
    const QString video = dir.filePath("video.mp4");
    fixtures::writeWithFfmpeg(
        {{video,
          {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=30:d=" + QString::number(length), "-f",
           "lavfi", "-i", "sine=f=300:d=" + QString::number(length), "-c:v", "libx264", "-preset",
           "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}}});
    GalleryModel model;
    auto warmer = std::make_shared<AudioWarmer>();
    model.editing().setVideoMaker(
        [warmer](const QString& url, float speed, const std::optional<EditState>& edit) {
            return std::make_shared<VideoController>(
                url, std::make_unique<MpvPlayer>(MpvPlayer::Sound::none), warmer, speed, edit);
        });
    model.browsing().open(video);
    VideoEditing& editing = model.editing();
    if (!waitFor([&] { return editing.canEditSequence(); }, timeoutMs))
        qFatal("The video didn't load");
    auto* controller = qobject_cast<VideoController*>(editing.video());

    EditState edit = controller->edit();
    edit.segments.clear();
    const double step = controller->sourceDuration() / pieces;
    for (int i = 0; i < pieces; ++i)
        edit.segments.append(Segment{std::nullopt, {i * step, (i + 1) * step}});
    editing.commitEdit(edit, "Pieces");

    QRandomGenerator random(7);
    const auto anySegment = [&] {
        const QList<Segment> segments = controller->edit().segments;
        return segments.at(random.bounded(int(segments.size()))).id;
    };
    const auto anyTime = [&] { return random.bounded(controller->duration()); };
    editing.selectSegment(anySegment());
    editing.copySegment();
    const std::function<void()> kinds[] = {
        [&] { controller->seek(anyTime()), editing.splitAtPlayhead(); },
        [&] { editing.deleteSegment(anySegment()); },
        [&] { editing.duplicateSegment(anySegment()); },
        [&] { editing.moveSegment(anySegment(), random.bounded(pieces), false); },
        [&] { editing.placeSegment(anySegment(), random.bounded(2) == 0, true); },
        [&] {
            const QUuid id = anySegment();
            const double from = random.bounded(length - 1);
            (void)editing.trimSegment(id, {from, from + 0.2 + random.bounded(0.8)});
        },
        [&] { controller->seek(anyTime()), editing.pasteSegment(); },
    };
    std::vector<double> done, undone;
    for (int i = 0; i < operations; ++i) {
        const auto& operation = kinds[random.bounded(int(std::size(kinds)))];
        done.push_back(elapsedMs(operation));
        settle();
    }
    const qsizetype steps = model.changes().undoStack().size();
    while (model.changes().undoStack().size() > 1) {
        undone.push_back(elapsedMs([&] { model.changes().undo(); }));
        settle();
    }
    std::printf("Segment operations on a %d-segment edit (%lld steps recorded)\n", pieces,
                static_cast<long long>(steps - 1));
    printTimes("operation", done);
    printTimes("undo", undone);
    controller->tearDown();
    return 0;
}
