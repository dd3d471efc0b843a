#pragma once
// What the facility panel's components do to a control each frame: find a button's own image and its first
// label, and switch a button on or off only when that changes.
#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

namespace panelcontrols {

inline eng::Image* ownImage(eng::Button* b) {
    return b ? b->gameObject().GetComponent<eng::Image>() : nullptr;
}

inline eng::Text* firstLabel(eng::Component* c) {
    return c ? c->gameObject().GetComponentInChildren<eng::Text>(true) : nullptr;
}

inline void setButtonOn(eng::Button* b, bool on) {
    if (!b) return;
    if (b->enabled() != on) b->setEnabled(on);
}

}  // namespace panelcontrols
