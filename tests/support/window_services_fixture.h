#pragma once

#include "core/image_pipeline.h"
#include "core/storyboard_cache.h"
#include "media/frame_workers.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/common/drag_state.h"
#include "ui/sidebar/folder_loader.h"
#include "ui/window/window_services.h"
#include "video/waveforms.h"

namespace testing {

// What the application's delegate hands a main window, made for one test: the pipeline the test's
// home installed (the one the model loads through) and a folder loader, current-row marks and
// drag state of the test's own. For tests that link the ui library.
struct WindowServicesFixture {
    FolderLoader folders;
    CurrentRowMarks currentRows;
    DragState drags;
    FrameWorkers frameWorkers;
    StoryboardCache storyboards;
    Waveforms waveforms;

    WindowServices services() {
        return {ImagePipeline::current(), folders, currentRows, drags, frameWorkers, storyboards,
                waveforms};
    }
};

} // namespace testing
