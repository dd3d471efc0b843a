#pragma once
// Input state for the current frame. Screen coordinates are pixels of the output with the origin at
// the bottom-left corner and y pointing up; the platform converts its own events to that.
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    // Read by the game.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    const Touch& GetTouch(int i) const { return touches_.at(size_t(i)); }
    Vec2 mousePosition() const { return mouse_; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && down_[b]; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && held_[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && up_[b]; }
    float mouseScrollDelta() const { return wheel_; }  // the "Mouse ScrollWheel" axis this frame
    bool GetKeyDown(const std::string& key) const { return keysDown_.count(key) > 0; }
    bool GetKey(const std::string& key) const { return keysHeld_.count(key) > 0; }
    // Text typed this frame (UTF-8), for text fields.
    const std::string& inputString() const { return text_; }
    bool isMobilePlatform() const { return mobile_; }

    // Fed by the platform (and by the automation runner) before the frame runs.
    void BeginFrame();
    void FeedMouseMove(Vec2 pos) { mouse_ = pos; }
    void FeedMouseButton(int button, bool down);
    void FeedWheel(float dy) { wheel_ += dy; }
    void FeedTouch(int fingerId, Vec2 pos, TouchPhase phase);
    void FeedKey(const std::string& key, bool down);
    void FeedText(const std::string& utf8) { text_ += utf8; }
    void setMobilePlatform(bool m) { mobile_ = m; }

  private:
    std::vector<Touch> touches_;
    Vec2 mouse_;
    bool down_[3]{}, held_[3]{}, up_[3]{};
    float wheel_ = 0;
    std::set<std::string> keysDown_, keysHeld_;
    std::string text_;
    bool mobile_ = false;
};

}  // namespace eng
