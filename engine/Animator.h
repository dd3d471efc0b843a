#pragma once
// Animation state machines on scene objects. (Skeleton: the frame loop calls Advance once per frame.)
namespace eng {

class AnimatorSystem {
public:
    void Advance(float deltaSeconds);
};

}  // namespace eng
