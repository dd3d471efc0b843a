/*
 * Runs the animators, lights and models of one visual version, choosing them by stage number.
 * Starting and stopping a stage change the animator's speed and its lights together, so they agree
 * on whether the stage is busy. Missing references are skipped, so a version may lack some of its
 * parts.
 */
#include "floor/SLMachineLevel1.h"

const char* SLMachineLevel1::WorkStateName(int type) {
    switch (type) {
        case 0:
            return "Fix";
        case 1:
            return "Painting";
        default:
            return "up";
    }
}

// The stage numbers must map as in WorkStateName, or an animator would be asked for another
// stage's state.
eng::Animator* SLMachineLevel1::animatorOf(int type) const {
    switch (type) {
        case 0:
            return FixingAnimation.get();
        case 1:
            return PaintingAnimation.get();
        default:
            return AddingAnimation.get();
    }
}

void SLMachineLevel1::StartPlayFixingAnimation(int type) {
    if (eng::Animator* a = animatorOf(type)) {
        // Playing without a start time: a stage frozen mid-play carries on from where it stood.
        const char* state = WorkStateName(type);
        if (!a->IsInState(state)) a->Play(state);
        // Needed even when the state is already current, because stopping leaves the speed at 0.
        a->setSpeed(1.0f);
    }
    SetLightGreen(type, true);
}

void SLMachineLevel1::StopPalyingFixingAnimation(int type) {
    if (eng::Animator* a = animatorOf(type)) a->setSpeed(0.0f);
    SetLightGreen(type, false);
}

bool SLMachineLevel1::AnimatorIsPlaying(int type) const {
    const eng::Animator* a = animatorOf(type);
    // Only the speed is tested, not the state; a missing animator counts as standing still.
    return a && a->speed() > 0.0f;
}

void SLMachineLevel1::StopAllAnimatiors() {
    // Going through the single stop also switches each stage to its free light.
    for (int type = 0; type < 3; ++type) StopPalyingFixingAnimation(type);
}

void SLMachineLevel1::SetLightGreen(int type, bool isBusy) {
    eng::GameObject* busy = nullptr;
    eng::GameObject* free = nullptr;
    switch (type) {
        case 0:
            busy = FixingBusyModel.get();
            free = FixingFreeModel.get();
            break;
        case 1:
            busy = PaintingBusyModel.get();
            free = PaintingFreeModel.get();
            break;
        default:
            busy = AddingBusyModel.get();
            free = AddingFreeModel.get();
            break;
    }
    // Each light is tested by itself, so with one missing the other still switches.
    if (busy) busy->SetActive(isBusy);
    if (free) free->SetActive(!isBusy);
}

void SLMachineLevel1::SetMachineHidden(bool isHidden, int idx) {
    eng::GameObject* machine = nullptr;
    switch (idx) {
        case 0:
            machine = FixingMachine.get();
            break;
        case 1:
            machine = PaintingMachine.get();
            break;
        default:
            machine = AddingMachine.get();
            break;
    }
    // Only the stage's model is switched; the animator's speed and the choice of light stay as
    // they were.
    if (machine) machine->SetActive(!isHidden);
}
