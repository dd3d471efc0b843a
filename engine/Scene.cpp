#include "engine/Scene.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace eng {

namespace {
// A failing hook is logged and the frame goes on, so one broken component cannot stop the game.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::error(e.what());
    } catch (...) {
        log::error("unknown exception in a component hook");
    }
}
}  // namespace

// Hooks may reshape the tree while it is walked, so a walk visits the children and components an object had
// when it was reached. Those lists are held on stacks the scene keeps (entries above `from` belong to this
// call; nested walks push above them and pop back), so a walk allocates nothing once the stacks have grown.
// Plain pointers are enough: nothing is freed before the end of FlushDestroyed (what is destroyed waits in
// the graveyards), and no walk runs across that point.
template <class T>
class Scene::Snapshot {
  public:
    Snapshot(std::vector<T*>& stack, const std::vector<std::shared_ptr<T>>& items)
        : stack_(stack), from_(stack.size()) {
        for (auto& item : items) stack_.push_back(item.get());
        to_ = stack_.size();
    }
    ~Snapshot() { stack_.resize(from_); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    size_t size() const { return to_ - from_; }
    // Read afresh each time: a nested walk may have moved the stack.
    T& operator[](size_t i) const { return *stack_[from_ + i]; }

  private:
    std::vector<T*>& stack_;
    size_t from_, to_;
};

template <class F>
void Scene::forEachComponentOf(GameObject& obj, F&& f) {
    Snapshot<Component> comps(componentStack_, obj.components_);
    for (size_t i = 0; i < comps.size(); ++i) f(comps[i]);
}

template <class F>
void Scene::forEachInTree(GameObject& obj, F&& f) {
    f(obj);
    Snapshot<GameObject> children(objectStack_, obj.children_);
    for (size_t i = 0; i < children.size(); ++i) forEachInTree(children[i], f);
}

bool Scene::holdsInterface(const GameObject& obj) {
    return obj.interfaceBelow_ > 0;
}

void Scene::noteInterfaceChange(const GameObject* obj) {
    InterfaceChangeLog& log = interfaceChanges_;
    if (log.overflowed) return;
    if (!obj) {
        log.overflowed = true;
        return;
    }
    // A label coming or going touches its two objects over and over: each is listed once.
    for (const auto& [raw, weak] : log.sites)
        if (raw == obj && !weak.expired()) return;
    if (log.sites.size() >= InterfaceChangeLog::kCapacity) {
        log.overflowed = true;
        log.sites.clear();
        return;
    }
    std::weak_ptr<const GameObject> weak = const_cast<GameObject*>(obj)->weak_from_this();
    if (weak.expired()) {
        log.overflowed = true;
        log.sites.clear();
        return;
    }
    log.sites.emplace_back(obj, std::move(weak));
}

// ---- per-frame passes ----

void Scene::PhaseList::add(Component& c) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), c.passOrder_,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    if (it != entries_.end() && it->order == c.passOrder_) {
        if (!it->c) --holes_;
        it->c = &c;
        return;
    }
    const size_t at = size_t(it - entries_.begin());
    entries_.insert(it, Entry{c.passOrder_, &c});
    if (walking_ > 0 && at <= cursor_) ++cursor_;
}

void Scene::PhaseList::remove(Component& c) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), c.passOrder_,
                               [](const Entry& e, uint64_t o) { return e.order < o; });
    if (it == entries_.end() || it->order != c.passOrder_ || !it->c) return;
    // The entry becomes a hole, compacted once the pass that walks the list is done. A pass may not run for
    // a long time (nothing draws the overlay of a headless run), so holes made outside a pass are also
    // compacted once they are a quarter of it; one at a time they would each move the rest of the list.
    it->c = nullptr;
    ++holes_;
    if (walking_ == 0 && holes_ * 4 > entries_.size()) compact();
}

void Scene::PhaseList::compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.c == nullptr; });
    holes_ = 0;
}

template <class F>
void Scene::PhaseList::run(F&& f) {
    ++walking_;
    for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_) {
        Component* c = entries_[cursor_].c;
        if (c && c->started_ && c->enabledCalled_ && !c->destroyed_) f(*c);
    }
    if (--walking_ == 0 && holes_ > 0) compact();
}

