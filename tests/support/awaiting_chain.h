#pragma once

// What became of a chain of tasks left waiting when the application goes: whether any of them ran
// on, and how many of their frames were freed (each holds a FrameGuard).
struct Outcome {
    bool resumed = false;
    int framesFreed = 0;
};

struct FrameGuard {
    Outcome* outcome;
    ~FrameGuard() { ++outcome->framesFreed; }
};
