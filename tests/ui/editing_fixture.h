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
#include "video/fake_player.h"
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

// A loaded video, a minute unless told, edited by a real model and controller on a fake player,
// with a track editor on a host widget; the clock stands still.
struct Editing {
    static constexpr double videoLength = 60;
    static constexpr int editorWidth = 720;

    testing::ManualClock clock;
    QTemporaryDir dir;
    QStringList items = browse::makeItems(dir.path(), {"v.mp4"});
    std::shared_ptr<AudioWarmer> warmer = std::make_shared<AudioWarmer>();
    FakePlayer* player = nullptr;
    GalleryModel model;
    StoryboardCache storyboards;
    ImagePipeline pipeline;
    Waveforms waveforms;
    std::unique_ptr<VideoFrames> frames;
    std::optional<EditorServices> services;
    QWidget host;
    TrackEditor* editor = nullptr;

    explicit Editing(FrameWorkers& workers, bool shown = true, double length = videoLength) {
        model.editing().setVideoMaker(
            [this](const QString& url, float speed, const std::optional<EditState>& edit) {
                auto fake = std::make_unique<FakePlayer>();
                player = fake.get();
                return std::make_shared<VideoController>(url, std::move(fake), warmer, speed, edit);
            });
        model.browsing().setFolder(dir.path());
        model.browsing().setImages(items);
        model.browsing().show(items[0]);
        model.editing().setEditingVideo(true);
        player->load(length);
        frames = std::make_unique<VideoFrames>(video(), workers, storyboards);
        services.emplace(EditorServices{workers, storyboards, pipeline, waveforms});
        editor = new TrackEditor(model, video(), *frames, *services, &host);
        if (shown)
            show();
        settle();
    }

    void show() {
        host.resize(editorWidth, 200);
        editor->setGeometry(0, 20, editorWidth, editor->sizeHint().height());
        host.show();
        QTRY_VERIFY(!editor->isRevealing());
    }
    VideoController& video() { return *qobject_cast<VideoController*>(model.editing().video()); }
    void settle() { QCoreApplication::processEvents(); }
    double trackWidth() const { return editor->trackGeometry().trackWidth; }
    // Splits at each time, in order.
    void split(std::initializer_list<double> times) {
        for (const double time : times) {
            video().seek(time);
            model.editing().splitAtPlayhead();
        }
        settle();
    }
    void zoom(double to) {
        editor->zoomTo(to, 0, false);
        settle();
    }
};
