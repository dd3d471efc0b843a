#pragma once
// One service machine: a base with up to three stages (fixing, painting, adding parts), the lifting lever
// at the queue head, the line's waiting queue and the cars assigned to each stage.
//
// A stage is built when its level is above 0; the level (1 to 3) picks which of the three visual versions
// in Machines shows and works. The machine never moves cars: the car controller fills and empties its
// lists from the cars' journey reports and calls its animation operations.
#include <vector>

#include "engine/Animator.h"
#include "engine/Object.h"
#include "floor/SLMachineLevel1.h"
#include "floor/SLPathCompoent.h"

class SLCarAnimation;

class SLMachineScript : public eng::Component {
  public:
    std::vector<eng::Ref<SLCarAnimation>> waitingArr;  // the queue, first car first
    std::vector<eng::Ref<SLCarAnimation>> CurrentFixingArr;
    std::vector<eng::Ref<SLCarAnimation>> CurrentPaintingArr;
    std::vector<eng::Ref<SLCarAnimation>> CurrentAddingParts;

    int CurrentIndex = 0;                  // index in SLMachineControll::MachinesArr, set at set-up
    eng::Ref<SLPathCompoent> CurrentPath;  // the line's route, set at set-up
    std::vector<eng::Ref<SLMachineLevel1>> Machines;  // entry i is visual level i + 1

    // Stage levels, 0 (not built) to 3; a write updates which stage machines show.
    int FixingLevel() const { return FixingLevel_; }
    void setFixingLevel(int v);
    int PaintingLevel() const { return PaintingLevel_; }
    void setPaintingLevel(int v);
    int AddingLevel() const { return AddingLevel_; }
    void setAddingLevel(int v);
    // The level of stage type (0 fixing, 1 painting, anything else adding parts).
    int LevelOf(int type) const;
    // True when any of the three stages is built.
    bool isBuilt() const { return FixingLevel_ != 0 || PaintingLevel_ != 0 || AddingLevel_ != 0; }

    eng::Ref<eng::Animator> LiftingLever;
    bool starUpdate = false;  // a lever lift is running

    eng::Ref<eng::GameObject> PaintingDefaultView;  // placeholder while painting is not built
    eng::Ref<eng::GameObject> AddingDefaultView;    // placeholder while adding parts is not built
    eng::Ref<eng::GameObject> emputyView;           // the empty lot
    eng::Ref<eng::GameObject> stageView;            // the built base

    // The queue slots of CurrentPath: slot 0 is the queue head, the last slot the route's first point. The
    // route keeps them until it changes, so asking every frame costs nothing.
    const std::vector<eng::Vec3>& WaithPathArr() const { return fetchWaitingArr(); }
    const std::vector<eng::Vec3>& fetchWaitingArr() const;
    // The queue slots of any route (the rule WaithPathArr applies to CurrentPath).
    static std::vector<eng::Vec3> QueueSlotsOf(const SLPathCompoent* route);

    // The order the spawner picks lines by: 1 when other is missing, -1 when this one is gone; an unbuilt
    // machine gives -1 against an unbuilt one and 0 against a built one; a built machine gives 1 against
    // an unbuilt one and otherwise compares the two queue lengths (-1 shorter, 0 equal, 1 longer).
    int CompareTo(const SLMachineScript* other) const;

    void JudgeStageIsShow();
    // Only the visible version of the stage plays; the others stand still with their free light on.
    void StartPlayFixingAnimation(int type);
    void StopPalyingFixingAnimation(int type);
    bool AnimatorIsPlaying(int type) const;
    void SetLightGreen(int type, bool isBusy);
    void StopAllAnimatiors();

    // Called by a car leaving the queue: the lever lifts once.
    void StartLiftingLeverAnimator();
    void StopLiftingLeverAnimator();

    void Start() override;
    void Update() override;

  private:
    void showStage(int type, int level);
    SLMachineLevel1* levelObjectFor(int type) const;

    int FixingLevel_ = 0;
    int PaintingLevel_ = 0;
    int AddingLevel_ = 0;
};
