/*
 * Turns anchors, pivots, offsets and local transforms into rectangles and screen placements. Sizes
 * are resolved by climbing to the nearest laying-out ancestor or the reference canvas. LayoutIn
 * computes a rectangle from a parent size, and ChildFrame combines it with scale and rotation into
 * an affine map; frame() chains those maps down from the root frame. Canvases register themselves
 * in a shared list on construction and leave it on destruction.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/UISystem.h"

namespace eng {

// Inverts the 2x2 part by its determinant. On failure `local` is left as the caller had it.
bool UIFrame::toLocal(Vec2 screen, Vec2& local) const {
    float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return false;
    float px = screen.x - tx, py = screen.y - ty;
    local = {(d * px - b * py) / det, (a * py - c * px) / det};
    return true;
}

// Testing in local space makes rotated rectangles exact. The upper edges are excluded, so
// neighbours sharing an edge do not both claim a point on it.
bool UIFrame::contains(Vec2 screen) const {
    Vec2 l;
    if (!toLocal(screen, l)) return false;
    return l.x >= 0 && l.y >= 0 && l.x < size.x && l.y < size.y;
}

Rect UIFrame::bounds() const {
    Vec2 p[4] = {apply({0, 0}), apply({size.x, 0}), apply({0, size.y}), apply({size.x, size.y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

float UIFrame::angleDegrees() const {
    return std::atan2(c, a) / kDegToRad;
}

// Column lengths give the scales. A frame with a = -1, d = 1 reads as a 180 degree angle with
// scale (1, -1), which is the same map.
Vec2 UIFrame::axisScale() const {
    float sx = std::sqrt(a * a + c * c);
    float sy = std::sqrt(b * b + d * d);
    // A mirrored frame keeps its sign on the y axis (the x axis carries the rotation).
    if (a * d - b * c < 0) sy = -sy;
    return {sx, sy};
}

Vec2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// Moves the lower-left corner and keeps the upper-right one, which must be read before sizeDelta
// changes. From the defaults, v = (-150, -50) gives max (50, 50), sizeDelta (200, 100) and
// anchoredPosition (-50, 0).
void RectTransform::setOffsetMin(Vec2 v) {
    Vec2 max = offsetMax();
    sizeDelta = max - v;
    anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::setOffsetMax(Vec2 v) {
    Vec2 min = offsetMin();
    sizeDelta = v - min;
    anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

void RectTransform::FillParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

void RectTransform::CoverWindow() {
    FillParent();
    setOffsetMin({-kWindowReach, -kWindowReach});
    setOffsetMax({kWindowReach, kWindowReach});
}

namespace {

bool isRootCanvasObject(const GameObject& obj) {
    auto* c = FindInterfacePart<Canvas>(obj, UIBehaviour::kCanvas);
    return c && c->isRootCanvas();
}

// The nearest ancestor that lays out its children: a RectTransform, skipping plain group objects, or a
// root canvas (the reference canvas). nullptr for the reference canvas.
const RectTransform* parentRect(const GameObject& obj) {
    for (GameObject* p = obj.parent(); p; p = p->parent()) {
        // Checked before the RectTransform, because a root canvas may carry one whose own values
        // must not take part in layout.
        if (isRootCanvasObject(*p)) return nullptr;
        if (auto* rt = FindInterfacePart<RectTransform>(*p, UIBehaviour::kRectTransform)) return rt;
    }
    return nullptr;
}

// The size of the rectangle the children of rt are laid out in (obj's reference canvas for nullptr).
Vec2 innerSize(const RectTransform* rt, const GameObject& obj) {
    if (!rt) return obj.scene().engine().ui().canvasSize();
    Rect r = rt->rect();
    // ChildFrame clamps its size the same way, so rect() and frame() agree on what children are
    // laid out in.
    return {std::max(r.w, 0.0f), std::max(r.h, 0.0f)};
}

}  // namespace

// Solves LayoutIn's size formula for sizeDelta: with anchors 0 to 1 in a parent 720 wide, a width
// of 600 stores -120.
void RectTransform::SetSize(Vec2 size) {
    Vec2 parent = innerSize(parentRect(gameObject()), gameObject());
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * parent.x,
                 size.y - (anchorMax.y - anchorMin.y) * parent.y};
}

// For a 720 wide parent, anchors 0 to 1, a centred pivot and sizeDelta -40, the width is 680, the
// pivot point 360 and the left edge 20. The size can come out negative here.
Rect RectTransform::LayoutIn(Vec2 parentSize) const {
    Vec2 amin{anchorMin.x * parentSize.x, anchorMin.y * parentSize.y};
    Vec2 amax{anchorMax.x * parentSize.x, anchorMax.y * parentSize.y};
    Vec2 size = (amax - amin) + sizeDelta;
    Vec2 ref{amin.x + (amax.x - amin.x) * pivot.x, amin.y + (amax.y - amin.y) * pivot.y};
    Vec3 extra = transform().localPosition();
    Vec2 p{ref.x + anchoredPosition.x + extra.x, ref.y + anchoredPosition.y + extra.y};
    return {p.x - size.x * pivot.x, p.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::rect() const {
    if (isRootCanvasObject(gameObject())) {
        Vec2 size = gameObject().scene().engine().ui().canvasSize();
        return {0, 0, size.x, size.y};
    }
    return LayoutIn(innerSize(parentRect(gameObject()), gameObject()));
}

UIFrame RectTransform::ChildFrame(const UIFrame& parent, const RectTransform& child) {
    Rect r = child.LayoutIn(parent.size);
    Vec2 size{std::max(r.w, 0.0f), std::max(r.h, 0.0f)};
    Vec2 pv{r.w * child.pivot.x, r.h * child.pivot.y};
    Vec2 pivotPoint{r.x + pv.x, r.y + pv.y};
    const Transform& t = child.transform();
    Vec3 s = t.localScale();
    float z = t.localEulerAngles().z;
    // Local map: translate to the pivot point, rotate, scale, then move the pivot to the origin.
    float la, lb, lc, ld;
    // Without rotation the off-diagonal terms are exact zeros, with no trigonometric rounding.
    if (z == 0) {
        la = s.x, lb = 0, lc = 0, ld = s.y;
    } else {
        float cs = std::cos(z * kDegToRad), sn = std::sin(z * kDegToRad);
        la = cs * s.x, lb = -sn * s.y, lc = sn * s.x, ld = cs * s.y;
    }
    // Chosen so that the local pivot pv maps onto pivotPoint whatever the rotation and scale.
    float ltx = pivotPoint.x - (la * pv.x + lb * pv.y);
    float lty = pivotPoint.y - (lc * pv.x + ld * pv.y);
    UIFrame f;
    // Parent map times local map: a point goes through the child's map first.
    f.a = parent.a * la + parent.b * lc;
    f.b = parent.a * lb + parent.b * ld;
    f.c = parent.c * la + parent.d * lc;
    f.d = parent.c * lb + parent.d * ld;
    f.tx = parent.a * ltx + parent.b * lty + parent.tx;
    f.ty = parent.c * ltx + parent.d * lty + parent.ty;
    f.size = size;
    return f;
}

// Recurses up to the root frame, so the cost grows with nesting depth.
UIFrame RectTransform::frame() const {
    const GameObject& obj = gameObject();
    if (isRootCanvasObject(obj)) return obj.scene().engine().ui().rootFrame();
    const RectTransform* parent = parentRect(obj);
    UIFrame pf = parent ? parent->frame() : obj.scene().engine().ui().rootFrame();
    return ChildFrame(pf, *this);
}

RectTransform& RectTransform::Of(GameObject& obj) {
    if (auto* rt = FindInterfacePart<RectTransform>(obj, kRectTransform)) return *rt;
    return *obj.AddComponent<RectTransform>();
}

namespace {
std::atomic<uint64_t> gCanvasCount{0};

// Built on first use, so a canvas constructed during static initialisation still finds a ready
// list.
std::vector<Canvas*>& canvases() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

Canvas::Canvas() : UIBehaviour(kCanvas), creationIndex_(++gCanvasCount) {
    canvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(canvases(), this);
}

const std::vector<Canvas*>& Canvas::all() {
    return canvases();
}

// A disabled canvas above still counts; a destroyed one does not.
bool Canvas::isRootCanvas() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (FindInterfacePart<Canvas>(*p, kCanvas)) return false;
    return true;
}

}  // namespace eng
