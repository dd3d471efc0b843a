#include "ui/Notice.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr float kSlideSeconds = 0.5f;
constexpr float kRise = 40.0f;  // reference pixels a notice rises while it comes and goes
}  // namespace

void Notice::Show(const std::string& str, float duration, std::function<void()> callBack,
                  const eng::RectTransform* over) {
    if (!item) {
        eng::log::error("notice without an item template: " + str);
        return;
    }
    eng::GameObject* go = scene().Instantiate(*item, &gameObject());
    go->transform().setLocalScale({1, 1, 1});
    go->transform().setLocalPosition({0, 0, 0});
    if (eng::GameObject* label = go->child(1))
        if (auto* text = label->GetComponent<eng::Text>()) text->text = str;
    go->SetActive(true);

    // It rises into place and, at the end of its time, rises on and fades out; gone exactly on time.
    if (auto* rt = go->GetComponent<eng::RectTransform>()) {
        if (over) placeOver(*rt, *over);
        eng::Ref<eng::RectTransform> r(rt);
        auto get = [r] { return r ? r->anchoredPosition : eng::Vec2{}; };
        auto set = [r](eng::Vec2 v) {
            if (r) r->anchoredPosition = v;
        };
        const eng::Vec2 rest = rt->anchoredPosition;
        rt->anchoredPosition = rest - eng::Vec2{0, kRise};
        auto& tweens = engine().tweens();
        const float in = std::min(kSlideSeconds, duration / 2);
        tweens.To(go, get, set, rest, in).SetEase(eng::Ease::InOutBack);
        if (duration > in) {
            const float out = std::min(kSlideSeconds, duration - in);
            tweens.To(go, get, set, rest + eng::Vec2{0, kRise}, out)
                .SetEase(eng::Ease::InOutQuint)
                .SetDelay(duration - out);
            if (auto* group = go->GetComponent<eng::CanvasGroup>()) {
                eng::Ref<eng::CanvasGroup> g(group);
                tweens
                    .To(
                        go, [g] { return g ? g->alpha : 0.0f; },
                        [g](float a) {
                            if (g) g->alpha = a;
                        },
                        0.0f, out)
                    .SetEase(eng::Ease::InOutQuint)
                    .SetDelay(duration - out);
            }
        }
    }

    NoticeItem n{duration, std::move(callBack), go};
    StartCoroutine(CountDown(std::move(n)), "CountDown");
    showNewestOnly();
}

void Notice::placeOver(eng::RectTransform& noticeRect, const eng::RectTransform& over) const {
    const auto* layer = gameObject().GetComponent<eng::RectTransform>();
    if (!layer) return;
    const eng::UIFrame target = over.frame();
    const eng::Vec2 centre = target.apply(target.size * 0.5f);
    const eng::UIFrame parent = layer->frame();
    eng::Vec2 local;
    if (!parent.toLocal(centre, local)) return;
    // The notice is anchored at the layer's middle: its rest is the offset of that point from there.
    noticeRect.anchoredPosition = local - parent.size * 0.5f;
}

eng::Routine Notice::CountDown(NoticeItem noticeItem) {
    co_await eng::WaitSeconds{noticeItem.duration};
    if (noticeItem.callBack) noticeItem.callBack();
    if (eng::GameObject* go = noticeItem.go.get()) eng::Destroy(go);
    showNewestOnly();
}

void Notice::showNewestOnly() {
    // The pill is see-through, so an earlier notice under a later one would show through it as a jumble of
    // two texts: only the latest one still running is drawn. The others keep their time and come back if
    // they outlast it.
    bool newest = true;
    const auto& items = gameObject().children();
    for (size_t i = items.size(); i-- > 0;) {
        eng::GameObject* one = items[i].get();
        if (!one || one->isDestroyed() || one->isDestroyPending()) continue;
        if (one->activeSelf() != newest) one->SetActive(newest);
        newest = false;
    }
}

size_t Notice::count() const {
    size_t n = 0;
    for (auto& c : gameObject().children())
        if (!c->isDestroyed() && !c->isDestroyPending()) ++n;
    return n;
}
