#pragma once
// The guide's pointing finger: a repeated tapping motion. From its start point it eases a fixed share of the
// remaining way towards the target every frame, and once it is (nearly) there it jumps back to the start.
#include "engine/Math.h"
#include "engine/Object.h"

class FingerAnimation : public eng::Component {
  public:
    // Closer than this to the target (local units) counts as arrived.
    static constexpr float kArrivedDistance = 0.2f;

    eng::Vec2 defPos;
    eng::Vec2 mTargetPos;
    float mDuration = 0.2f;  // the share of the remaining distance covered per frame
    bool isAnimation = false;

    // Puts the finger at the origin (depth 0) and starts tapping towards the target.
    void DoLocalMove(eng::Vec2 originPos, eng::Vec2 targetPos, float duration);
    void StopMove();

    void Update() override;
};
