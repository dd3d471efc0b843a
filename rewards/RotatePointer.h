#pragma once
// Turns the lucky wheel. A spin runs freely at a fixed speed until its end time, then one tween settles the
// wheel on the absolute rest angle of the prize (the whole angular distance, beyond 360 degrees, over one
// second with the default easing), and the end call is told once the wheel has come to rest.
//
// Angles are the wheel's own rotation about the axis facing the viewer (local Euler z, counter-clockwise
// positive); roundDir -1 turns it clockwise.
#include <functional>

#include "engine/Object.h"
#include "engine/Tween.h"

class RotatePointer : public eng::Component {
  public:
    static constexpr float kSettleSeconds = 1.0f;

    bool _isRotate = false;  // the free part of a spin is under way
    double _time = 0;        // game time at which the free part ends
    float Speed = 2000;      // degrees per second of the free part; every spin sets its own
    float Angle = 0;         // rest angle of this spin, before the direction sign
    int roundDir = -1;       // -1 clockwise
    std::function<void()> endCall;

    void StartRound(float roundTime, int _speed, std::function<void()> _callback, float _targetAngle);

    // From the start of a spin until the wheel rests and its end call has run.
    bool isTurning() const;
    // Puts the wheel on its rest angle at once and runs the end call (the window closes mid-spin).
    void FinishNow();

    void Update() override;

  private:
    void settle();
    void rested();

    eng::TweenHandle settle_;
};
