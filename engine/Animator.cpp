/*
 * Steps bool-driven animation state machines and samples the effect of whichever state is current.
 * Names are looked up once into indices, and every call that adds a state, parameter or transition
 * marks that lookup stale so the next advance rebuilds it. Within an advance, a possible state
 * change comes first, then the time step, then the effect, so an effect sees the state just
 * entered. The system at the end walks its registered animators each frame and leaves empty slots
 * for those that go away during the walk.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace eng {

namespace {
const std::string kNoState;
}

Animator& Animator::AddState(AnimatorState state) {
    if (state.name.empty()) {
        log::warn("an animator state needs a name; ignored");
        return *this;
    }
    resolvedValid_ = false;
    auto made = std::make_unique<AnimatorState>(std::move(state));
    if (int i = stateIndex(made->name); i >= 0) {
        // Redefining a state replaces it.
        if (sampling_ > 0) retired_.push_back(std::move(states_[size_t(i)]));
        // The new definition takes the old one's slot, so current_ and the normalized time still
        // apply and a playing state carries on under its new definition.
        states_[size_t(i)] = std::move(made);
        return *this;
    }
    states_.push_back(std::move(made));
    return *this;
}

Animator& Animator::AddBool(std::string name, bool initial) {
    resolvedValid_ = false;
    for (auto& p : params_)
        if (p.name == name) {
            // Adding a known name again resets its value instead of making a second entry, which
            // keeps names unique.
            p.value = initial;
            return *this;
        }
    params_.push_back({std::move(name), initial});
    return *this;
}

Animator& Animator::AddTransition(AnimatorTransition transition) {
    resolvedValid_ = false;
    transitions_.push_back(std::move(transition));
    return *this;
}

bool Animator::HasState(std::string_view name) const {
    return stateIndex(name) >= 0;
}

int Animator::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i]->name == name) return int(i);
    return -1;
}

const Animator::Param* Animator::param(std::string_view name) const {
    for (auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::Play(std::string_view stateName, float normalizedTimeStart) {
    int i = stateIndex(stateName);
    if (i < 0) {
        log::warnf("animator on \"{}\" has no state \"{}\"", gameObject().name(), stateName);
        return;
    }
    enter(i, normalizedTimeStart);
}

const std::string& Animator::currentStateName() const {
    return current_ >= 0 ? states_[size_t(current_)]->name : kNoState;
}

float Animator::currentStateLength() const {
    return current_ >= 0 ? states_[size_t(current_)]->length : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& p : params_)
        if (p.name == name) {
            p.value = value;
            return;
        }
    log::warnf("animator on \"{}\" has no parameter \"{}\"", gameObject().name(), name);
}

bool Animator::GetBool(std::string_view name) const {
    if (const Param* p = param(name)) return p->value;
    log::warnf("animator on \"{}\" has no parameter \"{}\"", gameObject().name(), name);
    return false;
}

void Animator::enter(int state, float normalizedTime) {
    current_ = state;
    // A negative start is raised to 0, but a start above 1 is kept: 2.5 means two and a half plays
    // are already done.
    normalizedTime_ = std::max(0.0f, normalizedTime);
}

bool Animator::transitionFires(const AnimatorTransition& tr, const Resolved& r) const {
    if (tr.hasExitTime && normalizedTime_ < tr.exitTime) return false;
    if (!tr.hasExitTime && tr.conditions.empty()) return false;  // would fire every advance
    // An index of -1 marks a condition on an unknown parameter; it never holds, so the whole
    // transition stays blocked.
    for (auto [index, value] : r.conditions)
        if (index < 0 || params_[size_t(index)].value != value) return false;
    return true;
}

void Animator::resolve() {
    resolved_.clear();
    for (auto& tr : transitions_) {
        Resolved r;
        r.anyState = tr.from.empty();
        // An unknown source state also gives -1, which never equals current_ once a state is
        // entered; anyState is what tells the two cases apart.
        r.from = r.anyState ? -1 : stateIndex(tr.from);
        r.to = stateIndex(tr.to);
        for (auto& c : tr.conditions) {
            int index = -1;
            for (size_t i = 0; i < params_.size(); ++i)
                if (params_[i].name == c.parameter) {
                    index = int(i);
                    break;
                }
            r.conditions.push_back({index, c.value});
        }
        resolved_.push_back(std::move(r));
    }
    resolvedValid_ = true;
}

void Animator::sample() {
    if (current_ < 0) return;
    const AnimatorState& s = *states_[size_t(current_)];
    if (!s.effect) return;
    // At normalized time 2.5 a looping state samples 0.5 and a non-looping one 1. At exactly 1 the
    // looping state is back at 0.
    float t =
        s.loop ? normalizedTime_ - std::floor(normalizedTime_) : std::clamp(normalizedTime_, 0.0f, 1.0f);
    // A count rather than a flag, because an effect can advance its own animator: only the
    // outermost sample may free the retired states, as outer effects may still be running from
    // one.
    ++sampling_;
    try {
        s.effect(gameObject(), t);
    } catch (const std::exception& e) {
        log::errorf("exception in the animation of \"{}\": {}", gameObject().name(), e.what());
    }
    if (--sampling_ == 0) retired_.clear();
}

// State and parameter names are unique, so the looked-up indices answer what comparing the names would.
void Animator::Advance(float deltaSeconds) {
    if (states_.empty()) return;
    if (current_ < 0) enter(0, 0.0f);
    if (!resolvedValid_) resolve();

    int next = -1;
    for (size_t i = 0; i < transitions_.size(); ++i) {
        const Resolved& r = resolved_[i];
        if (r.anyState && r.to >= 0 && r.to != current_ && transitionFires(transitions_[i], r)) {
            next = r.to;
            break;
        }
    }
    if (next < 0)
        for (size_t i = 0; i < transitions_.size(); ++i) {
            const Resolved& r = resolved_[i];
            // Unlike the any-state group, a transition from the current state to itself is allowed
            // and restarts it at 0.
            if (!r.anyState && r.from == current_ && r.to >= 0 && transitionFires(transitions_[i], r)) {
                next = r.to;
                break;
            }
        }
    if (next >= 0) enter(next, 0.0f);

    const float length = states_[size_t(current_)]->length;
    const float step = deltaSeconds * speed_;
    // With length 2, speed 1 and a delta of 0.5, time grows by 0.25. Negative speed runs backwards
    // and stops at 0.
    if (length > 0.0f)
        normalizedTime_ = std::max(0.0f, normalizedTime_ + step / length);
    else if (step > 0.0f)
        normalizedTime_ = std::max(normalizedTime_, 1.0f);  // a state without length plays at once
    sample();
}

void Animator::Awake() {
    if (registered_) return;
    engine().animators().Register(this);
    registered_ = true;
}

void Animator::OnDestroy() {
    if (!registered_) return;
    engine().animators().Unregister(this);
    registered_ = false;
}

// ---------------------------------------------------------------------------------------------------------

void AnimatorSystem::Register(Animator* animator) {
    if (!animator) return;
    if (std::find(animators_.begin(), animators_.end(), animator) != animators_.end()) return;
    animators_.push_back(animator);
}

void AnimatorSystem::Unregister(Animator* animator) {
    // Erasing during a pass would shift later animators down a slot, so one would be skipped and
    // the fixed count would overrun the list. The slot is emptied instead and removed when the
    // pass ends.
    std::replace(animators_.begin(), animators_.end(), animator, static_cast<Animator*>(nullptr));
    if (!advancing_) std::erase(animators_, nullptr);
}

int AnimatorSystem::count() const {
    return int(animators_.size() - size_t(std::count(animators_.begin(), animators_.end(), nullptr)));
}

void AnimatorSystem::Advance(float deltaSeconds) {
    // A nested call, for example from an effect, does nothing, so no animator is stepped twice in
    // a pass.
    if (advancing_) return;
    advancing_ = true;
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];  // empty once destroyed, even in this pass
        if (a && a->isActiveAndEnabled()) a->Advance(deltaSeconds);
    }
    advancing_ = false;
    std::erase(animators_, nullptr);
}

}  // namespace eng
