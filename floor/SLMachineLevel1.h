#pragma once
// One visual version (level) of a service machine: its three stage machines, each with a busy light, a
// free light and an animator. Stage numbers: 0 fixing, 1 painting, anything else adding parts.
#include "engine/Animator.h"
#include "engine/Object.h"

class SLMachineLevel1 : public eng::Component {
  public:
    eng::Ref<eng::GameObject> FixingMachine;
    eng::Ref<eng::GameObject> PaintingMachine;
    eng::Ref<eng::GameObject> AddingMachine;

    eng::Ref<eng::GameObject> FixingBusyModel;
    eng::Ref<eng::GameObject> FixingFreeModel;
    eng::Ref<eng::GameObject> PaintingBusyModel;
    eng::Ref<eng::GameObject> PaintingFreeModel;
    eng::Ref<eng::GameObject> AddingBusyModel;
    eng::Ref<eng::GameObject> AddingFreeModel;

    eng::Ref<eng::Animator> FixingAnimation;
    eng::Ref<eng::Animator> PaintingAnimation;
    eng::Ref<eng::Animator> AddingAnimation;

    // Plays the stage's work state ("Fix", "Painting" or "up") at speed 1 and turns its busy light on.
    void StartPlayFixingAnimation(int type);
    // Freezes the stage's animator where it is (speed 0) and turns its free light on.
    void StopPalyingFixingAnimation(int type);
    // True while the stage's animator runs (speed above 0).
    bool AnimatorIsPlaying(int type) const;
    void StopAllAnimatiors();
    // The busy light shown exactly when isBusy, the free light exactly when not.
    void SetLightGreen(int type, bool isBusy);
    // The stage machine of stage idx shown exactly when not isHidden.
    void SetMachineHidden(bool isHidden, int idx);

    // The name of the work state a stage's animator plays.
    static const char* WorkStateName(int type);

  private:
    eng::Animator* animatorOf(int type) const;
};
