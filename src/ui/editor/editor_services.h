#pragma once

class FrameWorkers;
class ImagePipeline;
class StoryboardCache;
class Waveforms;

// The application's services that the video stage and its editor draw on. Each outlives them.
struct EditorServices {
    // Who grabs the open video's pictures, and the storyboards of the last videos.
    FrameWorkers& frameWorkers;
    StoryboardCache& storyboards;
    // Thumbnails of the files an edit inserts.
    ImagePipeline& pipeline;
    // The outlines of the sound on the audio lane.
    Waveforms& waveforms;
};
