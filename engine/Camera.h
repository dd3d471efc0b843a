#pragma once
// The world camera: a perspective view from its object's transform, looking along its forward (+z).
//
// Screen points are output pixels with the origin at the bottom-left and y up (the same space as
// Input). The third value of a screen point is the distance in front of the camera along its view;
// a negative distance lies behind it, mirrored through the camera's position.
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

class Scene;

class Camera : public Component {
  public:
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    // The tag that marks the camera the world is drawn through when a scene holds more than one.
    static constexpr const char* kMainTag = "MainCamera";

    // The world camera of the current scene: the first active, enabled camera on an object tagged
    // kMainTag, else the first active, enabled camera in tree order; nullptr when there is none.
    static Camera* main();
    static Camera* main(const Scene& scene);

    // Output size in pixels (the aspect ratio follows it).
    Vec2 viewportSize() const;
    float aspect() const;

    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // (x, y) in screen pixels and z the distance in front of the camera (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;

    struct Ray {
        Vec3 origin;
        Vec3 direction;  // unit length
    };
    Ray ScreenPointToRay(Vec2 screen) const;

    // Position and rotation only: the object's scale does not stretch the view.
    Mat4 cameraToWorldMatrix() const;
    Mat4 worldToCameraMatrix() const;
    // A camera-space point (x, y, z) lands at x * focalX() / z, y * focalY() / z in -1..1 screen units.
    float focalY() const;
    float focalX() const { return focalY() / aspect(); }

  private:
    // worldToCameraMatrix as last made, kept while the camera's transform stays as it was.
    mutable Mat4 toCamera_;
    mutable uint64_t toCameraAt_ = 0;
    mutable bool toCameraKept_ = false;
};

}  // namespace eng
