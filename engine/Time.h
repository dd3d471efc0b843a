#pragma once
// The game clock. The frame loop samples it once per frame and every system reads it from here;
// nothing in the game reads the wall clock for game time.
#include <cstdint>

namespace eng {

struct Time {
    double time = 0;              // seconds of game time since start
    float deltaTime = 0;          // duration of the last frame (fixedDeltaTime inside a fixed step)
    float unscaledDeltaTime = 0;  // the last frame's duration as measured
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;
    float maximumDeltaTime = 1.0f / 3.0f;  // catch-up cap: longer frames are cut to this
    int64_t frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
    // How many frames of the frame-exact loop at 60 a second one frame stands for: 1, except in
    // fast-forward (see Engine::setFastForward). What moves by a set amount each frame scales by it.
    float frameStretch = 1.0f;
};

}  // namespace eng
