/*
 * Runs a spin in two phases. StartRound arms it, Update turns the wheel a little each frame until
 * the end time, and settle then hands over to a tween whose completion calls rested. FinishNow
 * cuts either phase short.
 */
#include "rewards/RotatePointer.h"

#include <utility>

#include "engine/Engine.h"

void RotatePointer::StartRound(float roundTime, int _speed, std::function<void()> _callback,
                               float _targetAngle) {
    // A spin that starts over an unfinished one takes over: the old settle must not land on the old prize.
    engine().tweens().Kill(settle_);
    endCall = std::move(_callback);
    Speed = float(_speed);
    Angle = _targetAngle;
    _time = engine().time().time + double(roundTime);
    _isRotate = true;
}

bool RotatePointer::isTurning() const {
    return _isRotate || engine().tweens().IsActive(settle_);
}

void RotatePointer::Update() {
    if (!_isRotate) return;
    const eng::Time& clock = engine().time();
    if (clock.time < _time) {
        eng::Transform& t = transform();
        eng::Vec3 e = t.localEulerAngles();
        e.z += Speed * clock.deltaTime * float(roundDir);
        // With Speed 2000, a frame of 0.02 s and roundDir -1, z falls by 40 degrees.
        t.setLocalEulerAngles(e);
        return;
    }
    settle();
}

void RotatePointer::settle() {
    _isRotate = false;
    // The tween may complete after this component is gone, so the callback checks the reference
    // before using it.
    eng::Ref<RotatePointer> self(this);
    settle_ = engine()
                  .tweens()
                  .LocalRotate(eng::Ref<eng::GameObject>(&gameObject()), {0, 0, Angle * float(roundDir)},
                               kSettleSeconds, eng::RotateMode::Full360)
                  .OnComplete([self] {
                      if (RotatePointer* p = self.get()) p->rested();
                  });
}

void RotatePointer::FinishNow() {
    if (_isRotate) {
        // Cleared first, so the end call already finds isTurning false.
        _isRotate = false;
        transform().setLocalEulerAngles({0, 0, Angle * float(roundDir)});
        rested();
    } else if (engine().tweens().IsActive(settle_)) {
        engine().tweens().Kill(settle_, true);
    }
}

void RotatePointer::rested() {
    settle_ = {};
    if (!endCall) return;
    // Moved out and cleared before the call, so an end call that starts a new spin keeps the
    // callback it sets.
    auto call = std::move(endCall);
    endCall = nullptr;
    call();
}
