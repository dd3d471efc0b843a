#pragma once
// One car on the service floor: its journey along its line's route (spawn point, queue, the fixing,
// painting and adding-parts stops, the speed-up point, the route's end), the stage timers, the pay of each
// finished stage and the changes of the car's look.
//
// Every phase is a routine started and stopped by its own name (the names below are the routines'
// identities). A started routine takes its first step at once, inside the caller; "starting X anew" ends
// the running instance and begins a fresh one, so a run of coinciding route points is passed in one frame.
//
// Every assignment of the journey state (setType) is reported at once, synchronously, to the handlers in
// CarAniamtionCallBack; the car controller is that handler and may, inside the report, signal another car
// or destroy this one.
//
// Distances are single-precision on purpose: the 0.1 reach tests and the per-frame driving step are made
// in float, like the stage clock (timeRecord, realTime), so the frame in which a car arrives or a stage
// ends does not depend on the width of the arithmetic.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "floor/PathInfoModel.h"

class SLPathCompoent;
class SLMachineScript;
class SLShowCoineView;
class GameManager;

// The journey states, as reported to the controller.
enum class SLCarAnimationType : int32_t {
    None = 0,
    GotoWaiting = 1,
    waiting = 2,
    waitingEnded = 3,
    GoToFixing = 4,
    Fixing = 5,
    FixingEnded = 6,
    GoToPainting = 7,
    Painting = 8,
    PaintingEnded = 9,
    GoToAdding = 10,
    AddingParts = 11,
    AddingPartsEnded = 12,
    GoToJumping = 13,
    Jumping = 14,
    AnimationEnded = 15,
};

// "None", "GotoWaiting", ... "AnimationEnded"; "" for a value outside the list. For snapshots and logs.
const char* SLCarAnimationTypeName(SLCarAnimationType t);

class SLCarAnimation : public eng::Component {
  public:
    using CallBack = eng::Event<SLCarAnimationType, int32_t, SLCarAnimation*>;

    // The car's look, from the template: the repaired and the damaged body, optional add-on parts, and the
    // paint variants of the repaired body (entry 0 the plain look, 1 and up the colours painting gives).
    eng::Ref<eng::GameObject> goodCar;
    eng::Ref<eng::GameObject> badCar;
    std::vector<eng::Ref<eng::GameObject>> parts;
    std::vector<eng::Ref<eng::GameObject>> Painting;

    // The route; set by the controller, or at set-up from the route of CurrentLine when empty.
    eng::Ref<SLPathCompoent> path;
    // The journey's listeners: (state, CurrentLine, this car).
    CallBack CarAniamtionCallBack;
    // The queue slot the car drives to, in the controller's local space.
    eng::Vec3 CurrentWaitingPosition{};
    int32_t CurrentLine = 0;  // service line: index of the machine and of the route
    int32_t CurrentType = 1;  // car kind 0..7
    int32_t carLevel = 1;     // the kind's grade, from the template; never changed by the code

    // The journey state; every write reports to the listeners, also when the value does not change.
    SLCarAnimationType type() const { return _type; }
    void setType(SLCarAnimationType v);

    int32_t MoveToLocation = 0;    // index of the route point the car heads for next
    float FixingTime = 0;          // seconds: the normal stage duration (as last taken from the speed row)
    float halfTime = 0;            // seconds: the stage duration under a speed buff
    float realTime = 0;            // seconds: the duration of the running (or next) stage
    float timeRecord = 0;          // game time when the running stage started; 0: not yet
    bool moveing = true;           // the go flag of most driving steps
    float moveingToWaitSpeed = 2;  // local units per frame (not scaled by the frame time)
    float halfMoveToWaitSpeed = 0;
    eng::Ref<SLShowCoineView> ConieView;  // the latest income label

    // Calls the listeners with (type, CurrentLine, this), synchronously.
    void AnimationCallBack();
    // The controller's go signal for a car in the queue.
    void StarAniamtion();
    // A tap on the screen: shortens a running stage by a third of a second and speeds the car up.
    void CountDownTime();
    // A double buff started or ended.
    void StartDoubleIncome();
    // The duration a stage that starts now takes: half the row's time while a speed buff runs.
    float stageSeconds();
    // The normal stage duration as the current speed row has it (FixingTime before the set-up or without a
    // row).
    float normalStageSeconds() const;
    static bool speedBuffRuns();
    // One driving step of at most `speed` local units towards p, then the car takes p's rotation.
    void MoveTowardsWithSpeed(float speed, const PathInfoModel& p);

