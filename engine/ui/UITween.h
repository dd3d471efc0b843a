#pragma once
// Tweens of interface elements.
#include "engine/Tween.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Slides an element's anchored position to `to` (windows sliding in and out). The tween belongs to the
// element's object and stops if that object goes.
inline Tweener SlideAnchoredPosition(TweenSystem& tweens, RectTransform& target, Vec2 to, float seconds) {
    Ref<RectTransform> r(&target);
    return tweens.To(
        Ref<GameObject>(&target.gameObject()), [r] { return r ? r->anchoredPosition : Vec2{}; },
        [r](Vec2 v) {
            if (r) r->anchoredPosition = v;
        },
        to, seconds);
}

}  // namespace eng
