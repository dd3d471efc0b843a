/*
 * Fills animators with their states in code: a looping work state for a stage, and a resting and a
 * lifting state for the lever, joined by one bool. An effect receives the object and the play's
 * progress t and poses the object. The built-in effects compute one local Euler angle from t
 * alone, so repeated plays do not add up.
 */
#include "floor/SLMachineAnimators.h"

#include <cmath>

#include "floor/SLMachineLevel1.h"

namespace {

constexpr float kPi = 3.14159265f;

// Rocks the object about its local y axis, out and back once per play.
AnimatorEffect rocking(float degrees) {
    return [degrees](eng::GameObject& obj, float t) {
        eng::Vec3 e = obj.transform().localEulerAngles();
        // With 12 degrees, t = 0.25 gives 12, 0.5 gives 0 and 0.75 gives -12; t = 1 is back at 0,
        // so the loop closes without a jump.
        e.y = degrees * std::sin(2.0f * kPi * t);
        obj.transform().setLocalEulerAngles(e);
    };
}

// Swings the object up about its local z axis and down again within one play.
AnimatorEffect swinging(float degrees) {
    return [degrees](eng::GameObject& obj, float t) {
        eng::Vec3 e = obj.transform().localEulerAngles();
        // Half a sine wave: 0 at both ends and the full angle at t = 0.5, so a finished lift ends
        // in the pose "normal" holds.
        e.z = degrees * std::sin(kPi * t);
        obj.transform().setLocalEulerAngles(e);
    };
}

}  // namespace

void SetUpStageAnimator(eng::Animator& animator, int type, float playSeconds, AnimatorEffect effect) {
    eng::AnimatorState work;
    // SLMachineLevel1 plays the state by this same function's name, so the two must keep sharing
    // it.
    work.name = SLMachineLevel1::WorkStateName(type);
    work.length = playSeconds;
    work.loop = true;
    work.effect = effect ? std::move(effect) : rocking(12.0f);
    animator.AddState(std::move(work));
}

void SetUpLiftingLeverAnimator(eng::Animator& animator, float liftSeconds, float liftDegrees,
                               AnimatorEffect effect) {
    eng::AnimatorState normal;
    normal.name = "normal";
    normal.length = 1.0f;
    normal.loop = true;
    // Writing z = 0 here levels a lever whose lift was cut short.
    normal.effect = [](eng::GameObject& obj, float) {
        eng::Vec3 e = obj.transform().localEulerAngles();
        e.z = 0.0f;
        obj.transform().setLocalEulerAngles(e);
    };
    eng::AnimatorState lifting;
    lifting.name = "Lifting";
    lifting.length = liftSeconds;
    lifting.loop = false;
    lifting.effect = effect ? std::move(effect) : swinging(liftDegrees);
    animator.AddState(std::move(normal));
    animator.AddState(std::move(lifting));
    animator.AddBool("StopLifting", true);
    animator.AddTransition({"normal", "Lifting", {{"StopLifting", false}}, false, 1.0f});
    animator.AddTransition({"Lifting", "normal", {{"StopLifting", true}}, false, 1.0f});
}
