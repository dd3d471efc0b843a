#pragma once
// Tweens: moves, scales, rotations and anchored-position slides over a duration along named easings.
// (Skeleton: the frame loop calls Advance once per frame; the rest is being built.)
namespace eng {

class TweenSystem {
public:
    void Advance(float deltaSeconds);
};

}  // namespace eng
