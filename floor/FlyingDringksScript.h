#pragma once
// The floating drink bottle: an interface button that flies along a curved path laid over the floor. Each
// frame of a flight it moves `speed` world units along the path and is drawn where the world camera sees
// that point, turned along its way. A flight lasts 30 s; a tap opens the income alert for the bottle.
//
// The distance is kept between flights, so every flight goes on from where the last one stopped. A bottle
// without a path stays where it is but still times out and can be tapped.
#include <functional>

#include "engine/BezierPath.h"
#include "engine/Camera.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/RectTransform.h"

class FlyingDringksScript : public eng::Component {
  public:
    static constexpr float kFlightSeconds = 30;

    std::function<void(bool)> flyingCallBack;  // told once when the flight ends; set before every flight
    bool isShow = false;                       // the flight is running
    float startTime = 0;
    eng::Ref<eng::BezierPath> flightPath;
    eng::EndOfPathInstruction endOfPathInstruction = eng::EndOfPathInstruction::Loop;
    float speed = 5;  // world units per second
    float distanceTravelled = 0;
    // Scene data: the world camera that sees the path, and the rectangle the bottle is placed in.
    eng::Ref<eng::Camera> MainCamera;
    eng::Ref<eng::RectTransform> rootUI;

    // Starts a flight and its end-of-flight routine "countDown".
    void StartAnimations();
    // A tap on the bottle.
    void DringksButtonEvent();

    // Where the bottle is in the world (the path's point it was last put at).
    eng::Vec3 worldPosition() const { return world_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    eng::Routine countDown();
    void place();
    void pathChanged();

    eng::Vec3 world_{};
    uint64_t pathToken_ = 0;
    eng::Ref<eng::BezierPath> subscribedPath_;
};
