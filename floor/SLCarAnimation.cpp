#include "floor/SLCarAnimation.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "floor/Payment.h"
#include "floor/SLCarsControll.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "floor/SLPathCompoent.h"
#include "floor/SLPathControl.h"
#include "floor/SLShowCoineView.h"
#include "floor/ScreenTouchEventScript.h"
#include "tables/SLLevelManager.h"

namespace {

// The reach distance of every arrival test, in the controller's local units.
constexpr float kReach = 0.1f;
// A tap takes a third of a second off a running stage (single precision, as the stage clock).
constexpr float kTapSeconds = 0.33333334f;

float dist3(eng::Vec3 a, eng::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float distPlane(eng::Vec3 a, eng::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

int firstPointNear(const SLPathCompoent& route, eng::Vec3 location) {
    for (size_t i = 0; i < route.PathInfo.size(); ++i)
        if (dist3(route.PathInfo[i].location, location) < kReach) return static_cast<int>(i);
    return -1;
}

const char* const kTypeNames[] = {
    "None",          "GotoWaiting", "waiting",          "waitingEnded", "GoToFixing",
    "Fixing",        "FixingEnded", "GoToPainting",     "Painting",     "PaintingEnded",
    "GoToAdding",    "AddingParts", "AddingPartsEnded", "GoToJumping",  "Jumping",
    "AnimationEnded"};

// Waits one second of game time on the label itself, then removes it: the label goes on time whatever
// becomes of the car that showed it.
eng::Routine DisMissLater(eng::Ref<eng::GameObject> label) {
    co_await eng::WaitSeconds{1.0};
    SLCarAnimation::DisMiss(label);
}

}  // namespace

const char* SLCarAnimationTypeName(SLCarAnimationType t) {
    const auto i = static_cast<int32_t>(t);
    if (i < 0 || i > static_cast<int32_t>(SLCarAnimationType::AnimationEnded)) return "";
    return kTypeNames[i];
}

// ---- state and reports ----

void SLCarAnimation::setType(SLCarAnimationType v) {
    _type = v;
    AnimationCallBack();
}

void SLCarAnimation::AnimationCallBack() {
    if (!CarAniamtionCallBack.empty()) CarAniamtionCallBack(_type, CurrentLine, this);
}

SLMachineScript* SLCarAnimation::machine() const {
    return SLMachineControll::MachineOfLine(CurrentLine);
}

// ---- set-up and per frame ----

void SLCarAnimation::Start() {
    started_ = true;
    if (!path) path = SLPathControl::PathOfLine(CurrentLine);

    transform().setLocalEulerAngles({});
    transform().setLocalScale({1, 1, 1});
    // The body is modelled facing backwards; a half turn about its own y puts its nose along the route.
    if (eng::GameObject* body = gameObject().child(0)) {
        const eng::Vec3 e = body->transform().localEulerAngles();
        if (e.x == 0 && e.z == 0) {
            body->transform().setLocalEulerAngles({0, std::fmod(e.y + 180.0f, 360.0f), 0});
        } else {
            const eng::Mat4 r = eng::Mat4::rotationEuler(e) * eng::Mat4::rotationEuler({0, 180, 0});
            body->transform().setLocalEulerAngles(eng::eulerFromMatrix(r));
        }
    }
    if (goodCar) goodCar->SetActive(false);

    if (GameManager* gm = GameManager::_instance; gm && !subscribed_) {
        touchToken_ = gm->TouchScreenEvent.add([this] { CountDownTime(); });
        doubleToken_ = gm->DoubleIncomCallBack.add([this] { StartDoubleIncome(); });
        subscribedTo_ = gm;
        subscribed_ = true;
    }

    float s = 0;
    if (GameManager* gm = GameManager::_instance)
        if (SLLevelManager* lm = gm->LevelManager.get(); lm && lm->currentSpeedModel)
            s = lm->currentSpeedModel->speedTime;
    FixingTime = s;
    halfMoveToWaitSpeed = 2 * moveingToWaitSpeed;
    halfTime = s * 0.5f;
    realTime = stageSeconds();
    // A car that arrives while a speed buff runs is as fast as the cars that were there when it began.
    if (speedBuffRuns()) moveingToWaitSpeed = halfMoveToWaitSpeed;

    SLPathCompoent* route = path.get();
    switch (_type) {
        case SLCarAnimationType::AddingParts: {
            if (route) {
                if (int i = firstPointNear(*route, route->AccessoryLocation); i >= 0) MoveToLocation = i;
                placeAt(route->AccessoryLocation);
            }
            if (goodCar) goodCar->SetActive(true);
            if (badCar) badCar->SetActive(false);
            PaintingEndedToShowColor();
            if (route) claimStop(route->AccessoryLocation);
            StartRoutine("AddingPartsAniamtions");
            break;
        }
        case SLCarAnimationType::Painting: {
            if (route)
                if (int i = firstPointNear(*route, route->SprayPaintingLoacation); i >= 0) MoveToLocation = i;
            FixEndedToShowGoodCar();
            if (route) placeAt(route->SprayPaintingLoacation);
            if (goodCar) goodCar->SetActive(true);
            if (badCar) badCar->SetActive(false);
            if (route) claimStop(route->SprayPaintingLoacation);
            StartRoutine("PaintingAnimation");
            break;
        }
        case SLCarAnimationType::Fixing: {
            if (route) {
                if (int i = firstPointNear(*route, route->FixLocation); i >= 0) MoveToLocation = i;
                placeAt(route->FixLocation);
                claimStop(route->FixLocation);
            }
            StartRoutine("Fixing");
            break;
        }
        default:
            setType(SLCarAnimationType::None);
            if (route) placeAt(route->StartLoacation);
            StartRoutine("FetchCurrentWaitingPosition");
            StartRoutine("GotoWaiting");
            break;
    }
}

// The stage durations follow the current speed row, so a speed upgrade shortens every stage from the next
// one on; the running stage keeps the realTime it was given. They are taken from the row whenever they are
// read (a stage being timed, a buff starting or ending), not copied every frame.
float SLCarAnimation::normalStageSeconds() const {
    if (!started_) return FixingTime;  // set up at its first frame
    if (GameManager* gm = GameManager::_instance)
        if (SLLevelManager* lm = gm->LevelManager.get(); lm && lm->currentSpeedModel)
            return lm->currentSpeedModel->speedTime;
    return FixingTime;
}

void SLCarAnimation::followSpeedRow() {
    if (GameManager* gm = GameManager::_instance)
        if (SLLevelManager* lm = gm->LevelManager.get(); lm && lm->currentSpeedModel) {
            FixingTime = lm->currentSpeedModel->speedTime;
            halfTime = FixingTime * 0.5f;
        }
}

void SLCarAnimation::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    if (GameManager* gm = subscribedTo_.get()) {
        gm->TouchScreenEvent.remove(touchToken_);
        gm->DoubleIncomCallBack.remove(doubleToken_);
    }
}

// ---- signals from outside ----

void SLCarAnimation::StarAniamtion() {
    if (_type != SLCarAnimationType::waiting) return;
    moveing = true;
    StopCoroutine("GotoWaiting");
    setType(SLCarAnimationType::waitingEnded);
    if (SLMachineScript* m = machine()) m->StartLiftingLeverAnimator();
    StartRoutine("GotoFixing");
}

void SLCarAnimation::CountDownTime() {
    if (GameManager* gm = GameManager::_instance;
        gm && gm->isStartDoubleIncome && gm->incomeType == DoubleIncomeType::speed)
        return;
    if (_type == SLCarAnimationType::Fixing || _type == SLCarAnimationType::Painting ||
        _type == SLCarAnimationType::AddingParts)
        realTime = realTime - kTapSeconds;
    moveingToWaitSpeed = halfMoveToWaitSpeed;
}

bool SLCarAnimation::speedBuffRuns() {
    GameManager* gm = GameManager::_instance;
    return gm && gm->isStartDoubleIncome && gm->incomeType == DoubleIncomeType::speed;
}

// A speed buff halves every stage that starts while it runs, not only the one running when it began: the
// player bought ninety seconds of double speed.
float SLCarAnimation::stageSeconds() {
    followSpeedRow();
    return speedBuffRuns() ? halfTime : FixingTime;
}

void SLCarAnimation::StartDoubleIncome() {
    followSpeedRow();
    if (speedBuffRuns()) {
        moveingToWaitSpeed = halfMoveToWaitSpeed;
        realTime = halfTime;
    } else if (std::abs(moveingToWaitSpeed - 1.0f) > 0.01f) {
        moveingToWaitSpeed = 1.0f;
        realTime = FixingTime;
    }
}

void SLCarAnimation::MoveTowardsWithSpeed(float speed, const PathInfoModel& p) {
    const eng::Vec3 from = transform().localPosition();
    const float d = dist3(from, p.location);
    if (d <= speed || d == 0.0f)
        transform().setLocalPosition(p.location);
    else
        transform().setLocalPosition(from + (p.location - from) / d * speed);
    transform().setLocalEulerAngles(p.Rotaion);
    if (SLCarsControll* control = SLCarsControll::Instance()) control->CarMoved(*this);
}

void SLCarAnimation::placeAt(eng::Vec3 at) {
    transform().setLocalPosition(at);
    if (SLCarsControll* control = SLCarsControll::Instance()) control->CarMoved(*this);
}

// ---- spacing on the line ----

float SLCarAnimation::progress() const {
    const SLPathCompoent* route = path.get();
    if (!route || MoveToLocation < 0) return 0;
    uint64_t stamp = 0;
    const std::vector<float>& arcs = route->ArcLengths(stamp);
    // The car's own transform has not changed since: its position is the one of then, bit for bit.
    const eng::Transform& t = transform();
    if (t.changedAt() == progressMoved_ && MoveToLocation == progressPoint_ && stamp == progressRoute_)
        return progress_;
    const eng::Vec3 at = t.localPosition();
    float p = 0;
    if (arcs.empty())
        p = 0;
    else if (static_cast<size_t>(MoveToLocation) >= arcs.size())
        p = arcs.back();
    else
        p = arcs[static_cast<size_t>(MoveToLocation)] -
            dist3(at, route->PathInfo[static_cast<size_t>(MoveToLocation)].location);
    progress_ = p;
    progressMoved_ = t.changedAt();
    progressPoint_ = MoveToLocation;
    progressRoute_ = stamp;
    return p;
}

template <class F>
void SLCarAnimation::forEachOtherCarOfLine(F&& f) const {
    SLCarsControll* control = SLCarsControll::Instance();
    if (!control) return;
    control->ForEachCarOfLine(CurrentLine, [&](SLCarAnimation& c) {
        if (&c != this && c.CurrentLine == CurrentLine && c.started_) f(c);
    });
}

// A car may not step to within the route's spacing of a car further along its route, unless the step
// opens the gap (so two cars that start too close drift apart).
bool SLCarAnimation::roomAhead(const PathInfoModel& p, float speed) const {
    const SLPathCompoent* route = path.get();
    const float gap = route ? route->carSpacing : 0.0f;
    if (!(gap > 0)) return true;
    const eng::Vec3 from = transform().localPosition();
    const float d = dist3(from, p.location);
    const eng::Vec3 to = d <= speed || d == 0.0f ? p.location : from + (p.location - from) / d * speed;
    const float mine = progress();
    auto blocks = [&](const SLCarAnimation& c, float theirs) {
        const bool ahead = theirs > mine || (theirs == mine && &c < this);
        if (!ahead) return false;
        const eng::Vec3 at = c.transform().localPosition();
        const float after = dist3(to, at);
        return after < gap && after < dist3(from, at);
    };
    SLCarsControll* control = SLCarsControll::Instance();
    if (!control) return true;

    // Along a route that runs straight ahead, a car further on than the first car past this step's end is
    // further from it still: the cars up to that one decide. The controller keeps the line's cars in their
    // order along the route.
    if (route->RunsStraightAhead() && control->KeepsInOrder(*this)) {
        const std::vector<eng::Ref<SLCarAnimation>>& cars = control->LineInOrder(orderLine_);
        for (size_t i = orderIndex_; i-- > 0;) {
            const SLCarAnimation* c = cars[i].get();
            if (!c || !c->started_ || c->CurrentLine != CurrentLine) continue;
            const float theirs = c->progress();
            if (blocks(*c, theirs)) return false;
            if (theirs > mine + speed + 1.0f) break;
        }
        return true;
    }
    bool room = true;
    forEachOtherCarOfLine([&](const SLCarAnimation& c) {
        if (room && blocks(c, c.progress())) room = false;
    });
    return room;
}

// The speed is a distance a frame; a fast-forward frame stands for several.
void SLCarAnimation::drive(const PathInfoModel& p) {
    const float step = moveingToWaitSpeed * engine().time().frameStretch;
    if (roomAhead(p, step)) MoveTowardsWithSpeed(step, p);
}

bool SLCarAnimation::stopTaken(eng::Vec3 stop) const {
    const float clear = std::max(path ? path->carSpacing : 0.0f, kReach);
    bool taken = false;
    forEachOtherCarOfLine([&](const SLCarAnimation& c) {
        if (taken) return;
        taken = (c.hasClaim_ && dist3(c.claim_, stop) < kReach) ||
                dist3(c.transform().localPosition(), stop) < clear;
    });
    return taken;
}

void SLCarAnimation::claimStop(eng::Vec3 stop) {
    claim_ = stop;
    hasClaim_ = true;
}

// ---- routines ----

namespace {

// The journey's routines by name, in the order a car runs them.
struct NamedRoutine {
    std::string_view name;
    eng::Routine (SLCarAnimation::*start)();
};
const NamedRoutine kRoutines[] = {
    {"FetchCurrentWaitingPosition", &SLCarAnimation::FetchCurrentWaitingPosition},
    {"GotoWaiting", &SLCarAnimation::GotoWaiting},
    {"GotoFixing", &SLCarAnimation::GotoFixing},
    {"Fixing", &SLCarAnimation::Fixing},
    {"GotoPainting", &SLCarAnimation::GotoPainting},
    {"PaintingAnimation", &SLCarAnimation::PaintingAnimation},
    {"GotoAddingParts", &SLCarAnimation::GotoAddingParts},
    {"AddingPartsAniamtions", &SLCarAnimation::AddingPartsAniamtions},
    {"GotoJumping", &SLCarAnimation::GotoJumping},
    {"JumpingAniamtionToEnd", &SLCarAnimation::JumpingAniamtionToEnd},
};

}  // namespace

bool SLCarAnimation::StartRoutine(std::string_view name) {
    const NamedRoutine* found = nullptr;
    for (const NamedRoutine& r : kRoutines)
        if (name == r.name) {
            found = &r;
            break;
        }
    if (!found) return false;
    eng::Routine r = (this->*found->start)();
    // A phase runs once at a time: starting it while a copy runs replaces that copy. Two copies of one
    // phase would each advance MoveToLocation, and the car would aim past its stop and halt for good.
    StopCoroutine(found->name);
    StartCoroutine(std::move(r), found->name);
    return true;
}

void SLCarAnimation::TakeQueueSlot(eng::Vec3 slot) {
    if (slot == CurrentWaitingPosition || dist3(slot, CurrentWaitingPosition) <= kReach) return;
    CurrentWaitingPosition = slot;
    // Before its set-up the car has no drive to redirect: set-up starts it towards this slot.
    if (!started_) return;
    moveing = true;
    StartRoutine("GotoWaiting");
}

eng::Routine SLCarAnimation::FetchCurrentWaitingPosition() {
    for (;;) {
        SLPathCompoent* route = path.get();
        if (!route || dist3(CurrentWaitingPosition, route->WaitingEndedLocation) <= kReach) co_return;
        SLMachineScript* m = machine();
        if (!m) co_return;
        // The controller gives each queued car its place as the queue changes; look it up only when the
        // queue was changed behind its back.
        const auto& queue = m->waitingArr;
        if (queuePlace_ >= queue.size() || queue[queuePlace_].get() != this) {
            auto it =
                std::find_if(queue.begin(), queue.end(), [this](const auto& c) { return c.get() == this; });
            if (it == queue.end()) co_return;  // left the queue
            queuePlace_ = static_cast<size_t>(it - queue.begin());
        }
        const size_t i = queuePlace_;
        const std::vector<eng::Vec3>& slots = m->WaithPathArr();
        if (slots.empty()) co_return;
        const eng::Vec3 slot = slots[std::min(i, slots.size() - 1)];
        TakeQueueSlot(slot);
        // A car the controller queued is given every new slot by the controller as the queue (or its
        // route) changes: there is nothing left to watch.
        if (queueKept_) co_return;
        co_await eng::NextFrame{};
    }
}

eng::Routine SLCarAnimation::GotoWaiting() {
    SLPathCompoent* route = path.get();
    if (!route || MoveToLocation < 0 || static_cast<size_t>(MoveToLocation) >= route->PathInfo.size())
        co_return;
    const PathInfoModel T = route->PathInfo[static_cast<size_t>(MoveToLocation)];
    const eng::Vec3 head = route->WaitingEndedLocation;

    // A slot behind the head: stand there until the slot tracker moves us on.
    if (dist3(transform().localPosition(), CurrentWaitingPosition) < kReach &&
        dist3(CurrentWaitingPosition, head) > kReach) {
        if (moveing) {
            setType(SLCarAnimationType::waiting);
            moveing = false;
        }
        co_return;
    }

    // The queue head.
    while (dist3(transform().localPosition(), head) < kReach) {
        setType(SLCarAnimationType::waiting);
        if (moveing) {
            moveing = false;
            MoveToLocation += 1;
            while (dist3(transform().localPosition(), T.location) > kReach) {
                if (moveing) drive(T);
                co_await eng::NextFrame{};
            }
            SLMachineScript* m = machine();
            if (m && m->CurrentFixingArr.empty()) {
                moveing = true;
                m->StartLiftingLeverAnimator();
                StartRoutine("GotoFixing");
                setType(SLCarAnimationType::waitingEnded);
                realTime = stageSeconds();
                co_return;
            }
        }
        co_await eng::NextFrame{};
    }

    while (distPlane(transform().localPosition(), T.location) > kReach) {
        if (moveing) drive(T);
        co_await eng::NextFrame{};
    }
    MoveToLocation += 1;
    StartRoutine("GotoWaiting");
}

namespace {

// What the car does as it passes through a stop's marker into the stop's phase.
enum class LeaveAction {
    keepMoving,  // it drives on by itself (into fixing, out to the exit)
    startClock,  // it halts for a timed stage (painting, adding parts) whose clock starts now
};

// One stop of the journey, in the order a car meets them: where it is on the route, the state a car
// driving towards it reports, how the car leaves into the stop's phase and which routine that is, and the
// routine that takes the car on from the point before the stop. Only the fixing stop is tested again every
// frame a car stands on it, and the last one (jumping) has no bay to claim.
struct ApproachStop {
    eng::Vec3 SLPathCompoent::*stop;
    SLCarAnimationType driving;
    LeaveAction leave;
    std::string_view leaveInto;
    std::string_view next;
};
const ApproachStop kApproachStops[] = {
    {&SLPathCompoent::FixLocation, SLCarAnimationType::GoToFixing, LeaveAction::keepMoving, "Fixing",
     "GotoFixing"},
    {&SLPathCompoent::SprayPaintingLoacation, SLCarAnimationType::GoToPainting, LeaveAction::startClock,
     "PaintingAnimation", "GotoPainting"},
    {&SLPathCompoent::AccessoryLocation, SLCarAnimationType::GoToAdding, LeaveAction::startClock,
     "AddingPartsAniamtions", "GotoAddingParts"},
    {&SLPathCompoent::SpeedUpLocation, SLCarAnimationType::GoToJumping, LeaveAction::keepMoving,
     "JumpingAniamtionToEnd", "JumpingAniamtionToEnd"},
};

}  // namespace

eng::Routine SLCarAnimation::approach(Approach which) {
    SLPathCompoent* route = path.get();
    if (!route || MoveToLocation < 0 || static_cast<size_t>(MoveToLocation) >= route->PathInfo.size())
        co_return;
    const PathInfoModel T = route->PathInfo[static_cast<size_t>(MoveToLocation)];
    const ApproachStop& row = kApproachStops[static_cast<size_t>(which)];
    const eng::Vec3 stop = route->*row.stop;

    const bool atStop = dist3(transform().localPosition(), stop) < kReach;
    while (dist3(transform().localPosition(), stop) < kReach) {
        if (moveing) {
            moveing = false;
            MoveToLocation += 1;
            while (dist3(transform().localPosition(), T.location) > kReach) {
                if (moveing) drive(T);
                co_await eng::NextFrame{};
            }
            if (row.leave == LeaveAction::keepMoving)
                moveing = true;
            else
                timeRecord = now();
            StartRoutine(row.leaveInto);
            co_return;
        }
        co_await eng::NextFrame{};
        // Only the fixing approach keeps testing the stop; the others drive on.
        if (which != Approach::fixing) break;
    }

    // The next point is this stop's marker: the car enters only a free stop. It halts where it is, on the
    // point before (the previous stop, or the queue head), until the car ahead has cleared the stop.
    if (which != Approach::jumping && dist3(T.location, stop) < kReach && !atStop) {
        while (stopTaken(stop)) {
            if (which == Approach::fixing || moveing) setType(row.driving);
            co_await eng::NextFrame{};
        }
        claimStop(stop);
    }
    if (which == Approach::jumping) hasClaim_ = false;

    while (distPlane(transform().localPosition(), T.location) > kReach) {
        if (which == Approach::fixing || moveing) {
            setType(row.driving);
            drive(T);
        }
        co_await eng::NextFrame{};
    }
    MoveToLocation += 1;
    StartRoutine(row.next);
}

eng::Routine SLCarAnimation::GotoFixing() {
    return approach(Approach::fixing);
}
eng::Routine SLCarAnimation::GotoPainting() {
    return approach(Approach::painting);
}
eng::Routine SLCarAnimation::GotoAddingParts() {
    return approach(Approach::adding);
}
eng::Routine SLCarAnimation::GotoJumping() {
    return approach(Approach::jumping);
}

// A stage timer step: report the stage, start its clock on the first frame, and tell whether it is over.
bool SLCarAnimation::stageStep(SLCarAnimationType stage) {
    setType(stage);
    const float t = now();
    if (timeRecord <= 0) timeRecord = t;
    return t - timeRecord > realTime;
}

float SLCarAnimation::now() const {
    return static_cast<float>(engine().time().time);
}

namespace {

// The three timed stages, in the order a car meets them (the machine's stage number is the row's place):
// the state reported while the clock runs and once it is over, the routine that runs the clock, the look
// the car takes at the end, and how the end goes: painting and adding parts let the car drive on at once,
// adding parts reports its end only after the pay and the new look, and fixing sets the clock of the
// stages after it.
struct TimedStage {
    SLCarAnimationType during;
    SLCarAnimationType ended;
    std::string_view routine;
    void (SLCarAnimation::*showLook)();
    bool reportBeforePay;
    bool driveOn;
    bool setNextClock;
};
const TimedStage kTimedStages[] = {
    {SLCarAnimationType::Fixing, SLCarAnimationType::FixingEnded, "Fixing",
     &SLCarAnimation::FixEndedToShowGoodCar, true, false, true},
    {SLCarAnimationType::Painting, SLCarAnimationType::PaintingEnded, "PaintingAnimation",
     &SLCarAnimation::PaintingEndedToShowColor, true, true, false},
    {SLCarAnimationType::AddingParts, SLCarAnimationType::AddingPartsEnded, "AddingPartsAniamtions",
     &SLCarAnimation::AddingPartsEndedToShowParts, false, true, false},
};

}  // namespace

// A stage's clock: one step a frame until the stage is over, then the end of the stage and the drive to
// the next stage the machine has built, or to the exit. Each frame's step is a fresh start of the stage's
// routine; the running one stands in for that copy (it would begin just here) rather than making one.
eng::Routine SLCarAnimation::stageTimer(int stage) {
    const TimedStage& row = kTimedStages[static_cast<size_t>(stage)];
    while (!stageStep(row.during)) {
        co_await eng::NextFrame{};
        if (!RestartRunningRoutine(row.routine)) {
            StartRoutine(row.routine);
            co_return;
        }
    }
    if (row.reportBeforePay) setType(row.ended);
    if (row.driveOn) moveing = true;
    OilingEndedCalculate(stage);
    (this->*row.showLook)();
    if (!row.reportBeforePay) setType(row.ended);
    if (row.setNextClock) realTime = stageSeconds();
    SLMachineScript* m = machine();
    for (int next = stage + 1; next < 3; ++next)
        if (m && m->LevelOf(next) >= 1) {
            StartRoutine(kApproachStops[static_cast<size_t>(next)].next);
            co_return;
        }
    StartRoutine("GotoJumping");
}

eng::Routine SLCarAnimation::Fixing() {
    return stageTimer(0);
}
eng::Routine SLCarAnimation::PaintingAnimation() {
    return stageTimer(1);
}
eng::Routine SLCarAnimation::AddingPartsAniamtions() {
    return stageTimer(2);
}

eng::Routine SLCarAnimation::JumpingAniamtionToEnd() {
    SLPathCompoent* route = path.get();
    if (!route || MoveToLocation < 0 || static_cast<size_t>(MoveToLocation) >= route->PathInfo.size()) {
        setType(SLCarAnimationType::AnimationEnded);
        co_return;
    }
    const PathInfoModel T = route->PathInfo[static_cast<size_t>(MoveToLocation)];
    while (dist3(transform().localPosition(), T.location) > kReach) {
        if (moveing) {
            setType(SLCarAnimationType::GoToJumping);
            drive(T);
        }
        co_await eng::NextFrame{};
    }
    MoveToLocation += 1;
    StartRoutine("JumpingAniamtionToEnd");
}

// ---- pay and income label ----

void SLCarAnimation::OilingEndedCalculate(int32_t machineType) {
    GameManager* gm = GameManager::_instance;
    if (!gm) return;
    int32_t level = 0;
    if (SLMachineScript* m = machine())
        level = machineType == 0   ? m->FixingLevel()
                : machineType == 1 ? m->PaintingLevel()
                                   : m->AddingLevel();

    BigInt price;
    int32_t wc = 0, drinks = 0;
    if (SLLevelManager* lm = gm->LevelManager.get()) {
        if (lm->currentPriceModel) price = lm->currentPriceModel->price;
        if (lm->wcLevelModel) wc = lm->wcLevelModel->wc_speed_extra_add;
        if (lm->drinksLevelModel) drinks = lm->drinksLevelModel->floating_gifts_extra_price;
    }
    StagePay pay = ComputeStagePay(price, wc, drinks, level, carLevel, CurrentType, gm->isStartDoubleIncome,
                                   gm->incomeType);
    gm->currentMoney = gm->currentMoney + pay.income;
    gm->currentExp = gm->currentExp + pay.exp;
    ShowIncomingText("+ " + GameManager::HumanReadableFilesize(pay.income));
}

void SLCarAnimation::ShowIncomingText(const std::string& t) {
    ScreenTouchEventScript* touch = ScreenTouchEventScript::Instance();
    if (!touch || !touch->conieView.build) return;
    eng::GameObject& layer = touch->gameObject();
    eng::GameObject* label = scene().Instantiate(touch->conieView, &layer);
    if (!label) return;
    SLShowCoineView* view = label->GetComponent<SLShowCoineView>();
    if (!view) view = label->GetComponentInChildren<SLShowCoineView>(true);
    ConieView = view;
    if (view) {
        if (!view->money) view->money = label->GetComponentInChildren<eng::Text>(true);
        if (eng::Text* text = view->money.get()) text->text = t;
        view->mTarget = &gameObject();
        if (!view->rootUI) view->rootUI = layer.GetComponent<eng::RectTransform>();
        if (!view->MainCamera) view->MainCamera = eng::Camera::main(scene());
    }
    label->transform().setLocalScale({1, 1, 1});
    label->transform().setLocalEulerAngles({});
    eng::RectTransform::Of(*label).anchoredPosition = {0, 0};
    // The label stays over the stop where the car was paid, clear of the labels already up.
    if (view) view->Show(transform().position() + eng::Vec3{0, SLShowCoineView::kRaise, 0});
    // The timer lives on the label, so it runs out even when this car is gone before the second is up.
    eng::Component* owner = view ? static_cast<eng::Component*>(view) : &eng::RectTransform::Of(*label);
    owner->StartCoroutine(DisMissLater(label), "DisMiss");
}

void SLCarAnimation::DisMiss(eng::Ref<eng::GameObject> label) {
    if (eng::GameObject* obj = label.get()) eng::Destroy(obj);
}

// ---- look changes ----

void SLCarAnimation::FixEndedToShowGoodCar() {
    if (badCar) badCar->SetActive(false);
    if (goodCar) goodCar->SetActive(true);
    for (auto& p : parts)
        if (p) p->SetActive(false);
    for (auto& p : Painting)
        if (p) p->SetActive(false);
    if (!Painting.empty() && Painting[0]) Painting[0]->SetActive(true);
}

void SLCarAnimation::PaintingEndedToShowColor() {
    if (Painting.empty()) return;
    // Entry 0 is the plain look; a car with no colour entries keeps it.
    const int count = static_cast<int>(Painting.size());
    const int a = count > 1 ? engine().random().Range(1, count) : 0;
    for (auto& p : Painting)
        if (p) p->SetActive(false);
    if (auto& shown = Painting[static_cast<size_t>(a)]) shown->SetActive(true);
}

void SLCarAnimation::AddingPartsEndedToShowParts() {
    if (parts.empty()) return;
    const size_t count = parts.size();
    // A part listed twice answers to its first place in the list.
    auto firstOf = [this](size_t i) {
        for (size_t j = 0; j < i; ++j)
            if (parts[j] == parts[i]) return j;
        return i;
    };
    std::vector<int> flags(count, 0);
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
        flags[i] = engine().random().Range(0, 2);
        if (flags[i] == 1 && firstOf(i) == i) any = true;
    }
    if (!any) {
        const auto pick = static_cast<size_t>(engine().random().Range(0, static_cast<int>(count)));
        flags[firstOf(pick)] = 1;
    }
    for (size_t i = 0; i < count; ++i)
        if (parts[i]) parts[i]->SetActive(flags[firstOf(i)] == 1);
}
