/*
 * Building one runs the whole setup during member initialization: open() gives the model a maker
 * that puts a FakePlayer behind the controller, opens the file, then loads the length and applies
 * any edit. The strip and the editor are built on that controller, so the members' declaration
 * order is the setup order.
 */
#pragma once

#include "core/image_pipeline.h"
#include "core/storyboard_cache.h"
#include "media/frame_workers.h"
#include "model/gallery_model.h"
#include "model/video_editing.h"
#include "ui/editor/editor_services.h"
#include "ui/editor/track_editor.h"
#include "video/audio_warmer.h"
#include "video/fake_player.h"
#include "video/video_controller.h"
#include "video/video_frames.h"
#include "video/waveforms.h"

#include <optional>

// A video of the length open in a real model and played by a fake player, with the edit applied
// when one is given, and the track editor over its frame strip, 1400 wide and shown.
struct OpenEditor {
    GalleryModel model;
    // Declared before video, whose initializer sets it through open(); declared later, it would be
    // reset to null afterwards.
    FakePlayer* player = nullptr;
    VideoController& video;
    FrameWorkers workers{2};
    StoryboardCache storyboards;
    ImagePipeline pipeline;
    Waveforms waveforms;
    VideoFrames strip;
    const EditorServices services{workers, storyboards, pipeline, waveforms};
    TrackEditor editor;

    OpenEditor(const QString& file, double length, const std::optional<EditState>& edit = {})
        : video(open(file, length, edit)), strip(video, workers, storyboards),
          editor(model, video, strip, services) {
        editor.resize(1400, editor.sizeHint().height());
        editor.show();
    }

private:
    VideoController& open(const QString& file, double length,
                          const std::optional<EditState>& edit) {
        // The maker captures this object's address, so the object must stay where it was built.
        model.editing().setVideoMaker([this](const QString& url, float speed,
                                             const std::optional<EditState>& shown) {
            auto fake = std::make_unique<FakePlayer>();
            // Taken before the move below, which leaves fake empty.
            player = fake.get();
            return std::make_shared<VideoController>(url, std::move(fake),
                                                     std::make_shared<AudioWarmer>(), speed, shown);
        });
        model.editing().openVideo(file);
        auto& opened = *qobject_cast<VideoController*>(model.editing().video());
        // Relies on openVideo having run the maker, since player is null until then.
        player->load(length);
        if (edit)
            opened.apply(*edit, false);
        return opened;
    }
};
