/*
 * Turns platform events into the state the game reads for one frame. BeginFrame drops what lasts a
 * single frame, so it must run before that frame's Feed calls; held buttons, held keys and the
 * mouse position carry over. The Feed methods find presses and releases by comparing each event
 * with the held state.
 */
#include "engine/Input.h"

#include <algorithm>

namespace eng {

void Input::BeginFrame() {
    for (int b = 0; b < 3; ++b) down_[b] = up_[b] = false;
    wheel_ = 0;
    keysDown_.clear();
    text_.clear();
    // Finished touches leave; the rest stand still until the platform says they moved.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

void Input::FeedMouseButton(int button, bool down) {
    if (button < 0 || button >= 3) return;
    // A repeated press sets nothing, while a press and release within one frame leave both flags
    // set.
    if (down && !held_[button]) down_[button] = true;
    if (!down && held_[button]) up_[button] = true;
    held_[button] = down;
}

void Input::FeedTouch(int fingerId, Vec2 pos, TouchPhase phase) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it == touches_.end()) {
        if (phase != TouchPhase::Began) phase = TouchPhase::Began;
        touches_.push_back({fingerId, pos, {}, phase});
        return;
    }
    // Moves add up within a frame: x going 10, 14, 20 gives a delta of 10.
    it->deltaPosition = it->deltaPosition + (pos - it->position);
    it->position = pos;
    // A touch that began this frame stays "began" even if it also moved.
    if (it->phase != TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
        it->phase = phase;
}

void Input::FeedKey(const std::string& key, bool down) {
    if (down) {
        if (!keysHeld_.count(key)) keysDown_.insert(key);
        keysHeld_.insert(key);
    } else {
        keysHeld_.erase(key);
    }
}

}  // namespace eng