size_t Scene::passListCapacityInUse() const {
    return std::max(
        {updateList_.size(), fixedUpdateList_.size(), lateUpdateList_.size(), overlayList_.size()});
}

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() {
    DestroyAll();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_shared<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    structureChanged();
    if (parent && !parent->isDestroyed()) {
        obj->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        roots_.push_back(std::move(obj));
    }
    return raw;
}

GameObject* Scene::Instantiate(const Template& t, GameObject* parent) {
    GameObject* root;
    {
        BuildScope scope(*this);
        root = CreateObject(t.name, parent);
        if (t.build) t.build(*root);
    }
    return root;
}

void Scene::endBuild() {
    if (--buildDepth_ > 0) return;
    auto pending = std::move(pendingWake_);
    pendingWake_.clear();
    std::vector<std::shared_ptr<GameObject>> keep;
    for (auto* o : pending) keep.push_back(o->selfShared());
    for (auto& o : keep)
        if (!o->isDestroyed() && o->activeInHierarchy()) wake(*o);
}

void Scene::registerComponent(Component* c) {
    changed(*c);
    c->passOrder_ = ++nextPassOrder_;
    c->sceneSlot_ = components_.size();
    components_.push_back(c);
    if (auto known = knownSkips_.find(&typeid(*c)); known != knownSkips_.end())
        c->skipsPhases_ |= known->second;
    if (c->passive_) return;
    GameObject& owner = c->gameObject();
    if (buildDepth_ > 0) {
        pendingWake_.push_back(&owner);
        return;
    }
    if (!owner.activeInHierarchy()) return;
    if (!c->awoken_) {
        c->awoken_ = true;
        guarded([&] { c->Awake(); });
    }
    if (c->enabled_ && !c->destroyed_ && owner.activeInHierarchy() && !c->enabledCalled_) enableComponent(*c);
}

void Scene::wake(GameObject& obj) {
    wake(obj, false, activityStamp_ - 1);
}

// Whether the object is still active in the hierarchy is asked before every hook, since a hook may turn
// anything off. Walking up the tree each time is what a car's hundred parts cost most, so the answer is
// kept with the stamp it was learnt at and walked for again only once something turned on or off or moved;
// a child learns its own from its parent's while nothing has.
void Scene::wake(GameObject& obj, bool parentChainActive, uint64_t parentSeenAt) {
    if (obj.isDestroyed() || !obj.activeSelf() || obj.hooksBelow_ == 0) return;
    uint64_t seenAt = parentSeenAt;
    bool chainActive = parentChainActive;  // this object and every one above it active by themselves
    auto live = [&] {
        if (seenAt != activityStamp_) {
            seenAt = activityStamp_;
            chainActive = true;
            for (const GameObject* o = &obj; o; o = o->parent_)
                if (!o->activeSelf_) {
                    chainActive = false;
                    break;
                }
        }
        return chainActive && !obj.destroyed_;
    };
    forEachComponentOf(obj, [&](Component& c) {
        if (c.passive_ || c.destroyed_ || !live()) return;
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded([&] { c.Awake(); });
        }
        if (c.enabled_ && !c.destroyed_ && !c.enabledCalled_ && live()) enableComponent(c);
    });
    Snapshot<GameObject> children(objectStack_, obj.children_);
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i];
        if (!child.activeSelf() || child.hooksBelow_ == 0) continue;
        live();  // brings chainActive up to date for the child
        wake(child, chainActive && child.activeSelf_, seenAt);
    }
}

void Scene::activate(GameObject& obj) {
    if (buildDepth_ > 0) {
        pendingWake_.push_back(&obj);
        return;
    }
    wake(obj);
}

// Below an object that was off by itself before the walk began nothing is enabled and no routine runs,
// so the walk passes over it (a car's other paint shells and unfitted parts) as long as nothing turned on
// or off since; a hook that does so makes the rest of the walk visit everything.
// Nor is there anything to do below an object with no component but passive ones.
template <class F>
void Scene::forEachLiveInTree(GameObject& obj, uint64_t since, F&& f) {
    if (obj.hooksBelow_ == 0) return;
    f(obj);
    Snapshot<GameObject> children(objectStack_, obj.children_);
    for (size_t i = 0; i < children.size(); ++i) {
        GameObject& child = children[i];
        if (!child.activeSelf_ && activityStamp_ == since) continue;
        forEachLiveInTree(child, since, f);
    }
}

