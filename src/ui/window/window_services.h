#pragma once

class CurrentRowMarks;
class DragState;
class FolderLoader;
class FrameWorkers;
class ImagePipeline;
class StoryboardCache;
class Waveforms;

// The services the application owns that the window hands on to its panes. Each is made once,
// by the application's delegate or by a test, and outlives the window.
struct WindowServices {
    ImagePipeline& pipeline;
    FolderLoader& folders;
    CurrentRowMarks& currentRows;
    DragState& drags;
    // The pictures of the open video: who grabs them, and the storyboards of the last videos.
    FrameWorkers& frameWorkers;
    StoryboardCache& storyboards;
    // The outlines of music files' sound, read once per run.
    Waveforms& waveforms;
};
