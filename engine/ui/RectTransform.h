#pragma once
// Interface layout: canvases and rectangle transforms.
//
// Reference canvas. Every root canvas (a Canvas with no Canvas above it) lays its children out on a
// reference canvas 720 wide and 1280 tall, scaled uniformly to fit the output,
// scale = min(width / 720, height / 1280), and centred; so the whole layout is always visible and keeps its
// proportions (a portrait 540 x 960 window shows it at 0.75; a wider window shows the world in the bands
// left and right, and whatever the interface lays out there: a bar's rounded ends, a shade that covers the
// window). A window taller than 9:16 makes the canvas taller instead, to the window's height in reference
// pixels (a 720 x 1600 phone: 720 x 1600), so what is anchored to the canvas's top or bottom sits at the
// window's edge and what fills it fills the window. All interface sizes and positions are in reference
// pixels.
//
// Rectangle layout (in the parent's rectangle, origin at its bottom-left corner, y up):
//   anchor box   = [anchorMin, anchorMax] x parent size
//   size         = anchor box size + sizeDelta
//   pivot point  = the anchor box point at `pivot` + anchoredPosition (+ the Transform's local x, y)
//   rect         = the rectangle of that size placed so that its own `pivot` fraction sits on the pivot point
// offsetMin / offsetMax are the distances of the rect's lower-left / upper-right corners from those of the
// anchor box, as another way to read and write anchoredPosition and sizeDelta.
//
// The object's Transform: localScale (x, y) scales the rect about its pivot and localEulerAngles.z rotates it
// (degrees, counter-clockwise) about its pivot, both carried down to the children. Its localPosition x, y is
// an extra offset of the pivot point in reference pixels, 0 unless a tween or the game moves it; layout
// itself lives in anchoredPosition. Objects without a RectTransform inside a canvas are plain groups: they
// take their parent's rectangle and their Transform is ignored.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

inline constexpr float kReferenceWidth = 720.0f;
inline constexpr float kReferenceHeight = 1280.0f;
// How far CoverWindow reaches past the parent on every side, in reference pixels: around a canvas filling
// the window's height that covers windows up to 12:1 wide.
inline constexpr float kWindowReach = 4000.0f;

// Base of the engine's interface components; lets the interface pass find them with one cast per component.
class UIBehaviour : public Component {
  public:
    enum Kind : uint32_t {
        kRectTransform = 1u << 0,
        kCanvas = 1u << 1,
        kGraphic = 1u << 2,
        kCanvasGroup = 1u << 3,
        kSelectable = 1u << 4,
        kScrollRect = 1u << 5,
        kRectMask = 1u << 6,
    };
    uint32_t uiKind() const { return kind_; }

  protected:
    explicit UIBehaviour(uint32_t kind) : kind_(kind) { markAsInterface(); }

  private:
    uint32_t kind_;
};

// The first live interface component of obj of that kind: what GetComponent<T> finds for T = RectTransform,
// Canvas, Graphic, ..., without a dynamic cast per component (layout asks this on every step up the tree).
template <class T>
T* FindInterfacePart(const GameObject& obj, uint32_t kind) {
    for (auto& c : obj.components())
        if (c->isInterface() && !c->isDestroyed())
            if (auto* u = static_cast<UIBehaviour*>(c.get()); u->uiKind() & kind) return static_cast<T*>(u);
    return nullptr;
}

// Where an element sits on the screen: an affine map from the element's own rectangle space (origin at its
// lower-left corner, reference pixels) to screen pixels, plus the rectangle's size.
struct UIFrame {
    float a = 1, b = 0, c = 0, d = 1;  // linear part, columns (a, c) and (b, d)
    float tx = 0, ty = 0;
    Vec2 size;

    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // The inverse map; false when the frame is degenerate (a zero scale).
    bool toLocal(Vec2 screen, Vec2& local) const;
    bool contains(Vec2 screen) const;
    // The screen-aligned bounding box of the rectangle.
    Rect bounds() const;
    // Rotation of the local x axis on screen (degrees, counter-clockwise) and the scale of each axis.
    float angleDegrees() const;
    Vec2 axisScale() const;
    // No rotation (a negative scale still counts as axis-aligned: a mirrored rectangle).
    bool axisAligned() const { return std::abs(b) < 1e-6f && std::abs(c) < 1e-6f; }
};

class RectTransform : public UIBehaviour {
  public:
    RectTransform() : UIBehaviour(kRectTransform) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    // Anchors at the corners of the parent and zero offsets: the rect fills its parent exactly.
    void FillParent();
    // FillParent reaching kWindowReach further on every side: on a child of something that fills the canvas
    // (a window's root) it covers the window of any shape, bands beside the canvas included; drawing and
    // the pointer stop at the window's edges.
    void CoverWindow();
    // Sets the size along both axes while keeping the anchors (sizeDelta adjusted for stretched anchors).
    void SetSize(Vec2 size);

    // The rectangle in the parent's rectangle space (origin its lower-left corner, reference pixels).
    Rect rect() const;
    // The laid-out rectangle for a parent of the given size.
    Rect LayoutIn(Vec2 parentSize) const;
    // The screen placement, and its screen-aligned bounding box in screen pixels (origin bottom-left, y up).
    UIFrame frame() const;
    Rect screenRect() const { return frame().bounds(); }

    // The rectangle transform of an object, added when missing.
    static RectTransform& Of(GameObject& obj);
    // The frame of a child laid out inside a parent frame.
    static UIFrame ChildFrame(const UIFrame& parent, const RectTransform& child);
};

// A root of interface drawing. Root canvases draw in sortingOrder (ties: in creation order); a canvas inside
// another draws with its parent unless overrideSorting is set, in which case it sorts on its own order.
// Switching the component off hides everything below it.
class Canvas : public UIBehaviour {
  public:
    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Every canvas in existence, in the order they were made (main thread only). The interface pass starts
    // from these instead of walking the whole world for them.
    static const std::vector<Canvas*>& all();

    int sortingOrder = 0;
    bool overrideSorting = false;

    uint64_t creationIndex() const { return creationIndex_; }
    // No Canvas above this one.
    bool isRootCanvas() const;

  private:
    uint64_t creationIndex_;
};

// Fades and blocks a whole subtree: alpha multiplies every graphic below; interactable false makes every
// control below non-interactable; blocksRaycasts false lets the pointer pass through every graphic below.
class CanvasGroup : public UIBehaviour {
  public:
    CanvasGroup() : UIBehaviour(kCanvasGroup) {}
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Clips the children of its object to its rectangle, for drawing and for the pointer.
class RectMask : public UIBehaviour {
  public:
    RectMask() : UIBehaviour(kRectMask) {}
};

}  // namespace eng
