#include "app/app_services.h"

#include "core/decode_budget.h"
#include "core/folder_order.h"
#include "core/image_pipeline.h"
#include "core/photo_decoder.h"
#include "core/storyboard_cache.h"
#include "media/frame_workers.h"
#include "platform/settings.h"
#include "ui/sidebar/current_row_marks.h"
#include "ui/common/drag_state.h"
#include "ui/sidebar/folder_loader.h"
#include "video/waveforms.h"

AppServices::AppServices()
    : m_settings(std::make_unique<Settings>(Settings::defaultFilePath())),
      m_settingsBefore(Settings::install(m_settings.get())),
      m_budget(std::make_unique<DecodeBudget>(PhotoDecoder::pixelLimit)),
      m_budgetBefore(DecodeBudget::install(m_budget.get())),
      m_pipeline(std::make_unique<ImagePipeline>()),
      m_pipelineBefore(ImagePipeline::install(m_pipeline.get())),
      m_folders(std::make_unique<FolderLoader>()),
      m_currentRows(std::make_unique<CurrentRowMarks>()), m_drags(std::make_unique<DragState>()),
      m_frameWorkers(std::make_unique<FrameWorkers>()),
      m_storyboards(std::make_unique<StoryboardCache>()),
      m_waveforms(std::make_unique<Waveforms>()) {}

// The loader's listings read the folders' own order from the settings, the pipeline's decodes
// take their share of the budget, and a folder order may still be being saved: each stops
// before what it uses goes.
AppServices::~AppServices() {
    m_waveforms.reset();
    m_storyboards.reset();
    m_frameWorkers.reset();
    m_drags.reset();
    m_currentRows.reset();
    m_folders.reset();
    m_pipeline.reset();
    ImagePipeline::install(m_pipelineBefore);
    m_budget.reset();
    DecodeBudget::install(m_budgetBefore);
    FolderOrder::flush();
    m_settings.reset();
    Settings::install(m_settingsBefore);
}

WindowServices AppServices::forWindow() {
    return {*m_pipeline,     *m_folders,     *m_currentRows, *m_drags,
            *m_frameWorkers, *m_storyboards, *m_waveforms};
}
