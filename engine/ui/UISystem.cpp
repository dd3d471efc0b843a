/*
 * Collects the graphics under active canvases into flat batches in drawing order, then uses them
 * both to paint and to find what a pointer touches. build() starts at the top canvases and visit()
 * walks down, carrying frame, clip, alpha and group flags. ProcessInput builds such a collection,
 * turns mouse and touches into samples and sends press, drag, click and hover events to handlers.
 * Draw rebuilds it, refreshes the controls and paints. Those two share frame_, while the raycast
 * queries fill query_, so a query made from an event handler leaves the running pass's collection
 * intact.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace eng {

namespace {

// The nearest object from `from` upwards with an enabled component implementing H.
template <class H>
GameObject* handlerObject(GameObject* from) {
    // The search includes `from` itself, and a null start (a pointer over nothing) simply yields
    // nullptr.
    for (GameObject* o = from; o; o = o->parent())
        for (auto& c : o->components())
            if (!c->isDestroyed() && c->enabled() && dynamic_cast<H*>(c.get())) return o;
    return nullptr;
}

// Calls every enabled H on obj (the list is copied: a handler may add or remove components).
template <class H, class F>
void execute(GameObject* obj, F&& f) {
    // A handler called earlier in the same dispatch may have destroyed or deactivated the target.
    if (!obj || obj->isDestroyed() || !obj->activeInHierarchy()) return;
    auto comps = obj->components();
    for (auto& c : comps) {
        // Checked per component at call time, since a handler that just ran can disable or destroy
        // one further along in the copy.
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c.get())) f(*h);
    }
}

// Either interface is enough: an object with just an exit handler must still be tracked as hovered
// to be told when the pointer leaves.
bool hasHoverHandler(GameObject& o) {
    for (auto& c : o.components())
        if (!c->isDestroyed() && c->enabled() &&
            (dynamic_cast<IPointerEnterHandler*>(c.get()) || dynamic_cast<IPointerExitHandler*>(c.get())))
            return true;
    return false;
}

// A null `o` gives false, which is how a press over nothing counts as outside the edited text
// field.
bool isSelfOrAncestor(const GameObject* ancestor, const GameObject* o) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// Rectangles that do not meet give a zero size, not a negative one: spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and width 0.
Rect intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The canvas a walk from the roots would stop at first on the way down to obj's canvas: obj's own first
// live canvas when no object above holds one; nullptr otherwise.
Canvas* topCanvasOf(GameObject& obj) {
    auto firstCanvas = [](const GameObject& o) -> Canvas* {
        for (auto& c : o.components())
            if (!c->isDestroyed())
                if (auto* cv = dynamic_cast<Canvas*>(c.get())) return cv;
        return nullptr;
    };
    for (GameObject* p = obj.parent(); p; p = p->parent())
        if (firstCanvas(*p)) return nullptr;
    return firstCanvas(obj);
}

bool overlaps(Rect a, Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) {
    // The callback captures this, so the token is kept for the destructor to unregister it.
    afterInputToken_ = engine_.afterInput.add([this](Input& in) { injectInput(in); });
}

UISystem::~UISystem() {
    engine_.afterInput.remove(afterInputToken_);
}

// ---- reference canvas

// Every layout step up to a canvas asks for these: they are worked out again only when the output's size
// has changed.
const UISystem::Root& UISystem::root() const {
    const Vec2 s = engine_.platform().renderer().outputSize();
    if (root_.valid && s.x == root_.output.x && s.y == root_.output.y) return root_;
    Root& r = root_;
    r.valid = true;
    r.output = s;
    // The smaller ratio makes the whole reference canvas fit. An output of 1920 x 1080 gives
    // min(2.667, 0.84375) = 0.84375; 720 x 1600 gives min(1, 1.25) = 1.
    const float k = std::min(s.x / kReferenceWidth, s.y / kReferenceHeight);
    // An output of zero size would give a scale of 0 and a division by zero in the height below.
    r.scale = k > 0 ? k : 1.0f;
    // Whole reference pixels, so that a layout keeps its pixel grid.
    const float h = std::floor(s.y / r.scale + 0.01f);
    // The 0.01 added before flooring keeps a quotient that rounding left just under a whole number
    // from losing a pixel. The max holds the height at 1280 when the output is empty.
    r.size = {kReferenceWidth, std::max(kReferenceHeight, h)};
    r.frame = UIFrame{};
    r.frame.a = r.frame.d = r.scale;
    // Centres the canvas: at 1920 x 1080 it is 607.5 pixels wide on screen, leaving 656.25 on
    // either side.
    r.frame.tx = (s.x - r.size.x * r.scale) / 2;
    r.frame.ty = (s.y - r.size.y * r.scale) / 2;
    r.frame.size = r.size;
    return r;
}

float UISystem::canvasScale() const {
    return root().scale;
}

Vec2 UISystem::canvasSize() const {
    return root().size;
}

UIFrame UISystem::rootFrame() const {
    return root().frame;
}

Vec2 UISystem::CanvasToScreen(Vec2 ref) const {
    return rootFrame().apply(ref);
}

// The result of toLocal needs no check because root() replaces a zero scale by 1. Points in the
// side bands give coordinates outside the canvas.
Vec2 UISystem::ScreenToCanvas(Vec2 screen) const {
    Vec2 l;
    rootFrame().toLocal(screen, l);
    return l;
}

// ---- collecting the interface

namespace {
// Marks a type without a UIBehaviour part. Zero cannot serve, as it is a valid offset.
constexpr std::ptrdiff_t kNotUI = PTRDIFF_MIN;
}

UIBehaviour* UISystem::asUI(Component* c) {
    // The UIBehaviour part of an object sits at the same offset in every object of one dynamic type.
    const std::type_info* type = &typeid(*c);
    // A small table indexed by the type's address answers repeated lookups; a colliding type just
    // overwrites the slot and falls back to the map.
    RecentType& recent = recentTypes_[(reinterpret_cast<uintptr_t>(type) >> 4) % kRecentTypes];
    if (recent.type != type) {
        auto it = uiOffsets_.find(type);
        if (it == uiOffsets_.end()) {
            auto* u = dynamic_cast<UIBehaviour*>(c);
            // The dynamic cast runs once per type, and a negative answer is stored too, so
            // ordinary components do not pay for it on later passes.
            std::ptrdiff_t off = u ? reinterpret_cast<char*>(u) - reinterpret_cast<char*>(c) : kNotUI;
            it = uiOffsets_.emplace(type, off).first;
        }
        recent = {type, it->second};
    }
    if (recent.offset == kNotUI) return nullptr;
    return reinterpret_cast<UIBehaviour*>(reinterpret_cast<char*>(c) + recent.offset);
}

// The stored rectangle is already cut by its ancestors' clips. Hit tests and drawing therefore
// need to look at one index rather than a chain.
int UISystem::addClip(Collection& c, int parentClip, Rect r) {
    if (parentClip >= 0) r = intersect(c.clips[size_t(parentClip)], r);
    c.clips.push_back(r);
    return int(c.clips.size()) - 1;
}

UISystem::Collection& UISystem::build(Scene& scene, bool forDrawing, Collection& c) {
    // Batches are emptied, not removed, so their node storage is reused by later passes.
    // batchCount, not the vector's size, says how many are in use.
    for (size_t i = 0; i < c.batchCount; ++i) c.batches[i].nodes.clear();
    c.batchCount = 0;
    c.clips.clear();
    c.viewports.clear();
    c.selectables.clear();
    const Vec2 out = engine_.platform().renderer().outputSize();
    c.screenBounds = Rect{0, 0, out.x, out.y};
    // Only what lies in a canvas is interface: the pass starts at each top canvas on an active path, which
    // is where a walk down from the roots would first meet one (with nothing above it that matters).
    for (Canvas* canvas : Canvas::all()) {
        if (!canvas->attached() || canvas->isDestroyed()) continue;
        GameObject& obj = canvas->gameObject();
        if (&obj.scene() != &scene || !obj.activeOnPath()) continue;
        // A nested canvas is reached by the walk from the one above it; starting there as well
        // would collect its subtree twice.
        if (topCanvasOf(obj) != canvas) continue;
        visit(obj, Visit{}, forDrawing, c);
    }
    // Drawing order: sorting order, then creation; the raycast walks it backwards.
    std::stable_sort(c.batches.begin(), c.batches.begin() + long(c.batchCount),
                     [](const Batch& x, const Batch& y) {
                         // The walks address batches by index, so sorting has to wait until they
                         // have finished.
                         return x.order != y.order ? x.order < y.order : x.creation < y.creation;
                     });
    size_t n = 0;
    for (size_t i = 0; i < c.batchCount; ++i) n += c.batches[i].nodes.size();
    lastElementCount_ = n;
    return c;
}

// Depth first, with an object's own graphic stored before its children's, so children draw over it
// and are hit first. The Visit is passed by value: what an object changes reaches its descendants
// but not its siblings.
void UISystem::visit(GameObject& obj, Visit v, bool forDrawing, Collection& col) {
    if (!obj.activeSelf() || obj.isDestroyed()) return;
    RectTransform* rt = nullptr;
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;
    CanvasGroup* group = nullptr;
    ScrollRect* scroll = nullptr;
    bool mask = false;
    size_t selectablesBefore = col.selectables.size();
    for (auto& comp : obj.components()) {
        if (comp->isDestroyed()) continue;
        UIBehaviour* u = asUI(comp.get());
        if (!u) continue;
        uint32_t k = u->uiKind();
        if (k & UIBehaviour::kRectTransform) rt = static_cast<RectTransform*>(u);
        // Taken even when disabled, unlike the graphic, group, scroll view and mask, because a
        // disabled canvas has to hide its subtree below.
        if (k & UIBehaviour::kCanvas) canvas = static_cast<Canvas*>(u);
        if ((k & UIBehaviour::kGraphic) && !graphic && u->enabled()) graphic = static_cast<Graphic*>(u);
        if ((k & UIBehaviour::kCanvasGroup) && u->enabled()) group = static_cast<CanvasGroup*>(u);
        if ((k & UIBehaviour::kScrollRect) && u->enabled()) scroll = static_cast<ScrollRect*>(u);
        if ((k & UIBehaviour::kRectMask) && u->enabled()) mask = true;
        // The flag is provisional: a CanvasGroup on this object may come later in the component
        // list.
        if (forDrawing && (k & UIBehaviour::kSelectable))
            col.selectables.push_back({static_cast<Selectable*>(u), true});
    }

    bool rootCanvas = false;
    if (canvas) {
        if (!canvas->enabled()) {
            // Withdraws this object's controls, which were added before the canvas was known to be
            // off.
            col.selectables.resize(selectablesBefore);
            return;
        }
        // The outermost canvas opens a batch, and so does a nested one with overrideSorting. Other
        // nested canvases add to the batch they are in. A nested batch changes the drawing order
        // but still inherits clip, alpha and group flags.
        if (v.batch < 0 || canvas->overrideSorting) {
            if (col.batchCount == col.batches.size()) col.batches.emplace_back();
            Batch& b = col.batches[col.batchCount];
            b.order = canvas->sortingOrder;
            b.creation = canvas->creationIndex();
            b.nodes.clear();
            // Has to be read before v.batch is overwritten on the next line.
            rootCanvas = v.batch < 0;
            v.batch = int(col.batchCount++);
        }
    }
    if (v.batch < 0) {
        // Not inside a canvas: nothing to draw here, but a canvas may sit further down.
        col.selectables.resize(selectablesBefore);
        for (size_t i = 0; i < obj.childCount(); ++i) visit(*obj.child(i), v, forDrawing, col);
        return;
    }

    // A root canvas takes the reference frame even if it has a RectTransform. An object with
    // neither keeps its parent's frame, which makes it a plain group.
    if (rootCanvas)
        v.frame = rootFrame();
    else if (rt)
        v.frame = RectTransform::ChildFrame(v.frame, *rt);
    // Applied before the object's own controls and graphic are recorded, so a group affects its
    // own object too. Alphas multiply: 0.5 inside 0.5 gives 0.25.
    if (group) {
        v.alpha *= group->alpha;
        v.interactable = v.interactable && group->interactable;
        v.blocks = v.blocks && group->blocksRaycasts;
    }
    for (size_t i = selectablesBefore; i < col.selectables.size(); ++i)
        col.selectables[i].second = v.interactable;

    if (graphic) {
        // Drops the graphic alone; the walk goes on, since children may reach back into the clip.
        bool visible = v.clip < 0 || overlaps(col.clips[size_t(v.clip)], v.frame.bounds());
        if (visible) {
            Node n;
            n.obj = &obj;
            n.graphic = graphic;
            n.frame = v.frame;
            // This is the clip inherited from above. The object's own mask is added further down
            // and so does not cut its own graphic.
            n.clip = v.clip;
            n.alpha = v.alpha;
            n.raycast = graphic->raycastTarget && v.blocks;
            n.countsAsInterface = graphic->countsAsInterface;
            col.batches[size_t(v.batch)].nodes.push_back(n);
        }
    }

    // Clipping for the children: a mask, or the viewport of a scroll view above (or of this one).
    size_t viewportsBefore = col.viewports.size();
    bool clipsChildren = mask;
    // A scroll view higher up has registered this object as its viewport, so the clip starts here
    // and not at the scroll view.
    if (auto it = std::find(col.viewports.begin(), col.viewports.end(), &obj); it != col.viewports.end())
        clipsChildren = true;
    if (scroll) {
        RectTransform* view = scroll->viewRect();
        // Without a separate viewport the scroll view clips at its own rectangle. Otherwise the
        // viewport is noted for the walk to meet further down.
        if (!view || &view->gameObject() == &obj)
            clipsChildren = true;
        else
            col.viewports.push_back(&view->gameObject());
    }
    // Clips are screen-aligned, so a rotated mask clips to its bounding box.
    if (clipsChildren) v.clip = addClip(col, v.clip, v.frame.bounds());

    for (size_t i = 0; i < obj.childCount(); ++i) visit(*obj.child(i), v, forDrawing, col);
    // Forgets the viewports registered here, keeping the list limited to the scroll views above
    // the current object.
    col.viewports.resize(viewportsBefore);
}

bool UISystem::hitNode(const Collection& c, const Node& n, Vec2 screen) {
    if (!c.screenBounds.contains(screen)) return false;
    if (n.clip >= 0 && !c.clips[size_t(n.clip)].contains(screen)) return false;
    return n.frame.contains(screen);
}

// Runs backwards through batches and nodes, so the graphic drawn last wins.
GameObject* UISystem::topHit(const Collection& c, Vec2 screen) {
    for (size_t b = c.batchCount; b-- > 0;) {
        auto& nodes = c.batches[b].nodes;
        for (size_t i = nodes.size(); i-- > 0;)
            if (nodes[i].raycast && hitNode(c, nodes[i], screen)) return nodes[i].obj;
    }
    return nullptr;
}

// ---- raycasts

std::vector<GameObject*> UISystem::RaycastAll(Vec2 screen) {
    // Filled from the topmost target down.
    std::vector<GameObject*> out;
    if (!engine_.hasScene()) return out;
    const Collection& c = build(engine_.scene(), false, query_);
    for (size_t b = c.batchCount; b-- > 0;) {
        auto& nodes = c.batches[b].nodes;
        for (size_t i = nodes.size(); i-- > 0;)
            if (nodes[i].raycast && hitNode(c, nodes[i], screen)) out.push_back(nodes[i].obj);
    }
    return out;
}

GameObject* UISystem::RaycastTop(Vec2 screen) {
    if (!engine_.hasScene()) return nullptr;
    return topHit(build(engine_.scene(), false, query_), screen);
}

// Asks whether some counting target lies under the point, not whether the topmost one counts. A
// graphic with countsAsInterface off does not hide one beneath it.
bool UISystem::IsPointerOverUI(Vec2 screen) {
    if (!engine_.hasScene()) return false;
    const Collection& c = build(engine_.scene(), false, query_);
    for (size_t b = c.batchCount; b-- > 0;)
        for (auto& n : c.batches[b].nodes)
            if (n.raycast && n.countsAsInterface && hitNode(c, n, screen)) return true;
    return false;
}

bool UISystem::IsPointerOverUI() {
    Input& in = engine_.input();
    // With fingers on the screen the mouse position is ignored; one collection then serves the
    // tests of the touches.
    if (in.touchCount() == 0) return IsPointerOverUI(in.mousePosition());
    if (!engine_.hasScene()) return false;
    const Collection& c = build(engine_.scene(), false, query_);
    for (auto& t : in.touches())
        for (size_t b = c.batchCount; b-- > 0;)
            for (auto& n : c.batches[b].nodes)
                if (n.raycast && n.countsAsInterface && hitNode(c, n, t.position)) return true;
    return false;
}

std::optional<Vec2> UISystem::ScreenCenter(GameObject* obj) {
    if (!obj || obj->isDestroyed() || !obj->activeInHierarchy()) return std::nullopt;
    auto* rt = obj->GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    UIFrame f = rt->frame();
    // The middle of the rectangle, which differs from the pivot point unless the pivot is (0.5,
    // 0.5).
    return f.apply({f.size.x / 2, f.size.y / 2});
}

bool UISystem::TapObject(GameObject* obj) {
    auto c = ScreenCenter(obj);
    if (!c) return false;
    // Hitting a descendant of obj counts as hitting obj. A covered point leads to a warning, yet
    // the tap is still queued and lands on whatever is on top.
    GameObject* top = RaycastTop(*c);
    if (!top || !isSelfOrAncestor(obj, top))
        log::warnf("tap on {}: the point ({}, {}) is covered by {}", obj->path(), c->x, c->y,
                   top ? top->path() : std::string("nothing"));
    bool touch = engine_.input().isMobilePlatform();
    // Press and release are separate steps, and injectInput feeds one per call, so they arrive in
    // different input rounds. True therefore means queued, not delivered.
    injected_.push_back({*c, true, touch});
    injected_.push_back({*c, false, touch});
    return true;
}

void UISystem::injectInput(Input& input) {
    if (injected_.empty()) return;
    InjectedStep s = injected_.front();
    injected_.pop_front();
    if (s.touch) {
        input.FeedTouch(0, s.position, s.down ? TouchPhase::Began : TouchPhase::Ended);
    } else {
        // The position goes in before the button, so that the press happens at the tapped point.
        input.FeedMouseMove(s.position);
        input.FeedMouseButton(0, s.down);
    }
}

// ---- pointer dispatch

UISystem::PointerState& UISystem::pointer(int id) {
    // Creates the state when an id is first seen. Finger states are erased after they lift, so a
    // reused id starts fresh, while the mouse's state persists along with its hover.
    for (auto& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

// A snapshot of the pointer's state at the time of the call. Callers must update the fields a
// handler should see before building it.
PointerEventData UISystem::eventData(const PointerState& p, Vec2 pos, Vec2 delta, GameObject* hit) const {
    PointerEventData e;
    e.pointerId = p.id;
    e.position = pos;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    e.current = hit;
    e.pressed = p.pressed.get();
    e.rawPressed = p.rawPressed.get();
    e.dragObject = p.drag.get();
    e.dragging = p.dragging;
    e.eligibleForClick = p.eligibleForClick;
    return e;
}

bool UISystem::hasPointerInput(const Input& input) const {
    if (input.touchCount() > 0 || input.mouseScrollDelta() != 0) return true;
    for (int b = 0; b < 3; ++b)
        if (input.GetMouseButtonDown(b) || input.GetMouseButton(b) || input.GetMouseButtonUp(b)) return true;
    // A held pointer keeps the passes running even when motionless, so a release or a finger that
    // disappears is noticed.
    for (auto& p : pointers_)
        if (p.down) return true;
    const Vec2 m = input.mousePosition();
    return !passDone_ || m.x != lastMouse_.x || m.y != lastMouse_.y;
}

bool UISystem::pointerQuiet(const Scene& scene, const Input& input) const {
    return !hasPointerInput(input) && scene.interfaceVersion() == lastStructure_;
}

// Ignores whether graphics are enabled or objects active. That errs towards answering true, which
// costs a pass but does not miss a target.
bool UISystem::holdsRaycastTarget(const GameObject& obj) {
    for (auto& comp : obj.components()) {
        if (comp->isDestroyed()) continue;
        if (UIBehaviour* u = asUI(comp.get());
            u && (u->uiKind() & UIBehaviour::kGraphic) && static_cast<Graphic*>(u)->raycastTarget)
            return true;
    }
    for (size_t i = 0; i < obj.childCount(); ++i)
        if (holdsRaycastTarget(*obj.child(i))) return true;
    return false;
}

// What a pass collects is the sum of what each object's tree adds, and a change of an object (or of one of
// its components) changes only what its own tree adds. A tree without raycast targets adds nothing the
// mouse can hit; one that lost the target the mouse rested on is the tree of that object. Going the other
// way, a change elsewhere cannot take away the topmost target nor put one above it.
bool UISystem::changesMissMouse(const Scene& scene) {
    // After a pass with touches, or one on another scene, there is no mouse result to carry over.
    if (!mouseSampled_ || &scene != lastScene_) return false;
    const Scene::InterfaceChangeLog& log = scene.interfaceChanges();
    // An overflowed log cannot be relied on to name each changed object.
    if (log.overflowed) return false;
    const PointerState* mouse = nullptr;
    for (auto& p : pointers_)
        if (p.id == kMousePointerId) mouse = &p;
    if (!mouse) return false;
    const GameObject* rested = mouse->lastHit.get();
    if (mouse->lastHit.raw() && !rested) return false;  // what it rested on went
    for (const auto& site : log.sites) {
        std::shared_ptr<const GameObject> obj = site.second.lock();
        // Gone with everything below it: what the mouse rested on was not among it (it is still there).
        if (!obj || obj->isDestroyed()) continue;
        // The change may have moved, hidden or clipped the object under the mouse, so it has to be
        // looked up again.
        if (rested && isSelfOrAncestor(obj.get(), rested)) return false;
        if (holdsRaycastTarget(*obj)) return false;
    }
    return true;
}

void UISystem::ProcessInput(Scene& scene, Input& input) {
    // With the pointer still and the interface's tree unchanged the pass would find what it found last time.
    if (pointerQuiet(scene, input)) return;
    if (!hasPointerInput(input) && changesMissMouse(scene)) {
        // Accepting the new version and emptying the log keeps these changes from being examined
        // again next time.
        lastStructure_ = scene.interfaceVersion();
        scene.clearInterfaceChanges();
        return;
    }
    passDone_ = true;
    lastMouse_ = input.mousePosition();
    // Recorded before any handler runs: interface changes made by handlers then differ from this
    // version and get a pass of their own.
    lastStructure_ = scene.interfaceVersion();
    lastScene_ = &scene;
    mouseSampled_ = input.touchCount() == 0;
    scene.clearInterfaceChanges();
    ++passes_;
    build(scene, false, frame_);
    std::vector<Sample> samples;
    for (auto& p : pointers_) p.seen = false;

    // Also true when the touch list is empty but a finger was down last time, so that its press
    // can be cancelled below.
    bool touchPointers = std::any_of(pointers_.begin(), pointers_.end(),
                                     [](const PointerState& p) { return p.id != kMousePointerId && p.down; });
    if (input.touchCount() > 0 || touchPointers) {
        for (auto& t : input.touches()) {
            Sample s;
            s.id = t.fingerId;
            s.position = t.position;
            bool known = false;
            for (auto& p : pointers_)
                if (p.id == t.fingerId && p.down) known = true;
            // A finger first seen in a later phase is treated as pressing now, so its release has
            // a press to belong to. A touch already ended on first sight gets both.
            s.pressNow = t.phase == TouchPhase::Began || !known;
            s.releaseNow = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            s.cancel = t.phase == TouchPhase::Canceled;
            samples.push_back(s);
        }
        // A finger that vanished without an end counts as cancelled where it was last seen.
        for (auto& p : pointers_)
            if (p.id != kMousePointerId && p.down &&
                std::none_of(samples.begin(), samples.end(), [&](const Sample& s) { return s.id == p.id; }))
                samples.push_back({p.id, p.position, false, true, true});
    }
    if (input.touchCount() == 0) {
        Sample s;
        s.id = kMousePointerId;
        s.position = input.mousePosition();
        PointerState& m = pointer(kMousePointerId);
        s.pressNow = input.GetMouseButtonDown(0) && !m.down;
        // Counting pressNow lets a click that starts and ends between two passes deliver both
        // press and release.
        s.releaseNow = input.GetMouseButtonUp(0) && (m.down || s.pressNow);
        // A release the platform never reported (the window lost the mouse) cancels the press.
        if (m.down && !s.pressNow && !input.GetMouseButton(0) && !input.GetMouseButtonUp(0))
            s.releaseNow = s.cancel = true;
        samples.push_back(s);
    }

    // Samples are tested against the collection built above, so changes made by one sample's
    // handlers do not alter what the next one hits.
    for (auto& s : samples) processSample(s);

    // The wheel goes to the scroll handler under the mouse.
    if (float w = input.mouseScrollDelta(); w != 0) {
        Vec2 pos = input.mousePosition();
        GameObject* hit = topHit(frame_, pos);
        // Searches upwards from the hit, so the wheel over an item inside a list reaches the
        // nearest scrolling ancestor.
        if (GameObject* h = handlerObject<IScrollHandler>(hit)) {
            PointerEventData e = eventData(pointer(kMousePointerId), pos, {}, hit);
            e.scrollDelta = {0, w};
            execute<IScrollHandler>(h, [&](IScrollHandler& x) { x.OnScroll(e); });
        }
    }

    // Touches that have ended leave no state behind.
    std::erase_if(pointers_, [](const PointerState& p) { return p.id != kMousePointerId && !p.down; });
}

// The order matters: hover is updated before the press, so enter comes before down, and movement
// is handled before the release, so a last jump past the drag threshold still turns the click into
// a drag.
void UISystem::processSample(const Sample& s) {
    GameObject* hit = topHit(frame_, s.position);
    PointerState& p = pointer(s.id);
    p.seen = true;
    if (s.pressNow) {
        updateHover(p, hit, false);
        press(p, hit, s.position);
    } else if (p.down) {
        move(p, s.position);
        updateHover(p, hit, false);
    } else {
        p.position = s.position;
        updateHover(p, hit, false);
    }
    if (s.releaseNow && p.down) {
        release(p, hit, s.position, s.cancel);
        // A lifted finger is no longer over anything, so what it hovered gets its exit. The mouse
        // keeps hovering.
        if (s.id != kMousePointerId) updateHover(p, nullptr, true);
    }
}

void UISystem::press(PointerState& p, GameObject* hit, Vec2 pos) {
    // A press anywhere outside the text field being edited ends the editing.
    if (InputField* f = focused_.get(); f && !isSelfOrAncestor(&f->gameObject(), hit))
        f->DeactivateInputField();

    p.down = true;
    p.position = p.pressPosition = pos;
    p.dragging = false;
    p.eligibleForClick = true;
    p.rawPressed = hit;
    GameObject* downObj = handlerObject<IPointerDownHandler>(hit);
    GameObject* clickObj = handlerObject<IPointerClickHandler>(hit);
    // Down, click and drag targets are found separately. For a button inside a scrolling list, the
    // press and click can belong to the button and the drag to the list.
    p.pressed = downObj ? downObj : clickObj;
    p.clickTarget = clickObj;
    p.drag = handlerObject<IDragHandler>(hit);
    if (downObj) {
        PointerEventData e = eventData(p, pos, {}, hit);
        execute<IPointerDownHandler>(downObj, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    }
}

void UISystem::move(PointerState& p, Vec2 pos) {
    // Taken before the stored position is overwritten.
    Vec2 delta = pos - p.position;
    p.position = pos;
    // The threshold is in reference pixels and the distance in screen pixels, hence the scale.
    // Distance is measured from the press point, so slow movement adds up.
    if (!p.dragging && (pos - p.pressPosition).length() >= kDragThreshold * canvasScale()) {
        // The click is lost even when nothing handles the drag.
        p.eligibleForClick = false;
        if (GameObject* d = p.drag.get()) {
            p.dragging = true;
            PointerEventData e = eventData(p, pos, delta, p.rawPressed.get());
            execute<IBeginDragHandler>(d, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
            // The pressed control lets go once its press has turned into someone else's drag.
            if (GameObject* pr = p.pressed.get(); pr && pr != d) {
                PointerEventData u = eventData(p, pos, delta, p.rawPressed.get());
                execute<IPointerUpHandler>(pr, [&](IPointerUpHandler& h) { h.OnPointerUp(u); });
                // Cleared so that release() does not send a second pointer-up.
                p.pressed = nullptr;
            }
        }
    }
    // Follows directly on the begin event, so the movement that crossed the threshold is also
    // delivered as the first drag step.
    if (p.dragging && (delta.x != 0 || delta.y != 0)) {
        PointerEventData e = eventData(p, pos, delta, p.rawPressed.get());
        execute<IDragHandler>(p.drag.get(), [&](IDragHandler& h) { h.OnDrag(e); });
    }
}

void UISystem::release(PointerState& p, GameObject* hit, Vec2 pos, bool cancel) {
    Vec2 delta = pos - p.position;
    p.position = pos;
    // Built before the state is reset, so the up, click and end-drag handlers still see the press
    // they belong to.
    PointerEventData e = eventData(p, pos, delta, hit);
    if (GameObject* pr = p.pressed.get())
        execute<IPointerUpHandler>(pr, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    if (!cancel && p.eligibleForClick) {
        // A click requires the nearest click handler under the release to be the one found at the
        // press. Sliding from a button's label to its background still clicks; ending on another
        // button does not.
        GameObject* clickObj = handlerObject<IPointerClickHandler>(hit);
        if (clickObj && clickObj == p.clickTarget.get())
            execute<IPointerClickHandler>(clickObj, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    }
    // Sent for cancelled presses too, so a begun drag gets its end as long as its object still
    // exists.
    if (p.dragging)
        if (GameObject* d = p.drag.get())
            execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    p.down = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.pressed = p.rawPressed = p.clickTarget = p.drag = nullptr;
}

void UISystem::updateHover(PointerState& p, GameObject* hit, bool leaveAll) {
    // A null hit does not take the shortcut: lastHit also reads as null once its object is gone,
    // and that object's hovered ancestors still need their exit.
    if (!leaveAll && p.lastHit.get() == hit && hit) return;
    p.lastHit = hit;
    std::vector<GameObject*> now;
    if (!leaveAll)
        for (GameObject* o = hit; o; o = o->parent())
            if (hasHoverHandler(*o)) now.push_back(o);
    PointerEventData e = eventData(p, p.position, {}, hit);
    // Leave from the innermost outwards, then enter from the outermost inwards.
    for (auto& r : p.hovered) {
        GameObject* o = r.get();
        // Objects in both lists get neither event, so moving between two children of a panel
        // leaves the panel hovered.
        if (o && std::find(now.begin(), now.end(), o) == now.end())
            execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    }
    for (size_t i = now.size(); i-- > 0;) {
        bool was = std::any_of(p.hovered.begin(), p.hovered.end(),
                               [&](const Ref<GameObject>& r) { return r == now[i]; });
        if (!was)
            execute<IPointerEnterHandler>(now[i], [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
    p.hovered.clear();
    // Stored innermost first, the order the exit loop relies on next time.
    for (GameObject* o : now) p.hovered.emplace_back(o);
}

InputField* UISystem::focusedInputField() const {
    return focused_.get();
}

void UISystem::setFocusedInputField(InputField* f) {
    InputField* old = focused_.get();
    if (old == f) return;
    // Stored before the old field is told, so code run by DeactivateInputField already sees the
    // new focus.
    focused_ = f;
    if (old) old->DeactivateInputField();
}

// ---- drawing

void UISystem::Draw(Scene& scene, Graphics& graphics) {
    Collection& c = build(scene, true, frame_);
    // The controls' tints for this frame (after every Update has set interactable flags).
    for (auto& [s, groupsInteractable] : c.selectables) s->Refresh(groupsInteractable);
    UIDrawContext ctx;
    ctx.canvasScale = canvasScale();
    // The whole pass stays inside the window; clips of masks and scroll views nest in it.
    graphics.PushClip(c.screenBounds);
    // Index of the mask clip currently pushed, -1 for none. It is switched just when a node needs
    // another, so runs of nodes under one mask share a push.
    int clip = -1;
    for (size_t b = 0; b < c.batchCount; ++b) {
        for (auto& n : c.batches[b].nodes) {
            // Skips painting alone; hit tests ignore alpha, so a fully faded graphic can still
            // take the pointer.
            if (n.alpha <= 0) continue;
            if (n.clip != clip) {
                // The old clip is popped before the new one goes on, since stored clips already
                // include their ancestors. At most one sits above the window's clip.
                if (clip >= 0) graphics.PopClip();
                clip = n.clip;
                if (clip >= 0) graphics.PushClip(c.clips[size_t(clip)]);
            }
            if (clip >= 0 && (c.clips[size_t(clip)].w <= 0 || c.clips[size_t(clip)].h <= 0)) continue;
            ctx.alpha = n.alpha;
            n.graphic->Draw(graphics, n.frame, ctx);
        }
    }
    // Balances the last mask clip before the window's own clip is popped.
    if (clip >= 0) graphics.PopClip();
    graphics.PopClip();
}

}  // namespace eng
