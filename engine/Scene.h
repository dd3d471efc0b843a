#pragma once
// A scene owns its object tree and drives the components' lifecycle and routines.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace eng {

class Engine;

// One running routine of a component, as the scene schedules it.
struct RoutineSlot {
    uint64_t id = 0;
    size_t index = 0;  // its place in the scene's list
    Component* owner = nullptr;
    std::string name;
    Routine::Handle handle;
    bool stopped = false;
    bool running = false;
    bool waitSeconds = false;
    double resumeAt = 0;
    int64_t suspendedFrame = 0;
};

// Something that can produce a fresh object tree on request. The template itself is never placed
// in a scene; every Instantiate builds a new copy.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

class Scene {
  public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Engine& engine() const { return engine_; }

    // A new, empty object (under parent, or at the root).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // A fresh copy of a template. Its components wake up only once the whole tree is built.
    GameObject* Instantiate(const Template& t, GameObject* parent = nullptr);

    // While a build scope is open, new components wait with their creation hooks until it closes,
    // so a builder can set their fields first (as a scene file would).
    class BuildScope {
      public:
        explicit BuildScope(Scene& s) : s_(&s) { ++s_->buildDepth_; }
        ~BuildScope() {
            if (s_) s_->endBuild();
        }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
        // Closes the scope without waking what was built in it: for a scene thrown away before it ran.
        void Dismiss() {
            if (!s_) return;
            if (--s_->buildDepth_ == 0) s_->pendingWake_.clear();
            s_ = nullptr;
        }

