#pragma once

#include "core/image_pipeline.h"
#include "core/storyboard_cache.h"
#include "media/frame_workers.h"
#include "ui/editor/editor_services.h"
#include "video/waveforms.h"

namespace testing {

// The services a video stage or its editor draws on, made for one test.
struct EditorServicesFixture {
    FrameWorkers frameWorkers{1};
    StoryboardCache storyboards;
    ImagePipeline pipeline;
    Waveforms waveforms;
    EditorServices services{frameWorkers, storyboards, pipeline, waveforms};
};

} // namespace testing
