#pragma once
// Scene objects and components.
//
// Objects form a tree owned by their Scene. Destroy() is deferred to the end of the frame; code that
// keeps an object or component across frames holds a Ref, which reads as empty once it is gone.
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace eng {

class Scene;
class GameObject;
class Component;
class Engine;
struct RoutineSlot;

// A weak reference to an object or component that is empty once its target is destroyed. Read on the main
// thread only: the pointer is handed out after a check that the target is still there, without taking a
// share of it (read every frame by many components, so it stays cheap).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) {
            ptr_ = std::static_pointer_cast<T>(p->selfShared());
            raw_ = p;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.weak()), raw_(o.raw()) {}

    T* get() const {
        if (!raw_ || ptr_.expired() || raw_->isDestroyed()) return nullptr;
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    const std::weak_ptr<T>& weak() const { return ptr_; }
    // The target as it was set, without any check.
    T* raw() const { return raw_; }

  private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;
};

// Local position, Euler angles (degrees) and scale relative to the parent.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        if (!same(localPosition_, p)) localPosition_ = p, localDirty_ = true, touch();
    }
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e) {
        if (!same(localEuler_, e)) localEuler_ = e, localDirty_ = rotationDirty_ = true, touch();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        if (!same(localScale_, s)) localScale_ = s, localDirty_ = true, touch();
    }

    // For caches of what follows from the world matrix: a stamp of now, and whether neither this transform
    // nor one above it has changed (or moved in the tree) since a stamp was taken.
    static uint64_t stampNow() { return stamp_; }
    bool unchangedSince(uint64_t stamp) const;
    // The stamp of this transform's own last change (position, angles, scale, or a move in the tree): while
    // it stays, so do the local values, bit for bit.
    uint64_t changedAt() const { return changedAt_; }

    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Mat4 worldRotationMatrix() const;

    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 worldDegrees);
    Vec3 forward() const { return worldRotationMatrix().transformDir({0, 0, 1}).normalized(); }
    Vec3 right() const { return worldRotationMatrix().transformDir({1, 0, 0}).normalized(); }
    Vec3 up() const { return worldRotationMatrix().transformDir({0, 1, 0}).normalized(); }
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

    GameObject& gameObject() const { return owner_; }

  private:
    // Bit for bit: a value that only looks equal (-0 for 0) may still give another matrix.
    static bool same(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
    // The local matrix and the rotation part, made again only after a change: the world matrices multiply
    // the same cached factors in the same order, so they come out bit for bit as if made afresh.
    const Mat4& local() const;
    const Mat4& rotation() const;

    friend class GameObject;
    friend class Scene;
    void touch() { changedAt_ = ++stamp_; }

    GameObject& owner_;
    uint64_t changedAt_ = 0;
    inline static uint64_t stamp_ = 0;  // main thread only
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    mutable bool localDirty_ = true;
    mutable bool rotationDirty_ = true;
    mutable Mat4 local_;
    mutable Mat4 rotation_;
};

// Euler angles (z, then x, then y, degrees) of a rotation matrix.
Vec3 eulerFromMatrix(const Mat4& r);
Mat4 inverseAffine(const Mat4& m);