void Scene::deactivate(GameObject& obj) {
    forEachLiveInTree(obj, activityStamp_, [&](GameObject& o) {
        forEachComponentOf(o, [&](Component& c) {
            disableComponent(c);
            stopRoutines(c, {}, true);
        });
    });
}

void Scene::enableComponent(Component& c) {
    if (c.passive_) return;
    changed(c);
    c.enabledCalled_ = true;
    if (!(c.skipsPhases_ & Component::kUpdatePhase)) updateList_.add(c);
    if (!(c.skipsPhases_ & Component::kFixedUpdatePhase)) fixedUpdateList_.add(c);
    if (!(c.skipsPhases_ & Component::kLateUpdatePhase)) lateUpdateList_.add(c);
    if (!(c.skipsPhases_ & Component::kOverlayPhase)) overlayList_.add(c);
    guarded([&] { c.OnEnable(); });
    if (!c.started_) queueStart(c);
}

void Scene::disableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    changed(c);
    c.enabledCalled_ = false;
    // A component is in a pass's list exactly while it is enabled and its hook for that pass is not the
    // empty one.
    if (!(c.skipsPhases_ & Component::kUpdatePhase)) updateList_.remove(c);
    if (!(c.skipsPhases_ & Component::kFixedUpdatePhase)) fixedUpdateList_.remove(c);
    if (!(c.skipsPhases_ & Component::kLateUpdatePhase)) lateUpdateList_.remove(c);
    if (!(c.skipsPhases_ & Component::kOverlayPhase)) overlayList_.remove(c);
    guarded([&] { c.OnDisable(); });
}

void Scene::queueStart(Component& c) {
    if (c.startQueued_ || c.started_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(&c);
}

void Scene::RunPendingStarts() {
    // Components made by a Start are started in the same pass; the cap stops a runaway chain.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto* c : batch) {
            c->startQueued_ = false;
            if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            guarded([&] { c->Start(); });
        }
    }
}

// A component whose hook turns out to be the empty one leaves that pass for good, and so does its type.
void Scene::learnSkip(Component& c, uint8_t phase) {
    knownSkips_[&typeid(c)] |= phase;
}

void Scene::FixedUpdate() {
    fixedUpdateList_.run([&](Component& c) {
        guarded([&] { c.FixedUpdate(); });
        if (c.skipsPhases_ & Component::kFixedUpdatePhase)
            learnSkip(c, Component::kFixedUpdatePhase), fixedUpdateList_.remove(c);
    });
}

void Scene::Update() {
    updateList_.run([&](Component& c) {
        guarded([&] { c.Update(); });
        if (c.skipsPhases_ & Component::kUpdatePhase)
            learnSkip(c, Component::kUpdatePhase), updateList_.remove(c);
    });
}

void Scene::LateUpdate() {
    lateUpdateList_.run([&](Component& c) {
        guarded([&] { c.LateUpdate(); });
        if (c.skipsPhases_ & Component::kLateUpdatePhase)
            learnSkip(c, Component::kLateUpdatePhase), lateUpdateList_.remove(c);
    });
}

void Scene::Overlay() {
    overlayList_.run([&](Component& c) {
        guarded([&] { c.OnOverlay(); });
        if (c.skipsPhases_ & Component::kOverlayPhase)
            learnSkip(c, Component::kOverlayPhase), overlayList_.remove(c);
    });
}

void Scene::BroadcastFocus(bool focused) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (components_[i] && !components_[i]->passive_ && components_[i]->isActiveAndEnabled())
            guarded([&] { components_[i]->OnApplicationFocus(focused); });
}

void Scene::BroadcastPause(bool paused) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (components_[i] && !components_[i]->passive_ && components_[i]->isActiveAndEnabled())
            guarded([&] { components_[i]->OnApplicationPause(paused); });
}

void Scene::BroadcastQuit() {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i)
        if (components_[i] && !components_[i]->passive_ && components_[i]->isActiveAndEnabled())
            guarded([&] { components_[i]->OnApplicationQuit(); });
}

