#pragma once
// The floating amount label ("+ 1.2k") shown for one second where a car was paid.
//
// The label template (ScreenTouchEventScript::conieView) is an interface object with a RectTransform, this
// component on its root and a Text, `money`, on the root or a child. A copy is put under the screen-touch
// object. Every frame it projects a world point through the world camera and sets its anchored position in
// rootUI's rectangle to that screen point: the stop where its car was paid, 0.3 above it (Show), or, for a
// label that was not shown at a stop, its target's position raised by 0.3.
//
// A label shown at a stop stays over that stop while its car drives on, rises and fades out over its
// second, and starts high enough above the labels already on the screen that two labels never overlap
// (labels rise at one speed, so once clear they stay clear).
#include <cstdint>
#include <string>

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

class SLShowCoineView : public eng::Component {
  public:
    static constexpr float kRaise = 0.3f;           // world units above the target
    static constexpr float kRisePerSecond = 60.0f;  // reference pixels
    static constexpr float kFadeAfter = 0.5f;       // seconds of full colour before the fade

    eng::Ref<eng::RectTransform> rootUI;  // the rectangle the label is placed in
    eng::Ref<eng::Camera> MainCamera;     // the world camera
    eng::Ref<eng::GameObject> mTarget;    // the object to follow; none: the label stays put
    eng::Ref<eng::Text> money;            // the label text

    // Stands the label over a world point (the paying car's position, raised by kRaise) from now on, and
    // lifts it clear of the labels beside it under the same parent.
    void Show(eng::Vec3 worldPoint);
    // Places the label over its stop (after Show) or its target, risen and faded by its age (nothing without
    // a camera or a root rectangle, or without a target before Show).
    void followTarget();

    // The label's size in reference pixels, from its text (the layout of a text is only known once drawn).
    eng::Vec2 extent() const;
    // How far the label was lifted to keep clear of the others, in reference pixels.
    float lift() const { return lift_; }

    void Update() override { followTarget(); }

  private:
    // followTarget in a root rectangle laid out by the caller.
    void placeIn(const eng::UIFrame& rootFrame);
    bool overlapsAnother() const;
    // cam.WorldToScreenPoint(world), kept while nothing it follows from moved.
    eng::Vec3 project(const eng::Camera& cam, eng::Vec3 world);
    struct Projected {
        const eng::Camera* camera = nullptr;
        eng::Vec3 world{};
        float fieldOfView = 0;
        eng::Vec2 viewport{};
        uint64_t stamp = 0;  // the transform stamp when it was worked out
        eng::Vec3 screen{};
    };
    Projected projected_;

    eng::Vec3 stop_{};
    bool shown_ = false;
    double shownAt_ = 0;
    float lift_ = 0;
    eng::Color colour_{};
    std::optional<eng::Color> outline_;
};
