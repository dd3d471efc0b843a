/*
 * Plays short interface effects as tweens and lets a later press land them early. Shake and Pop
 * change the element itself, measured from a rest stored on it in FeedbackRest, while FlyCoins and
 * Burst create pictures of their own under the FeedbackLayer and destroy them on completion. The
 * effects hand their tweens to the layer's Track, which stamps them with the current frame. Update
 * compares those stamps with the frame of a press, so effects from earlier frames are finished and
 * those of the same frame go on.
 */
#include "ui/Feedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "ui/UIManager.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Where an element rests while it shakes or pops, so a second effect starts from there and not from
// wherever the first one had got to.
struct FeedbackRest : eng::Component {
    eng::Vec2 position;
    eng::Vec3 scale{1, 1, 1};
    // Separate handles let a shake and a pop overlap, since one writes only the position and the
    // other only the scale; a repeat of the same kind lands its predecessor through its handle.
    eng::TweenHandle shake, pop;
};

// The rest is read once, at the element's first effect, when nothing here has moved it yet; later
// calls return the stored values, even in the middle of a shake.
FeedbackRest& restOf(eng::GameObject& element) {
    if (auto* r = element.GetComponent<FeedbackRest>()) return *r;
    auto* r = element.AddComponent<FeedbackRest>();
    r->position = eng::RectTransform::Of(element).anchoredPosition;
    r->scale = element.transform().localScale();
    return *r;
}

// The element's centre on the reference canvas (the layer's own space); nothing when it is not on screen.
std::optional<eng::Vec2> canvasCentre(eng::GameObject& element) {
    eng::UISystem& ui = element.scene().engine().ui();
    auto screen = ui.ScreenCenter(&element);
    if (!screen) return std::nullopt;
    return ui.ScreenToCanvas(*screen);
}

eng::GameObject* sprite(FeedbackLayer& layer, const char* name, const char* path, eng::Vec2 at, float size) {
    eng::GameObject* o = layer.scene().CreateObject(name, &layer.gameObject());
    auto& rt = eng::RectTransform::Of(*o);
    // Anchored to the parent's origin corner with a centred pivot, so anchoredPosition can take a
    // canvasCentre result as it is.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = at;
    rt.sizeDelta = {size, size};
    auto* img = o->AddComponent<eng::Image>();
    img->sprite = path;
    img->preserveAspect = true;
    img->raycastTarget = false;
    return o;
}

bool pressedThisFrame(eng::Input& in) {
    if (in.GetMouseButtonDown(0)) return true;
    for (const auto& t : in.touches())
        if (t.phase == eng::TouchPhase::Began) return true;
    return false;
}

}  // namespace

// ---- the layer

FeedbackLayer* FeedbackLayer::Of(eng::Scene& scene) {
    if (auto* layer = scene.FindComponent<FeedbackLayer>()) return layer;
    UIManager* manager = UIManager::Instance();
    // Callers must cope with null: Shake and Pop still play then, but no press can cut them short,
    // whereas FlyCoins and Burst do nothing.
    if (!manager) return nullptr;
    eng::GameObject* o = scene.CreateObject("FeedbackLayer", &manager->gameObject());
    eng::RectTransform::Of(*o).FillParent();
    auto* canvas = o->AddComponent<eng::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kSortingOrder;
    return o->AddComponent<FeedbackLayer>();
}

// Finished tweens stay in tweens_ until the next Update drops them, so the list's size alone could
// count too many.
size_t FeedbackLayer::running() const {
    const eng::TweenSystem& tweens = engine().tweens();
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [&](const Tracked& t) { return tweens.IsActive(t.tween); }));
}

void FeedbackLayer::Track(eng::TweenHandle h) {
    if (h) tweens_.push_back({h, engine().time().frameCount});
}