// ---- destruction ----

void Scene::queueDestroy(GameObject* obj) {
    if (obj->destroyed_ || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyObjects_.push_back(obj->selfShared());
}

void Scene::queueDestroy(Component* c) {
    if (c->destroyed_ || c->destroyPending_) return;
    c->destroyPending_ = true;
    destroyComponents_.push_back(c->selfShared());
}

void Scene::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    disableComponent(c);
    stopRoutines(c, {}, true);
    if (c.awoken_) guarded([&] { c.OnDestroy(); });
    stopRoutines(c, {}, true);  // OnDestroy may have started one
    c.destroyed_ = true;
    components_[c.sceneSlot_] = nullptr;
    ++componentHoles_;
    componentsDirty_ = true;
    changed(c);
}

void Scene::destroyNow(GameObject& obj) {
    if (obj.destroyed_) return;
    auto keep = obj.selfShared();
    forEachLiveInTree(obj, activityStamp_, [&](GameObject& o) {
        forEachComponentOf(o, [&](Component& c) { disableComponent(c); });
    });
    forEachInTree(obj, [&](GameObject& o) {
        forEachComponentOf(o, [&](Component& c) { destroyComponentNow(c); });
        o.destroyed_ = true;
        activityChanged();
    });
    obj.detachFromParent();
    structureChanged();
    graveyard_.push_back(std::move(keep));
}

void Scene::FlushDestroyed() {
    for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& w : comps)
            if (auto c = w.lock()) {
                destroyComponentNow(*c);
                auto& list = c->owner_->components_;
                if (std::erase_if(list, [&](auto& p) { return p.get() == c.get(); }) > 0) {
                    if (c->interface_) c->owner_->countInterface(-1);
                    if (!c->passive_) c->owner_->countHooks(-1);
                }
                componentGraveyard_.push_back(std::move(c));
            }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) destroyNow(*o);
    }
    if (componentsDirty_) {
        if (!pendingStart_.empty()) std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
        if (componentHoles_ * 4 > components_.size()) {
            std::erase(components_, nullptr);
            for (size_t i = 0; i < components_.size(); ++i) components_[i]->sceneSlot_ = i;
            componentHoles_ = 0;
        }
        componentsDirty_ = false;
    }
    // Memory goes only now that no list of ours points at it.
    graveyard_.clear();
    componentGraveyard_.clear();
    sweepRoutines();
}

void Scene::DestroyAll() {
    auto roots = roots_;
    for (auto& r : roots) queueDestroy(r.get());
    for (Shelf& shelf : shelves_)
        for (auto& o : shelf.objects) queueDestroy(o.get());
    FlushDestroyed();
    shelves_.clear();
}

// ---- parked trees ----

