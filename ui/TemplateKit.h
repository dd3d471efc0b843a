#pragma once
// Small builders the window templates share: placing an element on the reference canvas, a sliced panel
// image and a centred label.
#include <string>

#include "engine/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace uikit {

// Anchors the object at `anchor` of its parent, centred on its own middle, at `pos` with `size`.
inline eng::RectTransform& place(eng::GameObject& obj, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
    auto& rt = eng::RectTransform::Of(obj);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return rt;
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
