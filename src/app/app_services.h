#pragma once

#include "ui/window/window_services.h"

#include <memory>

class CurrentRowMarks;
class DecodeBudget;
class DragState;
class FolderLoader;
class FrameWorkers;
class ImagePipeline;
class Settings;
class StoryboardCache;
class Waveforms;

// The application's services, each made once: the settings, the decode budget, the image
// pipeline, the folder loader, the current-row marks, the drag state, and the frame workers and
// storyboards of videos, the outlines of music files. The settings, the budget
// and the pipeline are installed for the lower layers that reach them deep inside (the model's
// stored values, every decode, the model's shown photo); the others are handed on through the
// window. Released in the reverse order, each after everything that uses it has stopped, before
// main() returns; what was installed before is put back.
class AppServices {
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    Settings& settings() { return *m_settings; }
    ImagePipeline& pipeline() { return *m_pipeline; }
    CurrentRowMarks& currentRows() { return *m_currentRows; }
    WindowServices forWindow();

private:
    std::unique_ptr<Settings> m_settings;
    Settings* m_settingsBefore = nullptr;
    std::unique_ptr<DecodeBudget> m_budget;
    DecodeBudget* m_budgetBefore = nullptr;
    std::unique_ptr<ImagePipeline> m_pipeline;
    ImagePipeline* m_pipelineBefore = nullptr;
    std::unique_ptr<FolderLoader> m_folders;
    std::unique_ptr<CurrentRowMarks> m_currentRows;
    std::unique_ptr<DragState> m_drags;
    std::unique_ptr<FrameWorkers> m_frameWorkers;
    std::unique_ptr<StoryboardCache> m_storyboards;
    std::unique_ptr<Waveforms> m_waveforms;
};
