#pragma once

#include "app/event_monitors.h"
#include "app/video_preload.h"
#include "core/image_pipeline.h"
#include "model/media_reader.h"
#include "model/media_work.h"
#include "model/video_editing.h"

#include <memory>

// Everything the video layer gives the rest of the application, as one value that the
// application installs once (AppDelegate::install): how the image pipeline gets a video's
// thumbnail, how the model opens a video and previews music, how clips and edited videos are
// written, how files are read for the timeline, and what the video keys do. A piece this build
// lacks stays empty, and the part that would use it does without: no thumbnail, a video shown
// without a player, clip edits and written videos refused with a message, nothing inserted into
// a timeline, video keys that do nothing, nothing readied ahead of the first video.
struct VideoLayer {
    ImagePipeline::Decode thumbnail;
    VideoEditing::VideoMaker openVideo;
    VideoEditing::PreviewMaker preview;
    std::shared_ptr<MediaWork> media;
    std::shared_ptr<MediaReader> reader;
    EventMonitors::VideoKeys keys;
    // Readies playback ahead of the first video (VideoPreload); on a worker.
    VideoPreload::Work preload;

    // The pieces this build has.
    static VideoLayer available();
};
