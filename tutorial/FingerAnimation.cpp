/*
 * Runs the finger's loop: DoLocalMove sets the path and starts it, and Update takes one step per
 * frame until StopMove, which leaves the finger where it is.
 */
#include "tutorial/FingerAnimation.h"

void FingerAnimation::DoLocalMove(eng::Vec2 originPos, eng::Vec2 targetPos, float duration) {
    defPos = originPos;
    transform().setLocalPosition({originPos.x, originPos.y, 0});
    mTargetPos = targetPos;
    mDuration = duration;
    isAnimation = true;
}

void FingerAnimation::StopMove() {
    isAnimation = false;
}

void FingerAnimation::Update() {
    if (!isAnimation) return;
    const eng::Vec3 p = transform().localPosition();
    const eng::Vec2 at{p.x, p.y};
    const eng::Vec2 toTarget = mTargetPos - at;
    if (toTarget.length() > kArrivedDistance) {
        // Steps shrink: from 0 towards 10 with share 0.2 it reaches 2, 3.6, 4.88.
        const eng::Vec2 next = at + toTarget * mDuration;
        transform().setLocalPosition({next.x, next.y, p.z});
    } else {
        transform().setLocalPosition({defPos.x, defPos.y, p.z});
    }
}