void FeedbackLayer::SkipAll() {
    // The list is emptied before the loop, so a Track call made while effects are landing cannot
    // change the vector being walked.
    auto tracked = std::move(tweens_);
    tweens_.clear();
    eng::TweenSystem& system = engine().tweens();
    for (const Tracked& t : tracked)
        if (system.IsActive(t.tween)) {
            system.Kill(t.tween, true);
            ++skipped_;
        }
}

void FeedbackLayer::Update() {
    eng::TweenSystem& tweens = engine().tweens();
    std::erase_if(tweens_, [&](const Tracked& t) { return !tweens.IsActive(t.tween); });
    if (tweens_.empty() || !pressedThisFrame(engine().input())) return;
    // A press finishes what earlier taps started; the effects of this frame's own clicks play on.
    const int64_t now = engine().time().frameCount;
    // Say an effect was tracked in frame 110 and a press in frame 120 has already started another:
    // the first stays in tweens_ for SkipAll, the second waits in fresh and is put back
    // afterwards.
    std::vector<Tracked> fresh;
    std::erase_if(tweens_, [&](const Tracked& t) {
        if (t.frame < now) return false;
        fresh.push_back(t);
        return true;
    });
    SkipAll();
    tweens_ = std::move(fresh);
}

// ---- effects

