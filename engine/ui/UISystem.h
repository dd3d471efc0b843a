#pragma once
// The interface's event system: pointer dispatch to interface elements, the over-interface test, drawing of
// every canvas, and the reference-canvas <-> screen conversions.
//
// The interface is drawn and hit over the whole window. On a window of another shape than the reference
// canvas the world fills the bands beside the canvas, under what the interface lays out there (a bar's
// rounded ends, a shade made to cover the window with RectTransform::CoverWindow); a panel parked off the
// canvas (a closed drawer) stays unseen inside a RectMask that fills the canvas.
//
// Each ProcessInput (once a frame, before Update) takes the mouse (pointer -1, primary button) when no
// finger is down, and every touch (pointer = finger id) otherwise; each pointer is tracked on its own.
// The pointer hits the topmost raycast-target graphic under it: canvases with a higher sorting order first
// (ties: the later-created canvas), and inside a canvas later objects in hierarchy order above earlier
// ones. Events go to the nearest handler on the hit object or its ancestors (see PointerEvents.h):
//   press   -> OnPointerDown; the press belongs to that object (else to the nearest click handler)
//   release -> OnPointerUp to the press's object; OnPointerClick when the nearest click handler under the
//              release point is the one under the press and the pointer never moved more than
//              kDragThreshold reference pixels from the press point
//   moving beyond the threshold while pressed -> OnBeginDrag / OnDrag ... / OnEndDrag at the release, to the
//              nearest IDragHandler under the press (the pressed control gets its OnPointerUp at once)
//   hover   -> OnPointerEnter / OnPointerExit as the hit object changes (a touch leaves on release)
//   wheel   -> OnScroll to the nearest IScrollHandler under the mouse.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Engine;
class Scene;
class Input;
class Graphics;
class Graphic;
class Selectable;
class InputField;

class UISystem {
  public:
    // Movement (reference pixels) after which a press becomes a drag and no longer clicks.
    static constexpr float kDragThreshold = 10.0f;

    explicit UISystem(Engine& engine);
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;
    ~UISystem();

    // Reads this frame's pointer input and dispatches it to the elements under the pointer. A frame without
    // pointer input is left out unless the interface changed in a way that could put something else under
    // the resting mouse: an object or component came, went, turned on or off or moved in a tree that holds
    // a raycast target now, or the tree of what the mouse rested on (a label that cannot be hit, coming and
    // going elsewhere, changes nothing under it). Hover follows an interface that slides under a resting
    // mouse at the next such change.
    void ProcessInput(Scene& scene, Input& input);
    // Whether this frame brings the pointer pass anything to dispatch: a touch, a button, the wheel, a
    // pointer held down or a mouse that moved since the last pass.
    bool hasPointerInput(const Input& input) const;
    // Draws every canvas of the scene in sorting order.
    void Draw(Scene& scene, Graphics& graphics);

    // Any raycast target (that counts as interface) under the current pointer: the mouse position, or any
    // current touch. Answers for the interface as it is at the moment of the call.
    bool IsPointerOverUI();
    bool IsPointerOverUI(Vec2 screen);
    // Every raycast target under a screen point, topmost first.
    std::vector<GameObject*> RaycastAll(Vec2 screen);
    GameObject* RaycastTop(Vec2 screen);

    // The screen centre of an active interface object's rect; nothing for an inactive object or one without
    // a RectTransform.
    std::optional<Vec2> ScreenCenter(GameObject* obj);
    // Taps an object through the real input path: queues a press at its screen centre for the next frame's
    // input and the release for the frame after (as a touch on a mobile platform, else the mouse). False
    // when the object has no screen centre. A tap that something else covers reaches that something.
    bool TapObject(GameObject* obj);
    bool tapPending() const { return !injected_.empty(); }

    // Reference canvas (origin bottom-left, y up) <-> screen pixels. The canvas is 720 wide and 1280 tall
    // on a 9:16 window; a taller window makes it taller (see RectTransform.h).
    float canvasScale() const;
    Vec2 canvasSize() const;
    Vec2 CanvasToScreen(Vec2 ref) const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    // The frame of the reference canvas on screen.
    UIFrame rootFrame() const;

    // The text field being edited, if any (the platform shows an on-screen keyboard while there is one).
    InputField* focusedInputField() const;
    void setFocusedInputField(InputField* f);

