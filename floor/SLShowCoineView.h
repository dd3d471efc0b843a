#pragma once
// The floating amount label ("+ 1.2k") that stays above a paying car for one second.
//
// The label template (ScreenTouchEventScript::conieView) is an interface object with a RectTransform, this
// component on its root and a Text, `money`, on the root or a child. A copy is put under the screen-touch
// object; every frame it projects its target's world position, raised by 0.3, through the world camera
// and sets its anchored position in rootUI's rectangle to that screen point.
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class SLShowCoineView : public eng::Component {
  public:
    static constexpr float kRaise = 0.3f;  // world units above the target

    eng::Ref<eng::RectTransform> rootUI;  // the rectangle the label is placed in
    eng::Ref<eng::Camera> MainCamera;     // the world camera
    eng::Ref<eng::GameObject> mTarget;    // the object to follow; none: the label stays put
    eng::Ref<eng::Text> money;            // the label text

    // Places the label over its target (nothing without a target, a camera or a root rectangle).
    void followTarget();

    void Update() override { followTarget(); }
};