namespace feedback {

namespace {

FeedbackLayer* layerFor(eng::GameObject& element) {
    return FeedbackLayer::Of(element.scene());
}

void track(eng::GameObject& element, eng::TweenHandle h) {
    if (FeedbackLayer* layer = layerFor(element)) layer->Track(h);
}

}  // namespace

void Shake(eng::GameObject& element) {
    FeedbackRest& rest = restOf(element);
    eng::TweenSystem& tweens = element.scene().engine().tweens();
    tweens.Kill(rest.shake, true);  // back to rest first
    eng::Ref<eng::RectTransform> rt(&eng::RectTransform::Of(element));
    const eng::Vec2 at = rest.position;
    // The tween reads and writes this float as its progress from 0 to 1; the callbacks share
    // ownership, so it outlives this function.
    auto t = std::make_shared<float>(0.0f);
    rest.shake = tweens
                     .To(
                         eng::Ref<eng::GameObject>(&element), [t] { return *t; },
                         [t, rt, at](float v) {
                             *t = v;
                             // Three swings that die away, back on the rest exactly at the end.
                             const float dx = kShakeAmplitude * std::sin(v * 6 * kPi) * (1 - v);
                             // With v at 1/12 the sine is at its peak and the offset is 10 *
                             // 11/12, about 9.2; at v = 1 the factor (1 - v) makes it zero.
                             if (rt) rt->anchoredPosition = {at.x + dx, at.y};
                         },
                         1.0f, kShakeSeconds)
                     .SetEase(eng::Ease::Linear);
    track(element, rest.shake);
}

void Pop(eng::GameObject& element, float amount) {
    FeedbackRest& rest = restOf(element);
    eng::TweenSystem& tweens = element.scene().engine().tweens();
    tweens.Kill(rest.pop, true);
    eng::Ref<eng::GameObject> obj(&element);
    const eng::Vec3 base = rest.scale;
    auto t = std::make_shared<float>(0.0f);
    rest.pop = tweens
                   .To(
                       obj, [t] { return *t; },
                       [t, obj, base, amount](float v) {
                           *t = v;
                           // With the default amount of 0.12 the factor climbs to 1.12 at v = 0.5
                           // and is back at 1 when v reaches 1.
                           const float k = 1 + amount * std::sin(v * kPi);
                           if (obj) obj->transform().setLocalScale(base * k);
                       },
                       1.0f, kPopSeconds)
                   .SetEase(eng::Ease::Linear);
    track(element, rest.pop);
}

void FlyCoins(eng::GameObject& from, eng::GameObject& to, int count) {
    FeedbackLayer* layer = layerFor(from);
    auto a = canvasCentre(from), b = canvasCentre(to);
    if (!layer || !a || !b) return;
    eng::TweenSystem& tweens = from.scene().engine().tweens();
    for (int i = 0; i < count; ++i) {
        // Each coin on its own arc, a little behind the one before.
        const float spread = (float(i) - float(count - 1) / 2) * 26.0f;
        // For five coins spread runs -52, -26, 0, 26, 52: the outermost start 26 to either side of
        // the centre, bend 156 outwards and close in to 15.6 at the target.
        const eng::Vec2 start = *a + eng::Vec2{spread * 0.5f, 0};
        const eng::Vec2 bend = (*a + *b) * 0.5f + eng::Vec2{spread * 3, 120};
        const eng::Vec2 end = *b + eng::Vec2{spread * 0.3f, 0};
        eng::GameObject* coin = sprite(*layer, "flyingCoin", kCoinSprite, start, 40);
        eng::Ref<eng::GameObject> ref(coin);
        auto t = std::make_shared<float>(0.0f);
        // A coin waits at its start for 0.05 s times its index, so the fifth sets off after 0.2 s
        // and lands after 0.65 s.
        eng::TweenHandle h = tweens
                                 .To(
                                     ref, [t] { return *t; },
                                     [t, ref, start, bend, end](float v) {
                                         *t = v;
                                         // A quadratic Bezier curve: bend pulls the path without
                                         // lying on it, so its 120 shifts the middle of the flight
                                         // by 60.
                                         const float u = 1 - v;
                                         const eng::Vec2 p =
                                             start * (u * u) + bend * (2 * u * v) + end * (v * v);
                                         if (ref) eng::RectTransform::Of(*ref).anchoredPosition = p;
                                     },
                                     1.0f, kFlySeconds)
                                 .SetEase(eng::Ease::InQuad)
                                 .SetDelay(0.05f * float(i))
                                 .OnComplete([ref] {
                                     if (ref) eng::Destroy(ref.get());
                                 });
        layer->Track(h);
    }
}

void Burst(eng::GameObject& at, int count) {
    FeedbackLayer* layer = layerFor(at);
    auto c = canvasCentre(at);
    if (!layer || !c || count <= 0) return;
    eng::TweenSystem& tweens = at.scene().engine().tweens();
    for (int i = 0; i < count; ++i) {
        // Dividing by count, not count - 1, keeps the last star off the first: ten stars stand 36
        // degrees apart.
        const float angle = 2 * kPi * float(i) / float(count);
        const eng::Vec2 dir{std::cos(angle), std::sin(angle)};
        const eng::Vec2 centre = *c;
        eng::GameObject* star = sprite(*layer, "burstStar", kStarSprite, centre, 34);
        eng::Ref<eng::GameObject> ref(star);
        auto t = std::make_shared<float>(0.0f);
        eng::TweenHandle h = tweens
                                 .To(
                                     ref, [t] { return *t; },
                                     [t, ref, centre, dir](float v) {
                                         *t = v;
                                         if (!ref) return;
                                         // At v = 0.5 a star is 65 from the centre with alpha
                                         // 0.75; OutCubic brings it there after about 0.12 s of
                                         // the 0.6 s.
                                         eng::RectTransform::Of(*ref).anchoredPosition =
                                             centre + dir * (130 * v);
                                         if (auto* img = ref->GetComponent<eng::Image>())
                                             img->color = img->color.withAlpha(1 - v * v);
                                     },
                                     1.0f, 0.6f)
                                 .SetEase(eng::Ease::OutCubic)
                                 .OnComplete([ref] {
                                     if (ref) eng::Destroy(ref.get());
                                 });
        layer->Track(h);
    }
}

}  // namespace feedback

// ---- refused taps

void RefusedTap::OnPointerClick(const eng::PointerEventData& e) {
    if (e.button != 0) return;
    auto* b = gameObject().GetComponent<eng::Button>();
    // An element with no Button at all falls through and counts as refused too.
    if (b && b->enabled() && b->IsInteractable()) return;  // the button takes this one itself
    ++refusals;
    feedback::Shake(gameObject());
    if (UIManager::playClickSound) UIManager::playClickSound();
}