    // Pay for a finished stage: 0 fixing, 1 painting, anything else adding parts.
    void OilingEndedCalculate(int32_t machineType);
    // A floating label with text t above the car, removed one second later.
    void ShowIncomingText(const std::string& t);
    // Removes a label (one second after it was shown; the label's own routine "DisMiss" calls it, so the
    // label goes on time even when the car is gone).
    static void DisMiss(eng::Ref<eng::GameObject> label);
    // Look changes: repaired body; a random paint colour; a random, never empty, set of parts.
    void FixEndedToShowGoodCar();
    void PaintingEndedToShowColor();
    void AddingPartsEndedToShowParts();

    // The journey's routines; start them with StartRoutine(name) (or StartCoroutine(X(), "X")).
    eng::Routine FetchCurrentWaitingPosition();
    eng::Routine GotoWaiting();
    eng::Routine GotoFixing();
    eng::Routine Fixing();
    eng::Routine GotoPainting();
    eng::Routine PaintingAnimation();
    eng::Routine GotoAddingParts();
    eng::Routine AddingPartsAniamtions();
    eng::Routine GotoJumping();
    eng::Routine JumpingAniamtionToEnd();
    // Starts the routine of that name (one of the ten above) on this car, in place of a copy of it that
    // runs; false for an unknown name.
    bool StartRoutine(std::string_view name);
    // The car's queue slot changed (it moved up, or it was given one before its set-up): a car already on
    // the floor drives to it at once. Nothing when the slot is the one it has.
    void TakeQueueSlot(eng::Vec3 slot);

    // Set up and placed on its route (a copy waits for its set-up until its first frame).
    bool onFloor() const { return started_; }
    // The car's machine, or nullptr when its line has none.
    SLMachineScript* machine() const;

    void Start() override;
    void OnDestroy() override;

  private:
    // The journey's stops in their order (a row each in the approach table).
    enum class Approach { fixing, painting, adding, jumping };
    // The four approach routines share one pattern: drive point by point to the stop, halt on its marker
    // and pass through the marker's second point into the next phase.
    eng::Routine approach(Approach which);
    // The three stage timers share one pattern (a row each in the stage table): 0 fixing, 1 painting,
    // 2 adding parts.
    eng::Routine stageTimer(int stage);
    // One frame of a stage timer; true when the stage is over.
    bool stageStep(SLCarAnimationType stage);
    float now() const;      // game time, single precision like the stage clock
    void followSpeedRow();  // FixingTime and halfTime from the current speed row

    // Spacing on the line. A car keeps a car's length and a little to the car ahead of it (further along
    // the same route) and enters a stop only while no other car of its line holds it or stands on it.
    float progress() const;  // how far along its route the car is, in local units (kept until it moves)
    template <class F>
    void forEachOtherCarOfLine(F&& f) const;
    bool roomAhead(const PathInfoModel& p, float speed) const;
    void drive(const PathInfoModel& p);  // a driving step at the car's speed, when there is room ahead
    void placeAt(eng::Vec3 at);          // put on the route at set-up
    bool stopTaken(eng::Vec3 stop) const;
    void claimStop(eng::Vec3 stop);

    // Kept by the car controller: the line whose route order lists the car, its place in that order and
    // the distance along the route it was last ordered by, and its place in its machine's queue as last
    // given (a hint: the queue itself is the truth).
    friend class SLCarsControll;
    int orderLine_ = -1;
    size_t orderIndex_ = 0;
    float orderKey_ = 0;
    size_t queuePlace_ = 0;
    bool queueKept_ = false;  // the controller gives this car each new queue slot as the queue changes
    // progress() as last worked out, and from what.
    mutable float progress_ = 0;
    mutable uint64_t progressMoved_ = 0;  // the transform's stamp then
    mutable int32_t progressPoint_ = -1;
    mutable uint64_t progressRoute_ = 0;

    SLCarAnimationType _type = SLCarAnimationType::None;
    uint64_t touchToken_ = 0;
    uint64_t doubleToken_ = 0;
    bool subscribed_ = false;
    bool started_ = false;  // set-up has run
    eng::Vec3 claim_{};     // the stop this car drives into or stands on
    bool hasClaim_ = false;
    eng::Ref<GameManager> subscribedTo_;  // the game state whose lists hold our two tokens
};
