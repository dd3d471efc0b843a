#include "floor/CameraMove.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Input.h"

void CameraMove::Start() {
    m_Camera = gameObject().GetComponent<eng::Camera>();
    m_CameraOffset = transform().position();
}

void CameraMove::Update() {
    eng::Input& input = engine().input();
    const int touches = input.touchCount();
    if (touches == 1) {
        const eng::Touch& t = input.GetTouch(0);
        // A finger that just landed, or the one left over from a pinch, only marks where the drag starts.
        if (t.phase == eng::TouchPhase::Began || !m_IsSingleFinger) lastSingleTouchPosition = t.position;
        if (t.phase == eng::TouchPhase::Moved) MoveCamera(t.position);
        m_IsSingleFinger = true;
    } else if (touches >= 2) {
        const eng::Touch& t0 = input.GetTouch(0);
        const eng::Touch& t1 = input.GetTouch(1);
        // Coming from one finger, the pinch is measured from where the fingers are now.
        if (m_IsSingleFinger) {
            oldPosition1 = t0.position;
            oldPosition2 = t1.position;
        }
        if (t0.phase == eng::TouchPhase::Moved || t1.phase == eng::TouchPhase::Moved) ScaleCamera();
        m_IsSingleFinger = false;
    }

    if (useMouse) {
        // The wheel steps the distance once per frame; it is not a speed, so no frame time here.
        distance = std::clamp(distance - input.mouseScrollDelta() * scaleFactor, minDistance, maxDistance);
        if (input.GetMouseButtonDown(0)) {
            lastSingleTouchPosition = input.mousePosition();
            spdlog::debug("camera drag from {}, {}", lastSingleTouchPosition.x, lastSingleTouchPosition.y);
        }
        if (input.GetMouseButton(0)) MoveCamera(input.mousePosition());
    }
}

void CameraMove::MoveCamera(eng::Vec2 scenePos) {
    if (eng::Camera* cam = m_Camera.get()) {
        // Both points one unit behind the camera: the ground moves with the finger, and the camera's
        // height makes a drag cover more ground the further out it is zoomed.
        eng::Vec3 a = cam->ScreenToWorldPoint({lastSingleTouchPosition.x, lastSingleTouchPosition.y, -1});
        eng::Vec3 b = cam->ScreenToWorldPoint({scenePos.x, scenePos.y, -1});
        eng::Vec3 d = b - a;
        d.y = 0;
        m_CameraOffset += d * transform().position().y;
        m_CameraOffset.x = std::clamp(m_CameraOffset.x, xMin, xMax);
        m_CameraOffset.z = std::clamp(m_CameraOffset.z, zMin, zMax);
    }
    lastSingleTouchPosition = scenePos;
}

void CameraMove::ScaleCamera() {
    eng::Input& input = engine().input();
    if (input.touchCount() < 2) return;
    eng::Vec2 p0 = input.GetTouch(0).position;
    eng::Vec2 p1 = input.GetTouch(1).position;
    float now = (p1 - p0).length();
    float before = (oldPosition2 - oldPosition1).length();
    // Fingers moving apart bring the camera closer.
    float t = engine().time().deltaTime;
    distance = std::clamp(distance - (now - before) * scaleFactor * t, minDistance, maxDistance);
    oldPosition1 = p0;
    oldPosition2 = p1;
}

eng::Vec3 CameraMove::PlacedPosition() const {
    return m_CameraOffset - transform().forward() * distance;
}

// The placement follows from the focus point, the distance and the camera's (and its parents') transform
// alone: while none of them moved since the camera was last placed, placing it again would give the same
// position.
void CameraMove::LateUpdate() {
    eng::Transform& t = transform();
    if (placed_ && placedOffset_ == m_CameraOffset && placedDistance_ == distance &&
        t.unchangedSince(placedAt_))
        return;
    t.setPosition(PlacedPosition());
    placed_ = true;
    placedOffset_ = m_CameraOffset;
    placedDistance_ = distance;
    placedAt_ = eng::Transform::stampNow();
}
