// Paints the track editor (offscreen) over an edit of 300 segments from 20 files with 40 audio
// clips, its frame strip made from a real 10-minute video, and prints at zoom 1, 8 and 24: the
// time of each paint while scrolling from one end to the other, and of each playhead move while
// playing (median, 99th percentile and worst; goal under 16 ms); at zoom 1, every frame while the
// blocks glide to their places after a reorder and after an undo (goal: 99th percentile under
// 8 ms, none at 16 ms); then the time to lay the segments out again after a segment changes.
#include "median.h"
#include "model/browsing.h"
#include "model/changes.h"
#include "open_editor.h"
#include "support/media_fixtures.h"
#include "support/test_home.h"
#include "wait_for.h"

#include "ui/editor/block_glide.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double frameGoalMs = 16;
constexpr double videoLength = 600;
constexpr int segmentCount = 300;
constexpr int fileCount = 20;
constexpr int audioCount = 40;
constexpr int frames = 240;
constexpr int glides = 12;
// Half the blocks change places.
constexpr int reorderTo = segmentCount / 2;

// Every 20th segment comes from the open video, the others from 19 other files, in turn.
EditState longEdit(const QString& folder) {
    EditState edit;
    const double piece = videoLength / segmentCount;
    for (int i = 0; i < segmentCount; ++i) {
        const int file = i % fileCount;
        Segment segment{std::nullopt, TimeRange{i * piece, (i + 0.8) * piece}};
        if (file != 0) {
            segment.url = folder + QStringLiteral("/other%1.mp4").arg(file);
            segment.limit = videoLength;
        }
        edit.segments.append(segment);
    }
    for (int i = 0; i < audioCount; ++i)
        edit.audio.append(AudioClip{folder + QStringLiteral("/music%1.m4a").arg(i % 4),
                                    TimeRange{0, 10}, i * 11.0});
    return edit;
}

void report(const char* name, double zoom, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%s at zoom %g: no frames\n", name, zoom);
        return;
    }
    const auto late =
        std::count_if(times.begin(), times.end(), [](double ms) { return ms >= frameGoalMs; });
    std::printf("%s at zoom %g: %zu frames, median %.2f ms, p99 %.2f ms, worst %.2f ms, %td at "
                "or over %.0f ms\n",
                name, zoom, times.size(), median(times), percentile(times, 0.99),
                percentile(times, 1), late, frameGoalMs);
}

// From the start of the timeline to its end, a full paint each step.
std::vector<double> scrolling(TrackEditor& editor) {
    const track_scroll::View view = editor.view();
    const double largest = editor.trackGeometry().trackWidth * (view.zoom - 1);
    std::vector<double> times;
    for (int frame = 0; frame < frames; ++frame) {
        editor.setScroll(largest * frame / (frames - 1));
        times.push_back(elapsedMs([&] { editor.repaint(); }));
    }
    return times;
}

// The playhead moving at 30 a second through the first 8 seconds: the clock's burst is taken
// up, followed and painted.
std::vector<double> playing(TrackEditor& editor, VideoController& video) {
    std::vector<double> times;
    video.seek(0);
    QCoreApplication::processEvents();
    for (int frame = 0; frame < frames; ++frame) {
        video.seek(frame / 30.0);
        times.push_back(elapsedMs([&] {
            QCoreApplication::processEvents();
            editor.repaint(editor.playheadRect());
        }));
    }
    return times;
}

// Every turn of the event loop in which the glide drew a frame (its timer and the repaint it asks
// for), from the change on until every block stands; turns without a frame are not counted.
void glideFrames(TrackEditor& editor, std::vector<double>& times) {
    int framed = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&editor.glide(), &BlockGlide::moved, [&] { ++framed; });
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && (framed == 0 || editor.glide().isMoving())) {
        const int before = framed;
        // A frame's repaint is a posted request; it is taken up in the frame's own turn.
        const double ms = elapsedMs([&] {
            QCoreApplication::processEvents();
            if (framed != before)
                QCoreApplication::sendPostedEvents();
        });
        if (framed != before)
            times.push_back(ms);
        QThread::msleep(2);
    }
    QObject::disconnect(counting);
}

// The first segment goes to the middle and back, a reorder each way.
std::vector<double> reordering(VideoController& video, GalleryModel& model, TrackEditor& editor) {
    std::vector<double> times;
    for (int glide = 0; glide < glides; ++glide) {
        const int from = glide % 2 == 0 ? 0 : reorderTo;
        model.editing().moveSegment(video.segments().at(from).id, reorderTo - from, false);
        glideFrames(editor, times);
    }
    return times;
}

// A reorder that stands, then its undo glides every moved block back.
std::vector<double> undoing(VideoController& video, GalleryModel& model, TrackEditor& editor) {
    std::vector<double> times;
    std::vector<double> unused;
    for (int glide = 0; glide < glides; ++glide) {
        model.editing().moveSegment(video.segments().at(0).id, reorderTo, false);
        glideFrames(editor, unused);
        model.changes().undo();
        glideFrames(editor, times);
    }
    return times;
}

} // namespace

int main(int argc, char** argv) {
    testing::TestHome home;
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("video.mp4"));
    std::printf("making a video of %.0f s...\n", videoLength);
    fixtures::writeWithFfmpeg(
        {{file,
          {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=5:d=" + QString::number(videoLength), "-c:v",
           "libx264", "-preset", "ultrafast", "-g", "50", "-pix_fmt", "yuv420p"}}});

    OpenEditor opened(file, videoLength, longEdit(dir.path()));
    TrackEditor& editor = opened.editor;
    VideoController& video = opened.video;
    if (!waitFor([&] { return !opened.strip.frames().isEmpty(); }, 120000)) {
        std::printf("the frame strip was not made\n");
        return 1;
    }
    waitFor([&] { return !editor.isRevealing(); }, 5000);
    std::printf("%lld segments, %d frames in the strip\n", qlonglong(video.segments().size()),
                int(opened.strip.frames().size()));

    for (const double zoom : {1.0, 8.0, 24.0}) {
        editor.zoomTo(zoom, 0, false);
        editor.repaint();
        report("scrolling", zoom, scrolling(editor));
        editor.setScroll(0);
        video.play();
        report("playing", zoom, playing(editor, video));
        video.pause();
    }

    // Edits of the sequence are made in an open folder.
    opened.model.browsing().setFolder(dir.path());
    editor.zoomTo(1, 0, false);
    editor.repaint();
    report("gliding after a reorder", 1, reordering(video, opened.model, editor));
    report("gliding after an undo", 1, undoing(video, opened.model, editor));

    // Each change trims one more segment: a new edit to lay out over the widest content.
    std::vector<double> layouts;
    EditState edit = video.edit();
    const double contentWidth = editor.trackGeometry().contentWidth(track::maxZoom);
    for (int change = 0; change < 100; ++change) {
        edit.segments[change].source.end -= 0.1;
        layouts.push_back(elapsedMs([&] { track::layout(edit.segments, contentWidth); }));
    }
    std::printf("layout after a segment change (%d segments): median %.3f ms, worst %.3f ms\n",
                segmentCount, median(layouts), percentile(layouts, 1));
    return 0;
}
