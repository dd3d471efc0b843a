#pragma once
// How the game's windows slide: the panel rises into place from below over half a second with an
// in-out-back ease, and drops back out with an in-out-quint ease.
#include <functional>

#include "engine/Tween.h"
#include "engine/ui/UITween.h"

inline constexpr float kWindowSlideSeconds = 0.5f;

// Puts the panel `drop` reference pixels below `rest` and slides it up into place.
inline eng::TweenHandle SlideWindowPanelIn(eng::TweenSystem& tweens, eng::RectTransform& panel,
                                           eng::Vec2 rest, float drop) {
    panel.anchoredPosition = rest - eng::Vec2{0, drop};
    return eng::SlideAnchoredPosition(tweens, panel, rest, kWindowSlideSeconds).SetEase(eng::Ease::InOutBack);
}

// Slides the panel from where it stands to `drop` below `rest`, then calls `done`.
inline eng::TweenHandle SlideWindowPanelOut(eng::TweenSystem& tweens, eng::RectTransform& panel,
                                            eng::Vec2 rest, float drop, std::function<void()> done) {
    return eng::SlideAnchoredPosition(tweens, panel, rest - eng::Vec2{0, drop}, kWindowSlideSeconds)
        .SetEase(eng::Ease::InOutQuint)
        .OnComplete(std::move(done));
}
