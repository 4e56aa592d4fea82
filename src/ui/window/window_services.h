#pragma once

class CurrentRowMarks;
class DragState;
class FolderLoader;
class ImagePipeline;

// The services the application owns that the window hands on to its panes. Each is made once,
// by the application's delegate or by a test, and outlives the window.
struct WindowServices {
    ImagePipeline& pipeline;
    FolderLoader& folders;
    CurrentRowMarks& currentRows;
    DragState& drags;
};
