#pragma once
// Animation state machines on scene objects.
//
// An Animator holds named states (a length in seconds, a loop flag and an optional sampled effect), bool
// parameters and transitions between states. The AnimatorSystem advances every animator once per frame,
// after the tweens, with the frame's delta. One layer only.
//
// Each advance, in this order:
//   1. with no current state yet, the first state added is entered (at normalized time 0);
//   2. transitions are evaluated against the parameters as they stand and the normalized time reached so far:
//      the "any state" transitions first, then those leaving the current state, each group in the order
//      added; the first whose conditions all hold (and, with an exit time, whose exit time has been reached)
//      switches to its target at normalized time 0. At most one transition per advance;
//   3. the normalized time grows by delta x speed / length;
//   4. the current state's effect is sampled.
//
// Normalized time counts whole plays: 0 at the start, 1 after one play, and it keeps growing past 1 for
// looping and non-looping states alike (2.5 = two and a half plays). A looping state's effect is sampled at
// the fractional part; a non-looping state's effect holds at its end (1) once played through.
//
// An animator that is disabled, or whose object is inactive, is frozen: it keeps its state and time and is
// not advanced. Speed 0 freezes the time too but transitions are still evaluated.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace eng {

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds for one play at speed 1
    bool loop = false;
    // Places the object for a point of the play: t in [0, 1] (the fraction of the current play).
    std::function<void(GameObject&, float t)> effect;
};

struct AnimatorCondition {
    std::string parameter;  // a bool parameter
    bool value = true;      // the condition holds when the parameter equals this
};

struct AnimatorTransition {
    std::string from;  // the state it leaves; empty = any state (never to the state already playing)
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold; none = only the exit time counts
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalized time of the state being left from which it may fire
};

class Animator : public Component {
  public:
    // Building (scene builders; usually before the object wakes).
    Animator& AddState(AnimatorState state);
    Animator& AddBool(std::string name, bool initial = false);
    Animator& AddTransition(AnimatorTransition transition);
    bool HasState(std::string_view name) const;

    // Switches to a state at once, at a normalized time (0 = its start); the effect is sampled on the next
    // advance. An unknown state is logged and changes nothing.
    void Play(std::string_view stateName, float normalizedTimeStart = 0.0f);

    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }

    // The current state's name, empty before any state has been entered.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    float normalizedTime() const { return normalizedTime_; }
    // Length in seconds of the current state (0 with none).
    float currentStateLength() const;

    // Bool parameters; an unknown name is logged (SetBool ignores it, GetBool reads false).
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // One step of the state machine (see above). The system calls it every frame; calling it with 0 applies
    // a Play or parameter change at once without moving time.
    void Advance(float deltaSeconds);

    void Awake() override;
    void OnDestroy() override;

  private:
    struct Param {
        std::string name;
        bool value = false;
    };
    // A transition with its names looked up: states and parameters by index (-1: none of that name).
    struct Resolved {
        bool anyState = false;
        int from = -1;
        int to = -1;
        std::vector<std::pair<int, bool>> conditions;  // (parameter, value)
    };
    int stateIndex(std::string_view name) const;
    const Param* param(std::string_view name) const;
    bool transitionFires(const AnimatorTransition& tr, const Resolved& r) const;
    void resolve();
    void enter(int state, float normalizedTime);
    void sample();

    // Held by pointer: an effect may redefine states while it runs, and the state it belongs to must
    // outlive the call (a replaced state waits in retired_ until the sample is over).
    std::vector<std::unique_ptr<AnimatorState>> states_;
    std::vector<std::unique_ptr<AnimatorState>> retired_;
    std::vector<Param> params_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<Resolved> resolved_;  // one per transition; made again after any change of the machine
    bool resolvedValid_ = false;
    int sampling_ = 0;  // effects running (one may advance its own animator)
    int current_ = -1;
    float normalizedTime_ = 0;
    float speed_ = 1.0f;
    bool registered_ = false;
};

class AnimatorSystem {
  public:
    // Animators register themselves when they wake and leave when destroyed.
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    int count() const;

    // Advances every active and enabled animator; animators that register during the pass wait a frame.
    void Advance(float deltaSeconds);

  private:
    std::vector<Animator*> animators_;  // an animator leaves in its OnDestroy, before its memory goes
    bool advancing_ = false;
};

}  // namespace eng