      private:
        Scene* s_;
    };

    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    // By path from the root ("Canvas/TopBar/moneyText"); nullptr when absent.
    GameObject* Find(std::string_view path) const;
    GameObject* FindDeep(std::string_view name) const;
    template <class T>
    T* FindComponent() const {
        for (auto* c : components_)
            if (c && !c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (auto* c : components_)
            if (c && !c->isDestroyed())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // The frame's passes, called in order by Engine::Frame.
    void RunPendingStarts();
    void FixedUpdate();
    void Update();
    void ResumeRoutines();
    void LateUpdate();
    void FlushDestroyed();
    void Overlay();
    void BroadcastFocus(bool focused);
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Destroys everything now (scene change, shutdown), what is parked too.
    void DestroyAll();

    // Object trees kept for reuse (a car's body between two cars of its kind). A parked tree is turned off
    // and taken out of the scene's tree, so nothing finds, walks or draws it; the scene destroys it at its
    // end. False, changing nothing, when the shelf is full or the object is destroyed, about to be, or below
    // an object that is; then it stays where it is.
    bool Park(GameObject& obj, std::string_view shelf);
    // The tree parked last on that shelf, moved to the end of parent's children (the root without one) and
    // still off by itself, so it can be set up before it is turned on; nullptr when the shelf is empty.
    GameObject* Unpark(std::string_view shelf, GameObject* parent);
    static constexpr size_t kShelfCapacity = 8;
    // The trees on a shelf that are not destroyed.
    size_t parkedCount(std::string_view shelf) const;

    // Changes whenever objects or components come, go, turn on or off or move in the tree; never repeats,
    // not even across scenes.
    uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { structureVersion_ = ++structureStamp_; }
    // The same for the interface alone: changes that involve an interface component (one on the object,
    // or anywhere below an object that turns on or off or moves). Cars and other world objects coming
    // and going leave it as it is.
    uint64_t interfaceVersion() const { return interfaceVersion_; }
    void changed(const Component& c) {
        structureChanged();
        if (c.interface_) interfaceVersion_ = structureVersion_, noteInterfaceChange(c.owner_);
    }
    void changed(const GameObject& obj) {
        structureChanged();
        if (holdsInterface(obj)) interfaceVersion_ = structureVersion_, noteInterfaceChange(&obj);
    }
    static bool holdsInterface(const GameObject& obj);

    // Where the interface changed since the log was last cleared: the objects whose tree each change
    // touched (a change of an object or of one of its components reaches no further than its tree). A few
    // are kept; more than that and the log only says it overflowed. The pointer pass reads it to tell
    // whether a change could have put something else under a resting pointer.
    struct InterfaceChangeLog {
        static constexpr size_t kCapacity = 16;
        std::vector<std::pair<const GameObject*, std::weak_ptr<const GameObject>>> sites;
        bool overflowed = false;
    };
    const InterfaceChangeLog& interfaceChanges() const { return interfaceChanges_; }
    void clearInterfaceChanges() {
        interfaceChanges_.sites.clear();
        interfaceChanges_.overflowed = false;
    }

    size_t objectCount() const { return objectCount_; }
    size_t componentCount() const { return components_.size() - componentHoles_; }
    size_t routineCount() const;
    // Entries of the longest per-frame pass list, holes included (what the lists hold in memory).
    size_t passListCapacityInUse() const;

  private:
    friend class GameObject;
    friend class Component;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);

    // The components of one per-frame pass that are enabled on an active object, in registration order.
    // It changes on enable and disable, also while the pass walks it: an entry added behind the cursor
    // is reached in the same pass, as it would be in a walk over every component.
    class PhaseList {
      public:
        void add(Component& c);
        void remove(Component& c);
        template <class F>
        void run(F&& f);
        size_t size() const { return entries_.size(); }
        void compact();

      private:
        struct Entry {
            uint64_t order;
            Component* c;
        };
        std::vector<Entry> entries_;
        size_t cursor_ = 0;
        int walking_ = 0;
        size_t holes_ = 0;  // entries whose component has left
    };

    template <class T>
    class Snapshot;
    template <class F>
    void forEachComponentOf(GameObject& obj, F&& f);
    template <class F>
    void forEachInTree(GameObject& obj, F&& f);
    template <class F>
    void forEachLiveInTree(GameObject& obj, uint64_t since, F&& f);

    void endBuild();
    void registerComponent(Component* c);
    void wake(GameObject& obj);  // creation and enable hooks for an object that became active
    void wake(GameObject& obj, bool parentChainActive, uint64_t parentSeenAt);
    // Something turned on or off, moved in the tree or went (what activeInHierarchy reads).
    void activityChanged() { ++activityStamp_; }
    void activate(GameObject& obj);
    void deactivate(GameObject& obj);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void queueStart(Component& c);
    void queueDestroy(GameObject* obj);
    void queueDestroy(Component* c);
    void destroyNow(GameObject& obj);
    void destroyComponentNow(Component& c);

    uint64_t startRoutine(Component& owner, Routine routine, std::string_view name);
    bool step(RoutineSlot& slot);  // false once the routine has ended
    bool restartRunning(Component& owner, std::string_view name);
    void stopRoutines(Component& owner, std::string_view name, bool all);
    void stopRoutineId(Component& owner, uint64_t id);
    bool routineRunning(const Component& owner, std::string_view name) const;
    void killSlot(RoutineSlot& slot);
    // A fresh slot: a finished one reused (keeping its name's room) when there is one.
    std::unique_ptr<RoutineSlot> takeSlot();
    void sweepRoutines();

    Engine& engine_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    // Every live component, in creation order; a destroyed one leaves a hole (its slot is kept in the
    // component), closed up in bulk once the holes are a quarter of the list.
    std::vector<Component*> components_;
    size_t componentHoles_ = 0;
    // Per dynamic type, the passes whose hook turned out to be the empty one: later components of that
    // type never join those passes (a car's hundred box renderers would each join and leave them).
    inline static std::unordered_map<const std::type_info*, uint8_t> knownSkips_;  // main thread only
    void learnSkip(Component& c, uint8_t phase);
    PhaseList updateList_, fixedUpdateList_, lateUpdateList_, overlayList_;
    uint64_t nextPassOrder_ = 0;
    uint64_t structureVersion_ = 0;
    uint64_t interfaceVersion_ = 0;
    InterfaceChangeLog interfaceChanges_;
    void noteInterfaceChange(const GameObject* obj);
    inline static uint64_t structureStamp_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<std::weak_ptr<GameObject>> destroyObjects_;
    std::vector<std::weak_ptr<Component>> destroyComponents_;
    // In running order; an empty place reads as a finished slot.
    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    std::vector<std::unique_ptr<RoutineSlot>> spareSlots_;  // finished slots, reused with their name's room
    size_t finishedSlots_ = 0;  // finished slots still in routines_, swept out once they are a quarter
    std::vector<GameObject*> pendingWake_;
    std::vector<GameObject*> objectStack_;  // walks over the tree (see Snapshot)
    std::vector<Component*> componentStack_;
    struct Shelf {
        std::string name;
        std::vector<std::shared_ptr<GameObject>> objects;  // the last parked at the back
    };
    std::vector<Shelf> shelves_;
    Shelf* findShelf(std::string_view name);
    std::vector<std::shared_ptr<GameObject>> graveyard_;  // destroyed this frame, freed at its end
    std::vector<std::shared_ptr<Component>> componentGraveyard_;
    uint64_t nextRoutineId_ = 0;
    int buildDepth_ = 0;
    int routinePassDepth_ = 0;
    RoutineSlot* stepping_ = nullptr;  // the routine whose step runs now (innermost)
    size_t objectCount_ = 0;
    // Moves on whenever an object's activeInHierarchy may have changed: a walk that saw it unmoved since
    // it looked knows nothing turned on or off meanwhile.
    uint64_t activityStamp_ = 0;
    bool componentsDirty_ = false;
};

}  // namespace eng
