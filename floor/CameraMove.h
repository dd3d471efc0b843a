#pragma once
// The world camera's pan and zoom. The camera always looks at a focus point (m_CameraOffset) from a fixed
// direction: one finger (or the primary mouse button) drags the focus point across the floor, two fingers
// (or the wheel) change the distance between camera and focus point. The camera's rotation never changes.
//
// Input is read in Update; the camera is placed in LateUpdate, after everything else of the frame has
// moved, so cars and labels are seen at their new places through the new camera.
#include <cstdint>

#include "engine/Camera.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CameraMove : public eng::Component {
  public:
    // Scene-settable; these are the defaults.
    float distance = 10;  // world units from the focus point back to the camera
    float scaleFactor = 1;
    float maxDistance = 30;
    float minDistance = 5;
    bool useMouse = true;
    float xMin = -100, xMax = 100;  // bounds of the focus point's world x
    float zMin = -100, zMax = 100;  // bounds of the focus point's world z

    eng::Vec2 oldPosition1{}, oldPosition2{};  // the two touches of the previous pinch frame, screen pixels
    eng::Vec2 lastSingleTouchPosition{};       // the previous drag position, screen pixels
    eng::Vec3 m_CameraOffset{};                // the focus point, world
    eng::Ref<eng::Camera> m_Camera;
    bool m_IsSingleFinger = false;  // the previous touch frame had exactly one finger

    // Pans from lastSingleTouchPosition to scenePos (screen pixels).
    void MoveCamera(eng::Vec2 scenePos);
    // Pinch zoom from the two first touches, scaled by the frame time.
    void ScaleCamera();

    // The camera's world position for the current focus point and distance.
    eng::Vec3 PlacedPosition() const;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

  private:
    // What the camera was last placed from.
    bool placed_ = false;
    eng::Vec3 placedOffset_{};
    float placedDistance_ = 0;
    uint64_t placedAt_ = 0;  // the transform stamp right after
};
