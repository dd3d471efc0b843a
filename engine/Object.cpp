/*
 * Keeps a tree of scene objects, their transforms and their components consistent as they move,
 * switch on and off, or get destroyed. World matrices are not stored: each query multiplies cached
 * local matrices up the parent chain, and world setters go through the parent's inverse to reach
 * local values. Changes of activity, enabling and parenting update flags and per-subtree counters
 * here first, then hand over to the Scene, which runs the hooks and routines. Destruction is only
 * queued with the Scene.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"

namespace eng {

// ---- Transform ----

const Mat4& Transform::rotation() const {
    // Only new angles set this flag, so moving or scaling rebuilds local_ but reuses the rotation.
    if (rotationDirty_) {
        rotation_ = Mat4::rotationEuler(localEuler_);
        rotationDirty_ = false;
    }
    return rotation_;
}

const Mat4& Transform::local() const {
    if (localDirty_) {
        // Applied right to left: scale, rotation, then translation. Unrotated, a point at x=1 with
        // scale 2 and position 5 lands at 7.
        local_ = Mat4::translation(localPosition_) * rotation() * Mat4::scale(localScale_);
        localDirty_ = false;
    }
    return local_;
}

// A change stamps only the transform it happens on, not its children, hence the walk up. With a
// stamp of 7, the next change anywhere gets 8 and fails the test if it was on this path.
bool Transform::unchangedSince(uint64_t stamp) const {
    if (changedAt_ > stamp) return false;
    for (GameObject* p = owner_.parent(); p; p = p->parent())
        if (p->transform().changedAt_ > stamp) return false;
    return true;
}

Mat4 Transform::localMatrix() const {
    return local();
}

Mat4 Transform::worldMatrix() const {
    Mat4 m = local();
    // Each parent multiplies from the left, so the root's matrix ends up outermost.
    for (GameObject* p = owner_.parent(); p; p = p->parent()) m = p->transform().local() * m;
    return m;
}

// Leaves scale out, so that eulerFromMatrix gets a pure rotation.
Mat4 Transform::worldRotationMatrix() const {
    Mat4 m = rotation();
    for (GameObject* p = owner_.parent(); p; p = p->parent()) m = p->transform().rotation() * m;
    return m;
}

Vec3 Transform::position() const {
    return worldMatrix().transformPoint({});
}

void Transform::setPosition(Vec3 world) {
    GameObject* p = owner_.parent();
    setLocalPosition(p ? inverseAffine(p->transform().worldMatrix()).transformPoint(world) : world);
}

Vec3 Transform::eulerAngles() const {
    return eulerFromMatrix(worldRotationMatrix());
}

void Transform::setEulerAngles(Vec3 worldDegrees) {
    GameObject* p = owner_.parent();
    if (!p) {
        setLocalEulerAngles(worldDegrees);
        return;
    }
    // World rotation is parent * local, so the parent's inverse times the wanted world rotation
    // gives the local one.
    Mat4 parentInv = inverseAffine(p->transform().worldRotationMatrix());
    setLocalEulerAngles(eulerFromMatrix(parentInv * Mat4::rotationEuler(worldDegrees)));
}

Vec3 eulerFromMatrix(const Mat4& r) {
    // r = Ry * Rx * Rz; the x angle sits alone in the (row 1, column 2) entry.
    auto at = [&](int row, int col) { return r.m[col][row]; };
    // Rounding can push the entry slightly past 1, where asin would give NaN.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.2 degrees of x, cos x nears zero and y and z turn about almost the same
    // axis. The other branch then fixes z at 0 and lets y carry the whole turn.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    auto deg = [](float rad) {
        float d = rad / kDegToRad;
        // Brings angles into 0 to 360, so -30 becomes 330. A tiny negative such as -1e-9 rounds to
        // exactly 360 when added, which the next test turns into 0.
        if (d < 0) d += 360.0f;
        if (d >= 360.0f) d -= 360.0f;
        return d;
    };
    return {deg(x), deg(y), deg(z)};
}

Mat4 inverseAffine(const Mat4& m) {
    // Inverse of the 3x3 part by cofactors, then the translation.
    auto a = [&](int row, int col) { return m.m[col][row]; };
    float det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    Mat4 r;
    // A scale of 0 on some axis has no inverse; the result is then a default Mat4 instead of a
    // division by zero. A uniform scale of 0.001 (determinant 1e-9) is still inverted.
    if (std::abs(det) < 1e-12f) return r;
    float inv = 1.0f / det;
    auto set = [&](int row, int col, float v) { r.m[col][row] = v * inv; };
    set(0, 0, a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1));
    set(0, 1, a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2));
    set(0, 2, a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1));
    set(1, 0, a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2));
    set(1, 1, a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0));
    set(1, 2, a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2));
    set(2, 0, a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    set(2, 1, a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1));
    set(2, 2, a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0));
    Vec3 t{m.m[3][0], m.m[3][1], m.m[3][2]};
    // The inverse must undo the translation after unscaling it: scale 2 with offset 6 inverts to
    // scale 0.5 with offset -3.
    Vec3 it = r.transformDir(t);
    r.m[3][0] = -it.x, r.m[3][1] = -it.y, r.m[3][2] = -it.z;
    return r;
}

// ---- Component ----

Engine& Component::engine() const {
    return owner_->scene().engine();
}

bool Component::isActiveAndEnabled() const {
    // OnEnable without OnDisable means enabled on an active object: the scene disables every component
    // of an object before it goes inactive or away, so the walk up the tree is needed only otherwise.
    if (enabledCalled_) return !destroyed_;
    // Reached also by passive components, which never get OnEnable; for them the flags and the
    // tree decide.
    return !destroyed_ && enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) owner_->scene().changed(*this);
    // Before Awake, or on an inactive object, only the flag is kept and no hook is due.
    if (destroyed_ || !owner_ || !awoken_ || !owner_->activeInHierarchy()) return;
    if (on)
        owner_->scene().enableComponent(*this);
    else
        owner_->scene().disableComponent(*this);
}

// Needs an attached component, as do the routine calls below: the scene is reached through owner_.
uint64_t Component::StartCoroutine(Routine routine, std::string_view name) {
    return owner_->scene().startRoutine(*this, std::move(routine), name);
}
void Component::StopCoroutine(std::string_view name) {
    owner_->scene().stopRoutines(*this, name, false);
}
void Component::StopCoroutineById(uint64_t id) {
    owner_->scene().stopRoutineId(*this, id);
}
void Component::StopAllCoroutines() {
    owner_->scene().stopRoutines(*this, {}, true);
}
bool Component::RestartRunningRoutine(std::string_view name) {
    return owner_->scene().restartRunning(*this, name);
}
bool Component::IsRoutineRunning(std::string_view name) const {
    return owner_->scene().routineRunning(*this, name);
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {
    ++scene_.objectCount_;
}

// Touches the scene's counter, so the scene must outlive its objects.
GameObject::~GameObject() {
    --scene_.objectCount_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return !destroyed_;
}

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    // Under an inactive parent the effective state stays off either way, so just the flag changes.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = on;
    scene_.activityChanged();
    scene_.changed(*this);
    if (!parentActive) return;
    if (on)
        scene_.activate(*this);
    else
        scene_.deactivate(*this);
}

// Adds to this object and all its ancestors, keeping each count equal to its subtree's total. The
// signed detour allows removal: 3 with delta -2 gives 1.
void GameObject::countInterface(int64_t delta) {
    for (GameObject* o = this; o; o = o->parent_)
        o->interfaceBelow_ = uint32_t(int64_t(o->interfaceBelow_) + delta);
}

void GameObject::countHooks(int64_t delta) {
    for (GameObject* o = this; o; o = o->parent_) o->hooksBelow_ = uint32_t(int64_t(o->hooksBelow_) + delta);
}

void GameObject::attach(std::shared_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    // Interface components are never passive; this must be settled before the hook count below
    // reads the flag.
    if (raw->interface_) countInterface(1), raw->passive_ = false;
    if (!raw->passive_) countHooks(1);
    components_.push_back(std::move(c));
    scene_.registerComponent(raw);
}

void GameObject::detachFromParent() {
    // The old ancestors lose the whole subtree's counts, while parent_ still leads to them. This
    // object keeps its own counts for the next parent.
    if (parent_ && interfaceBelow_ > 0) parent_->countInterface(-int64_t(interfaceBelow_));
    if (parent_ && hooksBelow_ > 0) parent_->countHooks(-int64_t(hooksBelow_));
    auto& list = parent_ ? parent_->children_ : scene_.roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    // Drops the tree's share of this object, so the caller must hold another one.
    if (it != list.end()) list.erase(it);
    parent_ = nullptr;
    scene_.activityChanged();
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_ || newParent == this) return;
    for (GameObject* o = newParent; o; o = o->parent_)
        if (o == this) return;  // would make a cycle
    // The world pose must be read while the old parent is still in place.
    Vec3 worldPos = transform_.position();
    Vec3 worldEuler = transform_.eulerAngles();
    bool wasActive = activeInHierarchy();
    auto self = shared_from_this();
    detachFromParent();
    parent_ = newParent;
    scene_.activityChanged();
    (newParent ? newParent->children_ : scene_.roots_).push_back(self);
    if (newParent && interfaceBelow_ > 0) newParent->countInterface(int64_t(interfaceBelow_));
    if (newParent && hooksBelow_ > 0) newParent->countHooks(int64_t(hooksBelow_));
    // Local values are unchanged but the world matrix is not, so caches here and below must see a
    // new stamp.
    transform_.touch();
    scene_.changed(*this);
    if (keepWorld) {
        // Position and rotation are restored, scale is not. World x=5 under an unrotated, unscaled
        // parent at x=2 becomes local x=3.
        transform_.setPosition(worldPos);
        transform_.setEulerAngles(worldEuler);
    }
    bool nowActive = activeInHierarchy();
    // Moving between two active parents, or two inactive ones, triggers no activation walk.
    if (wasActive != nowActive) {
        if (nowActive)
            scene_.activate(*this);
        else
            scene_.deactivate(*this);
    }
}

int GameObject::siblingIndex() const {
    auto& list = parent_ ? parent_->children_ : scene_.roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_.roots_;
    int cur = siblingIndex();
    if (cur < 0) return;
    auto self = list[size_t(cur)];
    list.erase(list.begin() + cur);
    // Clamped after the removal: with three siblings, index 5 becomes 2, the end of the remaining
    // two.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, self);
    scene_.changed(*this);
}

void GameObject::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

// Follows the first live child matching each part and never backtracks: if two children are named
// "a" and only the second has "b", "a/b" gives nullptr. An empty path also gives nullptr.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : cur->children_)
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

// A match deep below an earlier child wins over a later direct child; destroyed children are
// skipped with their subtrees.
GameObject* GameObject::FindDeep(std::string_view name) const {
    for (auto& ch : children_) {
        if (ch->destroyed_) continue;
        if (ch->name_ == name) return ch.get();
        if (auto* f = ch->FindDeep(name)) return f;
    }
    return nullptr;
}

void Destroy(GameObject* obj) {
    if (obj) obj->scene().queueDestroy(obj);
}

void Destroy(Component* c) {
    // A component not yet added to an object has no scene to queue it, so the call does nothing.
    if (c && c->owner_) c->owner_->scene().queueDestroy(c);
}

}  // namespace eng