bool Scene::Park(GameObject& obj, std::string_view shelfName) {
    for (const GameObject* o = &obj; o; o = o->parent_)
        if (o->destroyed_ || o->destroyPending_) return false;
    if (Shelf* shelf = findShelf(shelfName)) {
        std::erase_if(shelf->objects, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
        if (shelf->objects.size() >= kShelfCapacity) return false;
    }
    std::shared_ptr<GameObject> keep = obj.selfShared();
    obj.SetActive(false);
    // A hook of the walk that turned it off may have destroyed it or moved it on, or parked something
    // else (which may move the shelves: the shelf is looked up again).
    if (obj.destroyed_ || obj.destroyPending_ || obj.activeSelf_) return false;
    Shelf* shelf = findShelf(shelfName);
    if (!shelf) shelf = &shelves_.emplace_back(Shelf{std::string(shelfName), {}});
    if (shelf->objects.size() >= kShelfCapacity) return false;
    obj.detachFromParent();
    changed(obj);  // an interface part leaving the tree, even one that was off, is a change of the interface
    shelf->objects.push_back(std::move(keep));
    return true;
}

Scene::Shelf* Scene::findShelf(std::string_view name) {
    for (Shelf& s : shelves_)
        if (s.name == name) return &s;
    return nullptr;
}

GameObject* Scene::Unpark(std::string_view shelfName, GameObject* parent) {
    if (parent && (parent->destroyed_ || parent->destroyPending_)) return nullptr;
    Shelf* shelf = findShelf(shelfName);
    if (!shelf) return nullptr;
    auto& objects = shelf->objects;
    for (size_t i = objects.size(); i-- > 0;) {
        GameObject& o = *objects[i];
        if (o.destroyed_) {
            objects.erase(objects.begin() + ptrdiff_t(i));
            continue;
        }
        if (o.destroyPending_) continue;  // goes at the end of the frame, then leaves the shelf
        if (o.activeSelf_) {
            // Turned on while parked (nothing of ours does): it is no longer fit to hand out, and it goes
            // the way of any other object.
            queueDestroy(&o);
            continue;
        }
        std::shared_ptr<GameObject> obj = std::move(objects[i]);
        objects.erase(objects.begin() + ptrdiff_t(i));
        GameObject* raw = obj.get();
        raw->parent_ = parent;
        (parent ? parent->children_ : roots_).push_back(std::move(obj));
        if (parent && raw->interfaceBelow_ > 0) parent->countInterface(int64_t(raw->interfaceBelow_));
        if (parent && raw->hooksBelow_ > 0) parent->countHooks(int64_t(raw->hooksBelow_));
        raw->transform_.touch();
        activityChanged();
        changed(*raw);
        return raw;
    }
    return nullptr;
}

size_t Scene::parkedCount(std::string_view shelfName) const {
    for (const Shelf& s : shelves_)
        if (s.name == shelfName)
            return size_t(std::count_if(s.objects.begin(), s.objects.end(),
                                        [](const std::shared_ptr<GameObject>& o) { return !o->destroyed_; }));
    return 0;
}

// ---- routines ----

size_t Scene::routineCount() const {
    size_t n = 0;
    for (auto& s : routines_)
        if (s && !s->stopped) ++n;
    return n;
}

std::unique_ptr<RoutineSlot> Scene::takeSlot() {
    if (spareSlots_.empty()) return std::make_unique<RoutineSlot>();
    std::unique_ptr<RoutineSlot> slot = std::move(spareSlots_.back());
    spareSlots_.pop_back();
    std::string keep = std::move(slot->name);
    *slot = RoutineSlot{};
    slot->name = std::move(keep);
    return slot;
}

uint64_t Scene::startRoutine(Component& owner, Routine routine, std::string_view name) {
    if (!routine.valid()) return 0;
    if (owner.destroyed_ || !owner.gameObject().activeInHierarchy()) {
        log::warnf("routine \"{}\" not started: its object \"{}\" is inactive", name,
                   owner.gameObject().name());
        return 0;
    }
    if (owner.passive_) {
        // From now on it takes part in the walks like any component (they stop its routines), woken and
        // enabled as they would have done it; its hooks are the empty ones.
        owner.passive_ = false;
        owner.gameObject().countHooks(1);
        owner.awoken_ = true;
        if (owner.enabled_) enableComponent(owner);
    }
    std::unique_ptr<RoutineSlot> slot = takeSlot();
    RoutineSlot* s = slot.get();
    s->id = ++nextRoutineId_;
    s->owner = &owner;
    s->name.assign(name);
    s->handle = routine.release();
    s->index = routines_.size();
    routines_.push_back(std::move(slot));
    owner.routineSlots_.push_back(s);
    uint64_t id = s->id;
    if (!step(*s)) killSlot(*s);
    return id;
}

bool Scene::step(RoutineSlot& slot) {
    slot.running = true;
    ++routinePassDepth_;
    RoutineSlot* outer = std::exchange(stepping_, &slot);
    slot.handle.resume();
    stepping_ = outer;
    --routinePassDepth_;
    slot.running = false;
    auto& promise = slot.handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log::error(e.what());
        } catch (...) {
            log::errorf("routine \"{}\" failed", slot.name);
        }
        promise.error = nullptr;
        return false;
    }
    if (slot.stopped || slot.handle.done()) return false;
    slot.suspendedFrame = engine_.time().frameCount;
    slot.waitSeconds = promise.wait == Routine::promise_type::Wait::Seconds;
    slot.resumeAt = engine_.time().time + promise.seconds;
    return true;
}

