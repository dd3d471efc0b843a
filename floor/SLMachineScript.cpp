/*
 * Turns a machine's three stage levels into what is shown and passes animation calls to the visual
 * version of the stage's level. A level setter stores the value, shows the matching version and
 * then refreshes the base and placeholder views. Start finds the machine's index and, through it,
 * the route that supplies the queue slots. A lever lift is begun by a call and ended by Update,
 * with starUpdate marking it as running.
 */
#include "floor/SLMachineScript.h"

#include <algorithm>

#include "floor/SLMachineControll.h"
#include "floor/SLPathControl.h"

void SLMachineScript::setFixingLevel(int v) {
    FixingLevel_ = v;
    showStage(0, v);
    // Must follow the store above, since it reads all three levels: the first stage built swaps
    // the empty lot for the base.
    JudgeStageIsShow();
}

void SLMachineScript::setPaintingLevel(int v) {
    PaintingLevel_ = v;
    showStage(1, v);
    JudgeStageIsShow();
}

void SLMachineScript::setAddingLevel(int v) {
    AddingLevel_ = v;
    showStage(2, v);
    JudgeStageIsShow();
}

int SLMachineScript::LevelOf(int type) const {
    switch (type) {
        case 0:
            return FixingLevel_;
        case 1:
            return PaintingLevel_;
        default:
            return AddingLevel_;
    }
}

void SLMachineScript::showStage(int type, int level) {
    // Level 2 shows entry 1 and hides the others. Level 0, or a level with no entry, hides the
    // stage in all versions.
    for (size_t i = 0; i < Machines.size(); ++i)
        if (SLMachineLevel1* m = Machines[i].get())
            m->SetMachineHidden(!(level > 0 && static_cast<size_t>(level) == i + 1), type);
}

void SLMachineScript::JudgeStageIsShow() {
    const bool built = isBuilt();
    // Placeholders need a built base, so a machine with no stage shows just the empty lot.
    if (auto* v = PaintingDefaultView.get()) v->SetActive(built && PaintingLevel_ == 0);
    if (auto* v = AddingDefaultView.get()) v->SetActive(built && AddingLevel_ == 0);
    if (auto* v = emputyView.get()) v->SetActive(!built);
    if (auto* v = stageView.get()) v->SetActive(built);
}

std::vector<eng::Vec3> SLMachineScript::QueueSlotsOf(const SLPathCompoent* route) {
    if (!route) return {};
    return route->QueueSlots();
}

const std::vector<eng::Vec3>& SLMachineScript::fetchWaitingArr() const {
    // The result is a reference, so the empty list for a missing route has to outlive the call.
    static const std::vector<eng::Vec3> kNone;
    const SLPathCompoent* route = CurrentPath.get();
    return route ? route->QueueSlots() : kNone;
}

// Missing and destroyed machines are settled first, then unbuilt ones, so queue lengths count only
// between two built machines: 1 car against 3 gives -1.
int SLMachineScript::CompareTo(const SLMachineScript* other) const {
    if (!other || other->isDestroyed()) return 1;
    if (isDestroyed()) return -1;
    if (!isBuilt()) return other->isBuilt() ? 0 : -1;
    if (!other->isBuilt()) return 1;
    const size_t mine = waitingArr.size();
    const size_t theirs = other->waitingArr.size();
    return mine < theirs ? -1 : (mine == theirs ? 0 : 1);
}

SLMachineLevel1* SLMachineScript::levelObjectFor(int type) const {
    const int level = LevelOf(type);
    // Level 3 gives index 2. Level 0 falls back to the first version, so stopping or lighting an
    // unbuilt stage still reaches an object.
    const size_t index = level > 0 ? static_cast<size_t>(level - 1) : 0;
    return index < Machines.size() ? Machines[index].get() : nullptr;
}

void SLMachineScript::StartPlayFixingAnimation(int type) {
    const int level = LevelOf(type);
    for (size_t i = 0; i < Machines.size(); ++i) {
        SLMachineLevel1* m = Machines[i].get();
        if (!m) continue;
        // Visiting every version stops the one used before a level change, which might otherwise
        // keep running; at level 0 they all stop.
        if (level > 0 && static_cast<size_t>(level) == i + 1)
            m->StartPlayFixingAnimation(type);
        else
            m->StopPalyingFixingAnimation(type);
    }
}

void SLMachineScript::StopPalyingFixingAnimation(int type) {
    if (SLMachineLevel1* m = levelObjectFor(type)) m->StopPalyingFixingAnimation(type);
}

bool SLMachineScript::AnimatorIsPlaying(int type) const {
    const SLMachineLevel1* m = levelObjectFor(type);
    return m && m->AnimatorIsPlaying(type);
}

void SLMachineScript::SetLightGreen(int type, bool isBusy) {
    if (SLMachineLevel1* m = levelObjectFor(type)) m->SetLightGreen(type, isBusy);
}

void SLMachineScript::StopAllAnimatiors() {
    for (size_t i = 0; i < 3 && i < Machines.size(); ++i)
        if (SLMachineLevel1* m = Machines[i].get()) m->StopAllAnimatiors();
}

void SLMachineScript::StartLiftingLeverAnimator() {
    // The bool lets the lever enter "Lifting", and starUpdate makes Update watch for the end of
    // that lift.
    if (eng::Animator* lever = LiftingLever.get()) lever->SetBool("StopLifting", false);
    starUpdate = true;
}

void SLMachineScript::StopLiftingLeverAnimator() {
    starUpdate = false;
    if (eng::Animator* lever = LiftingLever.get()) lever->SetBool("StopLifting", true);
}

void SLMachineScript::Start() {
    // The index comes first because the route is looked up by it. An unlisted machine gets -1.
    if (SLMachineControll* control = SLMachineControll::Instance()) CurrentIndex = control->IndexOf(this);
    // A route set earlier stays when the lookup finds none.
    if (SLPathCompoent* route = SLPathControl::PathOfLine(CurrentIndex)) CurrentPath = route;
    StopAllAnimatiors();
    if (eng::Animator* lever = LiftingLever.get()) {
        lever->Play("normal", 0.0f);
        lever->SetBool("StopLifting", true);
        lever->Advance(0.0f);
    }
}

void SLMachineScript::Update() {
    if (!starUpdate) return;
    // The state is tested along with the time: just after a lift is asked for, the lever can still
    // be in the looping "normal", whose time says nothing about the lift. Ending it then would
    // cancel the lift before it began.
    eng::Animator* lever = LiftingLever.get();
    // Without a lever there is nothing to wait for.
    if (!lever || (lever->IsInState("Lifting") && lever->normalizedTime() >= 1.0f))
        StopLiftingLeverAnimator();
}
