#pragma once
// Small builders the floor's and the cars' models share: a named child placed in its parent's space, and a
// coloured box on one.
#include <string>

#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"

namespace worldkit {

inline eng::GameObject* child(eng::GameObject& parent, const std::string& name, eng::Vec3 pos = {},
                              eng::Vec3 euler = {}) {
    eng::GameObject* o = parent.scene().CreateObject(name, &parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalEulerAngles(euler);
    return o;
}

// depthBias: world units the box is treated as nearer (a stripe laid on a car body).
inline eng::BoxRenderer* box(eng::GameObject& parent, const std::string& name, eng::Vec3 pos, eng::Vec3 size,
                             eng::Color c, eng::Vec3 euler = {}, float depthBias = 0) {
    auto* r = child(parent, name, pos, euler)->AddComponent<eng::BoxRenderer>();
    r->size = size;
    r->color = c;
    r->depthBias = depthBias;
    return r;
}

}  // namespace worldkit