void Scene::killSlot(RoutineSlot& slot) {
    if (!slot.stopped) {
        slot.stopped = true;
        std::erase(slot.owner->routineSlots_, &slot);
    }
    if (!slot.running && slot.handle) {
        // Destroying the frame runs its locals' destructors, which may stop further routines.
        auto h = slot.handle;
        slot.handle = {};
        ++finishedSlots_;
        h.destroy();
    }
}

void Scene::ResumeRoutines() {
    ++routinePassDepth_;
    const int64_t frame = engine_.time().frameCount;
    const double now = engine_.time().time;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot* s = routines_[i].get();
        if (!s || s->stopped || s->running || frame <= s->suspendedFrame) continue;
        if (s->waitSeconds && now < s->resumeAt) continue;
        if (!step(*s)) killSlot(*s);
    }
    --routinePassDepth_;
    sweepRoutines();
}

// Oldest first, as they were started. Ending a routine runs its locals' destructors, which may stop or start
// routines of this component too, so the search starts over after each one.
void Scene::stopRoutines(Component& owner, std::string_view name, bool all) {
    for (;;) {
        RoutineSlot* hit = nullptr;
        for (RoutineSlot* s : owner.routineSlots_)
            if (all || s->name == name) {
                hit = s;
                break;
            }
        if (!hit) return;
        killSlot(*hit);
    }
}

// What stopping the name and starting a fresh copy would do, for a copy that carries on from where the
// running one stands: the other copies stop (in their order, as the stop would find them), and this one
// takes the new copy's place, at the back of the running order with the next id. Its old place is left
// empty, read as a finished slot, as the stopped copy's would be.
bool Scene::restartRunning(Component& owner, std::string_view name) {
    RoutineSlot* self = stepping_;
    if (!self || self->owner != &owner || self->stopped || self->name != name) return false;
    auto& mine = owner.routineSlots_;
    while (mine.size() > 1) {  // a stage clock usually runs alone on its component
        RoutineSlot* other = nullptr;
        for (RoutineSlot* s : mine)
            if (s != self && s->name == name) {
                other = s;
                break;
            }
        if (!other) break;
        killSlot(*other);
        if (self->stopped) return false;  // a destructor stopped it meanwhile: nothing to carry on
    }
    // The place it leaves stays empty (the pass and the sweep read an empty place as a finished slot).
    ++finishedSlots_;
    std::unique_ptr<RoutineSlot> moved = std::move(routines_[self->index]);
    self->index = routines_.size();
    routines_.push_back(std::move(moved));
    self->id = ++nextRoutineId_;
    if (mine.back() != self) {
        std::erase(mine, self);
        mine.push_back(self);
    }
    return true;
}

void Scene::stopRoutineId(Component& owner, uint64_t id) {
    for (RoutineSlot* s : owner.routineSlots_)
        if (s->id == id) {
            killSlot(*s);
            return;
        }
}

bool Scene::routineRunning(const Component& owner, std::string_view name) const {
    for (const RoutineSlot* s : owner.routineSlots_)
        if (s->name == name) return true;
    return false;
}

// Finished slots wait in the list (the pass skips them) until they are a quarter of it: cars leave one
// behind every frame, and closing up the list each time would walk all of it.
void Scene::sweepRoutines() {
    if (routinePassDepth_ > 0 || finishedSlots_ * 4 <= routines_.size()) return;
    finishedSlots_ = 0;
    auto finished = [](const std::unique_ptr<RoutineSlot>& s) {
        return !s || (s->stopped && !s->running && !s->handle);
    };
    auto keep = std::find_if(routines_.begin(), routines_.end(), finished);
    for (auto it = keep; it != routines_.end(); ++it) {
        if (finished(*it)) {
            if (*it) spareSlots_.push_back(std::move(*it));
        } else {
            (*it)->index = size_t(keep - routines_.begin());
            *keep++ = std::move(*it);
        }
    }
    routines_.erase(keep, routines_.end());
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->isDestroyed() || r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (auto* f = r->Find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* Scene::FindDeep(std::string_view name) const {
    for (auto& r : roots_) {
        if (r->isDestroyed()) continue;
        if (r->name() == name) return r.get();
        if (auto* f = r->FindDeep(name)) return f;
    }
    return nullptr;
}

}  // namespace eng