    // Numbers of the latest interface pass, for tests and the diagnostics overlay.
    size_t lastElementCount() const { return lastElementCount_; }
    // How many frames' pointer passes have collected the interface (the others found nothing to redo).
    uint64_t pointerPasses() const { return passes_; }

  private:
    struct Node {
        GameObject* obj = nullptr;
        Graphic* graphic = nullptr;
        UIFrame frame;
        int clip = -1;  // index into the collection's clips
        float alpha = 1;
        bool raycast = false;
        bool countsAsInterface = true;
    };
    struct Batch {
        int order = 0;
        uint64_t creation = 0;
        std::vector<Node> nodes;
    };
    struct Visit {
        UIFrame frame;
        int batch = -1;
        int clip = -1;
        float alpha = 1;
        bool interactable = true;
        bool blocks = true;
    };
    struct PointerState {
        int id = 0;
        bool down = false;
        bool seen = false;
        Vec2 position, pressPosition;
        Ref<GameObject> pressed, rawPressed, clickTarget, drag;
        bool dragging = false;
        bool eligibleForClick = false;
        Ref<GameObject> lastHit;
        std::vector<Ref<GameObject>> hovered;
    };
    struct Sample {
        int id = 0;
        Vec2 position;
        bool pressNow = false, releaseNow = false, cancel = false;
    };
    struct InjectedStep {
        Vec2 position;
        bool down = false;
        bool touch = false;
    };

    // One collected picture of the interface. The frame's passes use one, the queries another, so that a
    // handler or control asking a query in the middle of a pass leaves the pass's picture alone.
    struct Collection {
        std::vector<Batch> batches;
        size_t batchCount = 0;
        std::vector<Rect> clips;
        Rect screenBounds;                   // the whole window
        std::vector<GameObject*> viewports;  // scroll views' viewports below the object being visited
        std::vector<std::pair<Selectable*, bool>> selectables;
    };

    // Collects the scene's interface, batches sorted in drawing order.
    Collection& build(Scene& scene, bool forDrawing, Collection& into);
    void visit(GameObject& obj, Visit v, bool forDrawing, Collection& c);
    static int addClip(Collection& c, int parentClip, Rect r);
    static GameObject* topHit(const Collection& c, Vec2 screen);
    // The component as an interface component, or nullptr; one cast per component type, then a lookup.
    UIBehaviour* asUI(Component* c);
    static bool hitNode(const Collection& c, const Node& n, Vec2 screen);

    PointerState& pointer(int id);
    void processSample(const Sample& s);
    void press(PointerState& p, GameObject* hit, Vec2 pos);
    void move(PointerState& p, Vec2 pos);
    void release(PointerState& p, GameObject* hit, Vec2 pos, bool cancel);
    void updateHover(PointerState& p, GameObject* hit, bool leaveAll);
    PointerEventData eventData(const PointerState& p, Vec2 pos, Vec2 delta, GameObject* hit) const;
    void injectInput(Input& input);
    // No pointer input this frame and nothing in the tree changed since the last pass.
    bool pointerQuiet(const Scene& scene, const Input& input) const;
    // The interface's changes since the last pass (the scene's log of them) leave what lies under the
    // resting mouse as it was: none of them touched the tree of the object it rested on, and no tree they
    // touched holds a raycast target.
    bool changesMissMouse(const Scene& scene);
    bool holdsRaycastTarget(const GameObject& obj);

    // The reference canvas for one output size.
    struct Root {
        bool valid = false;
        Vec2 output;
        float scale = 1;
        Vec2 size;
        UIFrame frame;
    };
    const Root& root() const;

    Engine& engine_;
    mutable Root root_;
    uint64_t afterInputToken_ = 0;
    std::unordered_map<const std::type_info*, std::ptrdiff_t> uiOffsets_;  // per dynamic type; kNotUI if none
    // The offsets last looked up, by the type's address: a walk meets the same few types over and over.
    struct RecentType {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
    };
    static constexpr size_t kRecentTypes = 16;
    std::array<RecentType, kRecentTypes> recentTypes_{};
    Collection frame_, query_;
    std::vector<PointerState> pointers_;
    std::deque<InjectedStep> injected_;
    Ref<InputField> focused_;
    size_t lastElementCount_ = 0;
    bool passDone_ = false;
    Vec2 lastMouse_;
    uint64_t lastStructure_ = 0;
    uint64_t passes_ = 0;
    const Scene* lastScene_ = nullptr;  // of the last pass
    bool mouseSampled_ = false;         // the last pass hit-tested the mouse
};

}  // namespace eng
