#pragma once
// Tweens: moves, scales, rotations and anchored-position slides over a duration along named easings.
//
//   engine().tweens().LocalMove(obj, {0, 2, 0}, 0.5f).SetEase(Ease::InOutBack).OnComplete([] { ... });
//
// Timing. Tweens run on game time: the frame loop calls TweenSystem::Advance once per frame with the frame's
// delta, after the deferred destroys. A tween started during frame F (in Update, a routine, LateUpdate)
// first advances in F's own Advance call, by F's whole delta. A tween started from inside Advance (from a
// completion callback or a setter) first advances in the next frame's call.
//
// Start values are read when the tween begins to play, that is in its first Advance after its delay.
// A tween lands exactly on its end value on the Advance in which its time is used up, then calls its
// completion callback once, and is gone.
//
// Targets. Every tween has an owner object, held as a Ref: once the owner is destroyed the tween stops
// silently (no final value, no callback). Tweens keep running while their owner is inactive.
//
// The default easing is Ease::OutQuad (kDefaultEase).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuint,
    OutQuint,
    InOutQuint,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    InOutSine,
};

// The easing a tween gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the Back easings.
inline constexpr float kBackOvershoot = 1.70158f;

// The eased fraction for a time fraction t in [0, 1]: 0 at 0 and exactly 1 at 1 for every easing
// (t is clamped to [0, 1]); the Back easings leave [0, 1] in between.
float EaseValue(Ease ease, float t);
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

enum class LoopType {
    Restart,  // every cycle runs from the start value to the end value
    Yoyo,     // cycles alternate forwards and backwards
};

enum class RotateMode {
    Shortest,  // each angle turns the short way (at most 180 degrees) to an equivalent of the target
    Full360,   // each angle starts from its current value brought into [0, 360) and travels the whole
               // difference to the target, so a target of 720 turns twice round; ends exactly on the target
};

// Identifies one tween. Zero is "no tween"; ids are never reused.
struct TweenHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TweenHandle, TweenHandle) = default;
};

class TweenSystem;

// What the starters return: settings for the tween just started, chained. Converts to its handle.
// Settings are meant to be made right after starting; a setting on a tween that has gone does nothing.
class Tweener {
  public:
    Tweener() = default;
    Tweener(TweenSystem* system, TweenHandle handle) : system_(system), handle_(handle) {}

    Tweener& SetEase(Ease ease);
    // Seconds of waiting before the tween begins (and reads its start value); applies once, not per loop.
    Tweener& SetDelay(float seconds);
    // Number of cycles in all (1 = play once, the default); -1 repeats for ever and never completes.
    Tweener& SetLoops(int count, LoopType type = LoopType::Restart);
    // Called once when the tween completes (after its last cycle lands on its end value) or when it is
    // killed with complete = true. Not called for a tween killed without completing or whose owner died.
    Tweener& OnComplete(std::function<void()> fn);

    TweenHandle handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

  private:
    TweenSystem* system_ = nullptr;
    TweenHandle handle_;
};

class TweenSystem {
  public:
    TweenSystem();
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;
    ~TweenSystem();

    // World position to `to`.
    Tweener Move(Ref<GameObject> target, Vec3 to, float seconds);
    // Local position to `to`.
    Tweener LocalMove(Ref<GameObject> target, Vec3 to, float seconds);
    // Local scale to `to`.
    Tweener Scale(Ref<GameObject> target, Vec3 to, float seconds);
    // World Euler angles (degrees) to `to`.
    Tweener Rotate(Ref<GameObject> target, Vec3 to, float seconds, RotateMode mode = RotateMode::Shortest);
    // Local Euler angles (degrees) to `to`.
    Tweener LocalRotate(Ref<GameObject> target, Vec3 to, float seconds,
                        RotateMode mode = RotateMode::Shortest);

    // Any value reached through a getter and a setter (an anchored position, a colour's alpha). The owner
    // bounds the tween's life: get and set are only called while it exists.
    Tweener To(Ref<GameObject> owner, std::function<float()> get, std::function<void(float)> set, float to,
               float seconds);
    Tweener To(Ref<GameObject> owner, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
               float seconds);
    Tweener To(Ref<GameObject> owner, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
               float seconds);

    // Stops a tween where it is; with complete = true it first lands on its end value and calls its
    // completion callback. Safe on a handle that has gone and from inside callbacks.
    void Kill(TweenHandle handle, bool complete = false);
    // Kills (without completing) every tween owned by the object; returns how many.
    int KillAll(const GameObject* owner);
    bool IsActive(TweenHandle handle) const;
    // Tweens still running (for diagnostics and tests).
    int activeCount() const;

    // One frame of tweening; called by the frame loop.
    void Advance(float deltaSeconds);

    struct Tween;  // one running tween (defined in Tween.cpp)

  private:
    friend class Tweener;
    Tween* find(TweenHandle handle) const;
    Tweener add(std::unique_ptr<Tween> tween);
    void finish(Tween& t);  // lands on the end value, marks it gone and calls its callback
    void markGone(Tween& t);
    void compact();

    std::vector<std::unique_ptr<Tween>> tweens_;
    bool anyGone_ = false;  // a tween went since the list was last closed up
    uint64_t lastId_ = 0;
    bool advancing_ = false;
};

}  // namespace eng
