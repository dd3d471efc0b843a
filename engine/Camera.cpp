#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Scene.h"

namespace eng {

namespace {

bool usable(const Camera& c) {
    return c.enabled() && !c.isDestroyed();
}

// Depth-first in tree order, skipping inactive branches.
void findCameras(const GameObject& obj, Camera*& first, Camera*& tagged) {
    if (!obj.activeSelf() || obj.isDestroyed() || tagged) return;
    for (auto& comp : obj.components())
        if (auto* cam = dynamic_cast<Camera*>(comp.get()); cam && usable(*cam)) {
            if (!first) first = cam;
            if (obj.tag == Camera::kMainTag) {
                tagged = cam;
                return;
            }
        }
    for (auto& child : obj.children()) findCameras(*child, first, tagged);
}

// Keeps a point on the camera plane finite: it is projected as if a hair in front or behind.
float safeDepth(float z) {
    constexpr float kTiny = 1e-6f;
    if (std::abs(z) >= kTiny) return z;
    return z < 0 ? -kTiny : kTiny;
}

}  // namespace

Camera* Camera::main() {
    Engine* e = Engine::current();
    if (!e || !e->hasScene()) return nullptr;
    return main(e->scene());
}

namespace {
// Every camera in existence (main thread only): a scene holds one or two, so the common answers come
// from this list without a walk over the whole tree.
std::vector<Camera*>& cameras() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

Camera::Camera() {
    cameras().push_back(this);
}

Camera::~Camera() {
    std::erase(cameras(), this);
}

Camera* Camera::main(const Scene& scene) {
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    int taggedCount = 0, usableCount = 0;
    for (Camera* cam : cameras()) {
        if (!cam->attached() || !usable(*cam) || &cam->scene() != &scene) continue;
        const GameObject& obj = cam->gameObject();
        if (!obj.activeOnPath()) continue;
        ++usableCount;
        any = cam;
        if (obj.tag == kMainTag) {
            ++taggedCount;
            tagged = cam;
        }
    }
    if (taggedCount == 1) return tagged;
    if (usableCount == 0) return nullptr;
    if (taggedCount == 0 && usableCount == 1) return any;
    // Several candidates: the first in tree order decides.
    Camera* first = nullptr;
    tagged = nullptr;
    for (auto& root : scene.roots()) findCameras(*root, first, tagged);
    return tagged ? tagged : first;
}

Vec2 Camera::viewportSize() const {
    Vec2 s = engine().graphics().screenSize();
    return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

float Camera::aspect() const {
    Vec2 s = viewportSize();
    return s.x / s.y;
}

float Camera::focalY() const {
    float half = std::clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * kDegToRad;
    return 1.0f / std::tan(half);
}

Mat4 Camera::cameraToWorldMatrix() const {
    return Mat4::translation(transform().position()) * transform().worldRotationMatrix();
}

Mat4 Camera::worldToCameraMatrix() const {
    // Asked for every label that follows a car, every frame; the camera moves far less often.
    if (!toCameraKept_ || !transform().unchangedSince(toCameraAt_)) {
        toCamera_ = inverseAffine(cameraToWorldMatrix());
        toCameraAt_ = Transform::stampNow();
        toCameraKept_ = true;
    }
    return toCamera_;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 size = viewportSize();
    float ndcX = screen.x / size.x * 2.0f - 1.0f;
    float ndcY = screen.y / size.y * 2.0f - 1.0f;
    Vec3 local{ndcX / focalX() * screen.z, ndcY / focalY() * screen.z, screen.z};
    return cameraToWorldMatrix().transformPoint(local);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 local = worldToCameraMatrix().transformPoint(world);
    float z = safeDepth(local.z);
    Vec2 size = viewportSize();
    float ndcX = local.x * focalX() / z;
    float ndcY = local.y * focalY() / z;
    return {(ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, local.z};
}

Camera::Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec3 origin = transform().position();
    Vec3 through = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    return {origin, (through - origin).normalized()};
}

}  // namespace eng
