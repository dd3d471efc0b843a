#pragma once
// The state machines of a machine's animators, for whoever builds the machine visuals.
//
// A stage animator has one looping work state named after its stage ("Fix", "Painting", "up"); the machine
// plays it at speed 1 while a car is in the stage and freezes it (speed 0) when the stage ends.
// The lifting lever has the states "normal" and "Lifting" and the bool "StopLifting": with "StopLifting"
// false the lever enters "Lifting", with it true it returns to "normal".
#include <functional>

#include "engine/Animator.h"

using AnimatorEffect = std::function<void(eng::GameObject&, float t)>;

// Adds the work state of stage type (0 fixing, 1 painting, anything else adding parts). Without an effect
// the animator's object rocks gently about its local y axis once per play.
void SetUpStageAnimator(eng::Animator& animator, int type, float playSeconds = 1.0f,
                        AnimatorEffect effect = {});

// Adds the lever's two states, its parameter (true: resting) and the two transitions. Without an effect
// the lever's object swings up about its local z axis to liftDegrees and back down within one lift.
void SetUpLiftingLeverAnimator(eng::Animator& animator, float liftSeconds = 1.0f, float liftDegrees = 80.0f,
                               AnimatorEffect effect = {});
