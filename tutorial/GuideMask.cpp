/*
 * Keeps four dark pieces laid out round a rectangle that may move or disappear. BuildGuideMask
 * creates the pieces and the side strips once; after that each LateUpdate calls Refresh, which
 * reads the hole's current rect and changes only the pieces' positions and sizes. Both rely on one
 * order in pieces: above, below, left, right.
 */
#include "tutorial/GuideMask.h"

#include <algorithm>
#include <string>

#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

const eng::Color kShade{0.02f, 0.04f, 0.09f, 0.66f};

void setPiece(eng::RectTransform* rt, float x0, float y0, float x1, float y1) {
    if (!rt) return;
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = {x0, y0};
    // Corners in the wrong order give an empty piece, not a negative size.
    rt->sizeDelta = {std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

void GuideMask::Refresh() {
    auto* own = gameObject().GetComponent<eng::RectTransform>();
    if (!own) return;
    const eng::Rect area = own->rect();
    const float w = area.w, h = area.h;
    eng::RectTransform* cut = hole.get();
    if (!cut || !cut->gameObject().activeInHierarchy()) {
        setPiece(pieces[0].get(), 0, 0, w, h);
        for (size_t i = 1; i < pieces.size(); ++i) setPiece(pieces[i].get(), 0, 0, 0, 0);
        return;
    }
    // The hole and the mask share a parent, which the mask fills: the hole's rect is in the mask's space.
    const eng::Rect r = cut->rect();
    // Clamped so that a hole reaching past the mask leaves no piece outside it. In a 600 x 1000
    // mask, a hole at (100, 200) sized 200 x 100 gives x 100 to 300 and y 200 to 300, so the left
    // piece is 100 x 100 and the right one 300 x 100.
    const float x0 = std::clamp(r.x, 0.0f, w), x1 = std::clamp(r.x + r.w, 0.0f, w);
    const float y0 = std::clamp(r.y, 0.0f, h), y1 = std::clamp(r.y + r.h, 0.0f, h);
    setPiece(pieces[0].get(), 0, y1, w, h);    // above
    setPiece(pieces[1].get(), 0, 0, w, y0);    // below
    setPiece(pieces[2].get(), 0, y0, x0, y1);  // left
    setPiece(pieces[3].get(), x1, y0, w, y1);  // right
}

GuideMask* BuildGuideMask(eng::GameObject& parent, const char* name) {
    eng::GameObject* obj = parent.scene().CreateObject(name, &parent);
    eng::RectTransform::Of(*obj).FillParent();
    auto* mask = obj->AddComponent<GuideMask>();
    static const char* kNames[4] = {"Above", "Below", "Left", "Right"};
    for (size_t i = 0; i < 4; ++i) {
        eng::GameObject* piece = parent.scene().CreateObject(kNames[i], obj);
        auto& rt = eng::RectTransform::Of(*piece);
        auto* image = piece->AddComponent<eng::Image>();
        image->color = kShade;
        mask->pieces[i] = &rt;
    }
    // Beside the canvas of a wide window the dimming goes on to the window's edges; these strips never move.
    for (float side : {0.0f, 1.0f}) {
        eng::GameObject* strip = parent.scene().CreateObject(side == 0 ? "BesideLeft" : "BesideRight", obj);
        auto& rt = eng::RectTransform::Of(*strip);
        rt.anchorMin = {side, 0};
        rt.anchorMax = {side, 1};
        // The strip's inner edge sits on the canvas edge: side 0 gives pivot 1 and grows left,
        // side 1 gives pivot 0 and grows right.
        rt.pivot = {1 - side, 0.5f};
        rt.anchoredPosition = {};
        rt.sizeDelta = {eng::kWindowReach, 2 * eng::kWindowReach};
        strip->AddComponent<eng::Image>()->color = kShade;
    }
    // No hole is set yet, so the first piece covers everything from the start.
    mask->Refresh();
    return mask;
}
