#pragma once

#include "core/image_pipeline.h"
#include "core/storyboard_cache.h"
#include "media/frame_workers.h"
#include "model/browse_fixtures.h"
#include "model/video_editing.h"
#include "support/manual_clock.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/track_editor.h"
#include "video/audio_warmer.h"
#include "video/fake_video_maker.h"
#include "video/video_controller.h"
#include "video/video_frames.h"
#include "video/waveforms.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <initializer_list>
#include <memory>
#include <optional>

// A folder of the named files (photos are real, videos plain bytes) in a real model whose videos
// play on controllers over fake players; the clock stands still. The folder opens on showFirst().
struct ShownFolder {
    testing::ManualClock clock;
    QTemporaryDir dir;
    QStringList items;
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    FakePlayer* player = nullptr;
    GalleryModel model;

    explicit ShownFolder(const QStringList& names = {"v.mp4"})
        : items(browse::makeItems(dir.path(), names)) {
        model.editing().setVideoMaker(fakeVideoMaker(player, warmer));
    }

    void showFirst() {
        model.browsing().setFolder(dir.path());
        model.browsing().setImages(items);
        model.browsing().show(items[0]);
    }
    VideoController& video() { return *qobject_cast<VideoController*>(model.editing().video()); }
    // The views' redraw after a burst of changes.
    void settle() { QCoreApplication::processEvents(); }
};

// The folder's one video shown, with the frames and services that the editor's views draw on.
// Given a length, the video is loaded before its frames are made; else it stays unloaded.
struct ShownVideo : ShownFolder {
    StoryboardCache storyboards;
    ImagePipeline pipeline;
    Waveforms waveforms;
    std::unique_ptr<VideoFrames> frames;
    std::optional<EditorServices> services;

    ShownVideo(FrameWorkers& workers, bool editing, std::optional<double> length) {
        showFirst();
        model.editing().setEditingVideo(editing);
        if (length)
            player->load(*length);
        frames = std::make_unique<VideoFrames>(video(), workers, storyboards);
        services.emplace(EditorServices{workers, storyboards, pipeline, waveforms});
    }
};

// A loaded video, a minute unless told, in the editor: a track editor on a host widget.
struct Editing : ShownVideo {
    static constexpr double videoLength = 60;
    static constexpr int editorWidth = 720;

    QWidget host;
    TrackEditor* editor = nullptr;

    explicit Editing(FrameWorkers& workers, bool shown = true, double length = videoLength)
        : ShownVideo(workers, true, length) {
        editor = new TrackEditor(model, video(), *frames, *services, &host);
        if (shown)
            show();
        settle();
    }

    void show() {
        host.resize(editorWidth, 200);
        editor->setGeometry(0, 20, editorWidth, editor->sizeHint().height());
        host.show();
        settle();
        clock.advance(std::chrono::seconds(1));
        QVERIFY(!editor->isRevealing());
    }
    double trackWidth() const { return editor->trackGeometry().trackWidth; }
    // Splits at each time, in order; the blocks stand at their new places.
    void split(std::initializer_list<double> times) {
        for (const double time : times) {
            video().seek(time);
            model.editing().splitAtPlayhead();
        }
        settle();
        editor->layout();
        clock.advance(std::chrono::seconds(1));
    }
    void zoom(double to) {
        editor->zoomTo(to, 0, false);
        settle();
    }
};
