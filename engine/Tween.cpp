/*
 * Carries values from a start to an end over game time. The starters wrap a getter and a setter in
 * three closures that share one track, and add() gives the tween an id and appends it to the list.
 * Each Advance adds the frame's delta to the running tweens, reads the start value once the delay
 * is over, sets eased values, and hands a tween whose time is used up to finish. Ended tweens are
 * only flagged, and compact erases them after the loop, so callbacks can start and kill tweens in
 * the middle of a pass. A Tweener keeps a handle, not a pointer, and looks its tween up again for
 * each setting.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/Log.h"

namespace eng {

namespace {

// A tween whose remaining time is below this lands in the current frame rather than the next one, so that
// a sum of float frame deltas that falls a hair short of the duration does not cost a whole extra frame.
constexpr double kLandingSlack = 1e-5;

struct EaseEntry {
    Ease ease;
    std::string_view name;
};
// Both name lookups scan this table. A new easing needs an entry here, a larger array size and a
// case in EaseValue.
constexpr std::array<EaseEntry, 15> kEaseNames{{
    {Ease::Linear, "Linear"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutSine, "InOutSine"},
}};

// Four parabolas of equal curvature that meet at 1. The second has its low point, 0.75, at t =
// 1.5/2.75; at t = 2/2.75 it is 0.5/2.75 away, which adds 0.25 and gives 1.
float outBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// Angles brought into [0, 360).
float wrap360(float a) {
    // fmod keeps the sign of its argument: -90 stays -90 and becomes 270 on the next line.
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360 in float, which would fall outside the
    // half-open range.
    return r >= 360.0f ? 0.0f : r;
}
// Whether a whole number of cycles (a non-negative integer held in a double) is odd, as fmod(whole, 2) >= 1
// tells, without the library call: beyond 2^53 every double is even.
bool oddCycle(double whole) {
    // The size test comes first because converting a double too large for uint64_t is undefined
    // behaviour.
    return whole < 9007199254740992.0 && (static_cast<uint64_t>(whole) & 1u) != 0;
}

Vec3 wrap360(Vec3 a) {
    return {wrap360(a.x), wrap360(a.y), wrap360(a.z)};
}
// The difference brought into [-180, 180).
float wrap180(float d) {
    // For example, 350 becomes 530, wraps to 170 and gives -10. An exact half turn of 180 comes
    // out as -180.
    return wrap360(d + 180.0f) - 180.0f;
}

// Logs and swallows what the callable throws. An exception let through from a completion callback
// would leave Advance before it clears advancing_, and later passes would return at once.
template <class F>
void guardedCall(F&& f, const char* what) {
    try {
        f();
    } catch (const std::exception& e) {
        log::errorf("exception in a tween {}: {}", what, e.what());
    } catch (...) {
        log::errorf("unknown exception in a tween {}", what);
    }
}

}  // namespace

float EaseValue(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    // Returned directly so that rounding in the formulas below cannot leave the end slightly off
    // 1.
    if (t >= 1.0f) return 1.0f;
    constexpr float c1 = kBackOvershoot;
    constexpr float c2 = c1 * 1.525f;
    // One more than c1, so the cubic and square terms of the Back curves differ by exactly 1 at
    // the far end.
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.25
            // / 2 = 0.875. The other InOut curves are built in the same way.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuint:
            return std::pow(t, 5.0f);
        case Ease::OutQuint:
            return 1.0f - std::pow(1.0f - t, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        case Ease::InBack:
            // Dips below zero before rising: about -0.088 at t = 0.5. OutBack is its mirror image
            // and passes 1 by the same amount.
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) /
                             2.0f;
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    }
    // Reached only by a value outside the enum, which then runs linearly.
    return t;
}

std::string_view EaseName(Ease ease) {
    for (auto& e : kEaseNames)
        if (e.ease == ease) return e.name;
    return "Linear";
}

// The match is exact, case included; an unknown name gives nullopt, so the caller chooses the
// fallback.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (auto& e : kEaseNames)
        if (e.name == name) return e.ease;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------

struct TweenSystem::Tween {
    uint64_t id = 0;
    Ref<GameObject> owner;
    // Seconds for one cycle; the whole run takes this times loops.
    float duration = 0;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1;  // -1: for ever
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
    std::function<void()> begin;           // reads the start value
    std::function<void(float)> apply;      // places the value at an eased fraction
    std::function<void(bool atEnd)> land;  // places the value exactly on its end (or start) value
    double time = 0;                       // seconds advanced, delay included
    // Set just before the start value is read. From then on SetDelay has no effect, and finish
    // knows it need not call begin.
    bool begun = false;
    // Ended but perhaps still in the list: find hides it, Advance skips it and compact frees it.
    bool gone = false;

    // Whether the last cycle runs backwards (a yoyo with an even count ends where it began).
    bool endsAtStart() const { return loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0; }
};

namespace {

// A value tween over a getter and a setter. `adjust` may rewrite the start value and the value travelled
// to once the start value has been read (rotations); the exact end value is always `to`.
template <class T>
std::unique_ptr<TweenSystem::Tween> makeValueTween(Ref<GameObject> owner, std::function<T()> get,
                                                   std::function<void(T)> set, T to, float seconds,
                                                   std::function<void(T& from, T& travelTo)> adjust = {}) {
    struct Track {
        std::function<T()> get;
        std::function<void(T)> set;
        std::function<void(T&, T&)> adjust;
        T from{}, to{}, travelTo{};
    };
    // Shared because begin writes the start value that apply and land read later; separate copies
    // in the closures would not see it.
    auto tr = std::make_shared<Track>();
    tr->get = std::move(get);
    tr->set = std::move(set);
    tr->adjust = std::move(adjust);
    tr->to = to;
    auto t = std::make_unique<TweenSystem::Tween>();
    t->owner = std::move(owner);
    // A negative or NaN duration becomes 0, and such a tween lands on its first Advance after the
    // delay.
    t->duration = std::max(0.0f, seconds);
    t->begin = [tr] {
        tr->from = tr->get();
        tr->travelTo = tr->to;
        if (tr->adjust) tr->adjust(tr->from, tr->travelTo);
    };
    t->apply = [tr](float e) { tr->set(lerp(tr->from, tr->travelTo, e)); };
    // Uses the caller's value, not travelTo: a short turn from 350 to 10 travels towards 370 but
    // lands on 10.
    t->land = [tr](bool atEnd) { tr->set(atEnd ? tr->to : tr->from); };
    return t;
}

// The empty Tweener has no system, so settings chained onto it do nothing.
Tweener missingAccessors() {
    log::warn("a value tween needs both a getter and a setter; ignored");
    return {};
}

std::function<void(Vec3&, Vec3&)> rotationAdjust(RotateMode mode) {
    // Only the start is rewritten: from 370 to 720 starts at 10 and travels 710 degrees.
    if (mode == RotateMode::Full360) return [](Vec3& from, Vec3&) { from = wrap360(from); };
    return [](Vec3& from, Vec3& travelTo) {
        // The end is moved next to the start: from 350 to 10 the difference -340 wraps to 20, so
        // the travel goes to 370 instead of back through 180.
        travelTo = {from.x + wrap180(travelTo.x - from.x), from.y + wrap180(travelTo.y - from.y),
                    from.z + wrap180(travelTo.z - from.z)};
    };
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

Tweener& Tweener::SetEase(Ease ease) {
    if (auto* t = system_ ? system_->find(handle_) : nullptr) t->ease = ease;
    return *this;
}

Tweener& Tweener::SetDelay(float seconds) {
    // Ignored once the tween has begun, since Advance subtracts the delay from the elapsed time
    // and a late change would make the value jump.
    if (auto* t = system_ ? system_->find(handle_) : nullptr)
        if (!t->begun) t->delay = std::max(0.0f, seconds);
    return *this;
}

Tweener& Tweener::SetLoops(int count, LoopType type) {
    if (auto* t = system_ ? system_->find(handle_) : nullptr) {
        // Any negative count means for ever, and 0 is raised to one cycle.
        t->loops = count < 0 ? -1 : std::max(1, count);
        t->loopType = type;
    }
    return *this;
}

Tweener& Tweener::OnComplete(std::function<void()> fn) {
    // Replaces a callback set earlier; only the last one is kept.
    if (auto* t = system_ ? system_->find(handle_) : nullptr) t->onComplete = std::move(fn);
    return *this;
}

// ---------------------------------------------------------------------------------------------------------

TweenSystem::TweenSystem() = default;
// Defined here, where Tween is complete, because destroying the list deletes the tweens.
TweenSystem::~TweenSystem() = default;

// A linear search. A tween that is flagged but not yet erased counts as absent, so old handles do
// nothing.
TweenSystem::Tween* TweenSystem::find(TweenHandle handle) const {
    if (!handle) return nullptr;
    for (auto& t : tweens_)
        if (t->id == handle.id) return t->gone ? nullptr : t.get();
    return nullptr;
}

Tweener TweenSystem::add(std::unique_ptr<Tween> tween) {
    if (!tween->owner) {
        log::warn("a tween was started without a target object; ignored");
        return {};
    }
    // Incremented before use, so the first id is 1 and 0 stays free for "no tween".
    tween->id = ++lastId_;
    TweenHandle h{tween->id};
    tweens_.push_back(std::move(tween));
    return {this, h};
}

// The target is both the owner and a capture of the closures, which test it again before touching
// its transform. The other transform starters follow this pattern.
Tweener TweenSystem::Move(Ref<GameObject> target, Vec3 to, float seconds) {
    return add(makeValueTween<Vec3>(
        target, [target] { return target ? target->transform().position() : Vec3{}; },
        [target](Vec3 v) {
            if (target) target->transform().setPosition(v);
        },
        to, seconds));
}

Tweener TweenSystem::LocalMove(Ref<GameObject> target, Vec3 to, float seconds) {
    return add(makeValueTween<Vec3>(
        target, [target] { return target ? target->transform().localPosition() : Vec3{}; },
        [target](Vec3 v) {
            if (target) target->transform().setLocalPosition(v);
        },
        to, seconds));
}

Tweener TweenSystem::Scale(Ref<GameObject> target, Vec3 to, float seconds) {
    return add(makeValueTween<Vec3>(
        target,
        [target] {
            return target ? target->transform().localScale() : Vec3{1, 1, 1};
        },
        [target](Vec3 v) {
            if (target) target->transform().setLocalScale(v);
        },
        to, seconds));
}

Tweener TweenSystem::Rotate(Ref<GameObject> target, Vec3 to, float seconds, RotateMode mode) {
    return add(makeValueTween<Vec3>(
        target, [target] { return target ? target->transform().eulerAngles() : Vec3{}; },
        [target](Vec3 v) {
            if (target) target->transform().setEulerAngles(v);
        },
        to, seconds, rotationAdjust(mode)));
}

Tweener TweenSystem::LocalRotate(Ref<GameObject> target, Vec3 to, float seconds, RotateMode mode) {
    return add(makeValueTween<Vec3>(
        target, [target] { return target ? target->transform().localEulerAngles() : Vec3{}; },
        [target](Vec3 v) {
            if (target) target->transform().setLocalEulerAngles(v);
        },
        to, seconds, rotationAdjust(mode)));
}

Tweener TweenSystem::To(Ref<GameObject> owner, std::function<float()> get, std::function<void(float)> set,
                        float to, float seconds) {
    // Checked before anything is built, because calling an empty std::function throws.
    if (!get || !set) return missingAccessors();
    return add(makeValueTween<float>(std::move(owner), std::move(get), std::move(set), to, seconds));
}

Tweener TweenSystem::To(Ref<GameObject> owner, std::function<Vec2()> get, std::function<void(Vec2)> set,
                        Vec2 to, float seconds) {
    if (!get || !set) return missingAccessors();
    return add(makeValueTween<Vec2>(std::move(owner), std::move(get), std::move(set), to, seconds));
}

Tweener TweenSystem::To(Ref<GameObject> owner, std::function<Vec3()> get, std::function<void(Vec3)> set,
                        Vec3 to, float seconds) {
    if (!get || !set) return missingAccessors();
    return add(makeValueTween<Vec3>(std::move(owner), std::move(get), std::move(set), to, seconds));
}

void TweenSystem::finish(Tween& t) {
    // A tween killed during its delay has not read its start value yet, and landing on the start
    // needs it.
    if (!t.begun) {
        t.begun = true;
        t.begin();
    }
    // A yoyo of 2 cycles comes back, so it lands on its start value; one of 3 lands on the end
    // value.
    t.land(!t.endsAtStart());
    // Marked before the callback runs, so that killing this same handle from inside it finds
    // nothing and cannot finish the tween twice.
    markGone(t);
    // Taken out first: the callback may start or kill tweens, this one included.
    auto done = std::move(t.onComplete);
    t.onComplete = nullptr;
    if (done) guardedCall(done, "completion callback");
}

void TweenSystem::Kill(TweenHandle handle, bool complete) {
    Tween* t = find(handle);
    if (!t) return;
    // With the owner gone there is nothing to land on, so the tween is dropped without its
    // callback even when completion was asked for.
    if (complete && t->owner) {
        finish(*t);
        return;
    }
    markGone(*t);
}

int TweenSystem::KillAll(const GameObject* owner) {
    // A null argument must not match tweens whose own target has gone.
    if (!owner) return 0;
    int n = 0;
    for (auto& t : tweens_)
        if (!t->gone && t->owner.get() == owner) {
            // Only flags, which keeps the list intact if this is called from a callback during
            // Advance.
            markGone(*t);
            ++n;
        }
    return n;
}

// A tween still waiting out its delay counts as active.
bool TweenSystem::IsActive(TweenHandle handle) const {
    const Tween* t = find(handle);
    return t && t->owner;
}

int TweenSystem::activeCount() const {
    int n = 0;
    for (auto& t : tweens_)
        if (!t->gone && t->owner) ++n;
    return n;
}

void TweenSystem::Advance(float deltaSeconds) {
    // A nested call from a callback or setter is ignored; it would advance tweens twice and erase
    // entries the outer loop is still indexing.
    if (advancing_) return;
    advancing_ = true;
    const double dt = std::max(0.0f, deltaSeconds);
    // Tweens started by callbacks during this pass sit beyond `count` and wait for the next frame.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = *tweens_[i];  // the vector may grow below us, the tween itself does not move
        if (t.gone) continue;
        if (!t.owner) {
            markGone(t);  // the target went away: stop without a word
            continue;
        }
        t.time += dt;
        if (t.time + kLandingSlack < t.delay) continue;
        if (!t.begun) {
            t.begun = true;
            t.begin();
        }
        // Time beyond the delay is not lost: with a delay of 0.5 and a time of 0.52 the tween is
        // already 0.02 in. The max covers a start made slightly early by the slack.
        const double active = std::max(0.0, t.time - t.delay);
        const double duration = t.duration;
        // A zero duration finishes even when looping for ever, which also keeps the division below
        // from dividing by zero. Otherwise 3 cycles of 0.5 end at 1.5 seconds.
        if (duration <= 0.0 || (t.loops > 0 && active + kLandingSlack >= duration * t.loops)) {
            finish(t);
            continue;
        }
        // With a duration of 0.5 and 0.7 seconds played, cycles is 1.4, whole 1 and frac 0.4; a
        // yoyo is then on its way back and uses 0.6.
        const double cycles = active / duration;
        const double whole = std::floor(cycles);
        double frac = cycles - whole;
        if (t.loopType == LoopType::Yoyo && oddCycle(whole)) frac = 1.0 - frac;
        t.apply(EaseValue(t.ease, float(frac)));
    }
    advancing_ = false;
    // Erasing waits until the loop is over, since it shifts the entries that the index refers to.
    compact();
}

void TweenSystem::markGone(Tween& t) {
    t.gone = true;
    anyGone_ = true;
}

// Most frames end no tween (the looping pulses run on): the list is closed up only after one went.
void TweenSystem::compact() {
    if (!anyGone_) return;
    anyGone_ = false;
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->gone; });
}

}  // namespace eng
