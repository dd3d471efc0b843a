#pragma once
// What a tap on the floor shows besides hurrying the cars: a ripple at the finger, and on an unbuilt bay or
// an unbuilt stage (the "+" markers) the notice of what builds it. Sits on the screen-covering touch
// object; the touch layer calls OnTap with the tap's screen point.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace eng {
class RectTransform;
}

class FloorTapFeedback : public eng::Component {
  public:
    static constexpr const char* kBuildNotice = "Buy Equipment to build a new bay";
    static constexpr const char* kRippleSprite = "Images/images/546";
    static constexpr float kRippleSeconds = 0.35f;

    // The ripple's ring, a child of the touch layer (made by the floor builder).
    eng::Ref<eng::RectTransform> ripple;

    void OnTap(eng::Vec2 screen);
    // True when the screen point lands on an unbuilt bay or the marker of an unbuilt stage.
    static bool OverUnbuiltPlace(eng::Vec2 screen);

  private:
    eng::TweenHandle rippleTween_;
};
