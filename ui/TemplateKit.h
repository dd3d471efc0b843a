#pragma once
// Small builders the window templates share: placing an element on the reference canvas (with its pivot),
// a child placed so, a child filling its parent (or inset in it), plain and sliced images and pictures, a
// centred label, a button over its face, a click bound to a window's operation, the shade behind a window
// and the cream windows' close button; and the caption a window reads back from its button.
#include <string>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace uikit {

// Anchors the object at `anchor` of its parent, its `pivot` (its own middle unless said) at `pos`, with
// `size`.
inline eng::RectTransform& place(eng::GameObject& obj, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size,
                                 eng::Vec2 pivot = {0.5f, 0.5f}) {
    auto& rt = eng::RectTransform::Of(obj);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
}

// A new child of parent, placed as place() does.
inline eng::GameObject* child(eng::GameObject& parent, const std::string& name, eng::Vec2 anchor,
                              eng::Vec2 pos, eng::Vec2 size, eng::Vec2 pivot = {0.5f, 0.5f}) {
    eng::GameObject* obj = parent.scene().CreateObject(name, &parent);
    place(*obj, anchor, pos, size, pivot);
    return obj;
}
// The same anchored at the parent's middle.
inline eng::GameObject* child(eng::GameObject& parent, const std::string& name, eng::Vec2 pos,
                              eng::Vec2 size) {
    return child(parent, name, {0.5f, 0.5f}, pos, size);
}

// A new child of parent that covers it exactly.
inline eng::GameObject* filling(eng::GameObject& parent, const std::string& name) {
    eng::GameObject* obj = parent.scene().CreateObject(name, &parent);
    eng::RectTransform::Of(*obj).FillParent();
    return obj;
}
// A new child of parent stretched over it with its lower-left corner at offsetMin and its upper-right
// corner at offsetMax from the parent's (inward margins are positive, then negative).
inline eng::GameObject* inset(eng::GameObject& parent, const std::string& name, eng::Vec2 offsetMin,
                              eng::Vec2 offsetMax) {
    eng::GameObject* obj = parent.scene().CreateObject(name, &parent);
    auto& rt = eng::RectTransform::Of(*obj);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.setOffsetMin(offsetMin);
    rt.setOffsetMax(offsetMax);
    return obj;
}

inline eng::Image& image(eng::GameObject& obj, const std::string& sprite) {
    auto* img = obj.AddComponent<eng::Image>();
    img->sprite = sprite;
    return *img;
}

// A picture: the sprite keeps its proportions and lets the pointer through to what lies below.
inline eng::Image& picture(eng::GameObject& obj, const std::string& sprite) {
    auto* img = obj.AddComponent<eng::Image>();
    img->sprite = sprite;
    img->preserveAspect = true;
    img->raycastTarget = false;
    return *img;
}

// A button on the object whose presses tint `face`.
inline eng::Button& button(eng::GameObject& obj, eng::Graphic& face) {
    auto* b = obj.AddComponent<eng::Button>();
    b->targetGraphic = &face;
    return *b;
}

// Presses of b run window->method() while the window exists.
template <class W, class M>
void onClick(eng::Button* b, W* window, M method) {
    eng::Ref<W> ref(window);
    b->AddListener([ref, method] {
        if (W* w = ref.get()) (w->*method)();
    });
}

inline eng::Image& slicedImage(eng::GameObject& obj, const std::string& sprite, float border) {
    auto* img = obj.AddComponent<eng::Image>();
    img->sprite = sprite;
    img->type = eng::ImageType::Sliced;
    for (float& b : img->border) b = border;
    return *img;
}
// A sliced background or plate that lets the pointer through.
inline eng::Image& slicedPicture(eng::GameObject& obj, const std::string& sprite, float border) {
    eng::Image& img = slicedImage(obj, sprite, border);
    img.raycastTarget = false;
    return img;
}

inline eng::Text& label(eng::GameObject& obj, const std::string& text, int size, eng::Color color,
                        eng::TextAnchor align = eng::TextAnchor::MiddleCenter) {
    auto* t = obj.AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->minFontSize = 16;
    t->alignment = align;
    t->color = color;
    return *t;
}

// The dark veil over everything below a window, to the window's edges on a window of any shape; it also
// keeps the pointer off the floor and the bars.
inline eng::GameObject* shade(eng::GameObject& root, float alpha = 0.6f) {
    eng::GameObject* veil = root.scene().CreateObject("Shade", &root);
    eng::RectTransform::Of(*veil).CoverWindow();
    veil->AddComponent<eng::Image>()->color = {0.05f, 0.07f, 0.12f, alpha};
    return veil;
}

// The cream windows' close button: an orange rounded face with a white "X", centred at pos on the panel.
inline eng::Button* closeButton(eng::GameObject& panel, eng::Vec2 pos) {
    eng::GameObject* close = child(panel, "closeButton", pos, {88, 88});
    eng::Button* b = &button(*close, slicedImage(*close, "Images/images/903", 32));
    label(*child(*close, "Text", {0, 2}, {88, 88}), "X", 44, {1, 1, 1, 1});
    return b;
}

// Reading back what a template laid out: the first text below the object's children (the object's own
// components not counted), as a button's caption.
inline eng::Text* firstChildText(const eng::GameObject& obj) {
    for (const auto& c : obj.children())
        if (auto* t = c->GetComponentInChildren<eng::Text>(true)) return t;
    return nullptr;
}

}  // namespace uikit
