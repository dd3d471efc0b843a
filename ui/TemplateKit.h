#pragma once
// Small builders the window templates share: placing an element on the reference canvas (with its pivot),
// a child placed so, plain and sliced images, a centred label, a button over its face and a click bound to
// a window's operation.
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
inline eng::GameObject* child(eng::GameObject& parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos,
                              eng::Vec2 size) {
    eng::GameObject* obj = parent.scene().CreateObject(name, &parent);
    place(*obj, anchor, pos, size);
    return obj;
}
// The same anchored at the parent's middle.
inline eng::GameObject* child(eng::GameObject& parent, const char* name, eng::Vec2 pos, eng::Vec2 size) {
    return child(parent, name, {0.5f, 0.5f}, pos, size);
}

inline eng::Image& image(eng::GameObject& obj, const char* sprite) {
    auto* img = obj.AddComponent<eng::Image>();
    img->sprite = sprite;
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

inline eng::Image& slicedImage(eng::GameObject& obj, const char* sprite, float border) {
    auto* img = obj.AddComponent<eng::Image>();
    img->sprite = sprite;
    img->type = eng::ImageType::Sliced;
    for (float& b : img->border) b = border;
    return *img;
}

inline eng::Text& label(eng::GameObject& obj, const std::string& text, int size, eng::Color color) {
    auto* t = obj.AddComponent<eng::Text>();
    t->text = text;
    t->fontSize = size;
    t->minFontSize = 16;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = color;
    return *t;
}

}  // namespace uikit