class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    // On an object yet (components are made first and then added to one).
    bool attached() const { return owner_ != nullptr; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }
    // One of the interface's own components (see markAsInterface).
    bool isInterface() const { return interface_; }

    // Routines run on this component's object: the first step runs inside the call.
    uint64_t StartCoroutine(Routine routine, std::string_view name = {});
    void StopCoroutine(std::string_view name);
    void StopCoroutineById(uint64_t id);
    void StopAllCoroutines();
    bool IsRoutineRunning(std::string_view name) const;
    // Called from inside the running routine named `name`: does what stopping that name and starting a
    // fresh copy of the routine would, for a copy that would carry on from exactly this point. The other
    // copies of the name stop, and this one takes the place of the new start (the back of the running
    // order, a new id) and runs on, without a new routine being made. False, changing nothing, when the
    // routine running now is not this component's routine of that name.
    bool RestartRunningRoutine(std::string_view name);

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The empty per-frame hooks tell the scene that this component has none of its own, and the scene
    // then leaves it out of that pass for good (an override must not call them).
    virtual void Update() { skipsPhases_ |= kUpdatePhase; }
    virtual void FixedUpdate() { skipsPhases_ |= kFixedUpdatePhase; }
    virtual void LateUpdate() { skipsPhases_ |= kLateUpdatePhase; }
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Diagnostics drawn above everything (frame-rate counter and the like).
    virtual void OnOverlay() { skipsPhases_ |= kOverlayPhase; }

    std::shared_ptr<Component> selfShared() { return shared_from_this(); }

    // The per-frame passes, as bits.
    static constexpr uint8_t kUpdatePhase = 1, kFixedUpdatePhase = 2, kLateUpdatePhase = 4, kOverlayPhase = 8;

    // The passes whose hook a component class T leaves as the empty one, known from its declarations: a
    // hook that T and its bases above Component do not declare is Component's own (its member pointer is
    // Component's). A pass whose hook has not run yet (the overlay of a run that draws nothing) would
    // otherwise keep every box and wheel of every car in its list.
    template <class T>
    static constexpr uint8_t EmptyHooksOf() {
        using Hook = void (Component::*)();
        constexpr bool update = requires {
            requires std::same_as<decltype(&T::Update), Hook>;
        };
        constexpr bool fixed = requires {
            requires std::same_as<decltype(&T::FixedUpdate), Hook>;
        };
        constexpr bool late = requires {
            requires std::same_as<decltype(&T::LateUpdate), Hook>;
        };
        constexpr bool overlay = requires {
            requires std::same_as<decltype(&T::OnOverlay), Hook>;
        };
        return uint8_t((update ? kUpdatePhase : 0) | (fixed ? kFixedUpdatePhase : 0) |
                       (late ? kLateUpdatePhase : 0) | (overlay ? kOverlayPhase : 0));
    }
    // A class T with none of the hooks of its own (a box or a wheel of a car): its components are left out
    // of the walks that turn objects on and off, since every hook they would call is the empty one.
    template <class T>
    static constexpr bool HasNoHooks() {
        using Hook = void (Component::*)();
        using FlagHook = void (Component::*)(bool);
        return EmptyHooksOf<T>() == (kUpdatePhase | kFixedUpdatePhase | kLateUpdatePhase | kOverlayPhase) &&
               requires {
            requires std::same_as<decltype(&T::Awake), Hook>;
            requires std::same_as<decltype(&T::OnEnable), Hook>;
            requires std::same_as<decltype(&T::OnDisable), Hook>;
            requires std::same_as<decltype(&T::Start), Hook>;
            requires std::same_as<decltype(&T::OnDestroy), Hook>;
            requires std::same_as<decltype(&T::OnApplicationFocus), FlagHook>;
            requires std::same_as<decltype(&T::OnApplicationPause), FlagHook>;
            requires std::same_as<decltype(&T::OnApplicationQuit), Hook>;
        };
    }

  protected:
    // For the interface's own components (rectangles, canvases, graphics, controls): a change to one is a
    // change of the interface, which the pointer pass then collects afresh.
    void markAsInterface() { interface_ = true; }

  private:
    friend class GameObject;
    friend class Scene;
    friend void Destroy(Component*);
    GameObject* owner_ = nullptr;
    bool interface_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool destroyPending_ = false;
    bool startQueued_ = false;
    uint8_t skipsPhases_ = 0;  // passes whose hook is the empty one
    // Of a class without hooks, not of the interface and running no routine: never woken, enabled or
    // started (every such hook is the empty one), so the walks that turn things on and off pass it by.
    // Starting a routine on it makes it an ordinary component for good.
    bool passive_ = false;
    uint64_t passOrder_ = 0;  // order of registration in the scene: the order of every pass
    size_t sceneSlot_ = 0;    // its place in the scene's list of components
    // The scene's slots of this component's live routines, oldest first: stopping or asking by name looks
    // only here, not through every routine of the scene.
    std::vector<RoutineSlot*> routineSlots_;
};

// dynamic_cast<T*>(c) for a component, remembered per dynamic type: screens look their parts up every
// frame, and a cast that fails walks the whole class tree comparing type names. No component class inherits
// virtually, so the distance from the Component part to the T part is one number per dynamic type.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t offset;  // kNot: not a T
    };
    static constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(*c);
    for (const Known& k : known)
        if (k.type == type)
            return k.offset == kNot ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset);
    T* t = dynamic_cast<T*>(c);
    known.push_back({type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNot});
    return t;
}

class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    std::string path() const;  // "Root/Child/Grandchild"

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    bool isDestroyed() const { return destroyed_; }
    bool isDestroyPending() const { return destroyPending_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return scene_; }

    GameObject* parent() const { return parent_; }
    // Moves this object under a new parent (nullptr: the scene root), at the end of its siblings.
    // With keepWorld the world position and rotation stay where they are.
    void SetParent(GameObject* newParent, bool keepWorld = false);
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // A child by name or by a "a/b/c" path below this object; nullptr when absent.
    GameObject* Find(std::string_view path) const;
    // The first object of that name anywhere below (depth first).
    GameObject* FindDeep(std::string_view name) const;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = c.get();
        c->skipsPhases_ |= Component::EmptyHooksOf<T>();
        c->passive_ = Component::HasNoHooks<T>();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    // This object and every one above it are active themselves and not destroyed.
    bool activeOnPath() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (!o->activeSelf_ || o->destroyed_) return false;
        return true;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Free-form data that scene builders and tools attach (a tag, a layer name).
    std::string tag;

    std::shared_ptr<GameObject> selfShared() { return shared_from_this(); }

  private:
    friend class Scene;
    friend class Component;
    void attach(std::shared_ptr<Component> c);
    void detachFromParent();

    Scene& scene_;
    std::string name_;
    Transform transform_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    GameObject* parent_ = nullptr;
    // Interface components in this object's list and in its children's, all the way down: whether a change
    // here is a change of the interface, without a walk below (a car turning its parts on and off).
    uint32_t interfaceBelow_ = 0;
    void countInterface(int64_t delta);
    // The same for components that are not passive: a walk that turns things on or off has nothing to do
    // below an object where this is 0 (a car's body, all boxes and wheels).
    uint32_t hooksBelow_ = 0;
    void countHooks(int64_t delta);
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

// Asked for by every component's every step: kept inline.
inline Transform& Component::transform() const {
    return owner_->transform();
}
inline Scene& Component::scene() const {
    return owner_->scene();
}

// Destroys an object (with everything below it) or a component at the end of this frame.
void Destroy(GameObject* obj);
void Destroy(Component* c);

}  // namespace eng
