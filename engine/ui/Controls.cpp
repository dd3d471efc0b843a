/*
 * Turns pointer, wheel and keyboard input into changes of control values and of what the controls
 * show. Selectable counts presses and hovers, and Refresh turns the resulting state into a tint;
 * the controls ask IsInteractable before acting on input. Setters drop unchanged values and update
 * the stored value before notifying, so a listener reads the new one. ScrollRect sends its content
 * movement through moveContent, which clamps it to bounds, and LateUpdate coasts on the velocity
 * gathered by dragging.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/UISystem.h"

namespace eng {

// ---- Selectable

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Walks from this object up to the root; one enabled CanvasGroup that is not interactable, at
    // any level, blocks the control.
    for (const GameObject* o = &gameObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled() && !g->isDestroyed())
                if (!g->interactable) return false;
    return true;
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats highlighted.
// The caller supplies the answer for the groups, so no walk up the parents happens here.
SelectionState Selectable::state(bool groupsInteractable) const {
    if (!interactable || !enabled() || !groupsInteractable) return SelectionState::Disabled;
    if (pressCount_ > 0) return SelectionState::Pressed;
    if (hoverCount_ > 0) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Selectable::OnPointerDown(const PointerEventData& e) {
    // A count and not a flag, so that with two pointers down, lifting one leaves the control
    // pressed.
    if (e.button == 0) ++pressCount_;
}

void Selectable::OnPointerUp(const PointerEventData& e) {
    // Held at zero because OnDisable may already have cleared the matching press; a negative count
    // would swallow the next one.
    if (e.button == 0) pressCount_ = std::max(0, pressCount_ - 1);
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    ++hoverCount_;
}

void Selectable::OnPointerExit(const PointerEventData&) {
    hoverCount_ = std::max(0, hoverCount_ - 1);
}

void Selectable::Refresh(bool groupsInteractable) {
    Graphic* g = graphic();
    if (!g) return;
    SelectionState s = state(groupsInteractable);
    if (colorTint) {
        switch (s) {
            case SelectionState::Normal:
                g->setTint(colors.normal);
                break;
            case SelectionState::Highlighted:
                g->setTint(colors.highlighted);
                break;
            case SelectionState::Pressed:
                g->setTint(colors.pressed);
                break;
            case SelectionState::Disabled:
                g->setTint(colors.disabled);
                break;
        }
    }
    // Set on each refresh, with or without colorTint, so the grey also goes away when the control
    // is enabled again.
    g->setControlGrey(greyWhenDisabled && s == SelectionState::Disabled);
}

void Selectable::OnDisable() {
    // Presses and hovers end with the object; the pointer system stops sending to it.
    pressCount_ = hoverCount_ = 0;
}

void Selectable::OnDestroy() {
    // The target may sit on another object and outlive this control, so it gets its plain look
    // back.
    if (Graphic* g = targetGraphic.get()) {
        g->setTint({1, 1, 1, 1});
        g->setControlGrey(false);
    }
}

// ---- Button

void Button::OnPointerClick(const PointerEventData& e) {
    if (e.button == 0) Press();
}

// Checks interactability itself, so a press made from code obeys the same rule as a click.
void Button::Press() {
    if (!IsInteractable()) return;
    onClick();
}

// ---- Toggle

void Toggle::setIsOn(bool on) {
    // Stops a listener that sets the same value again from causing another notification.
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    onValueChanged(on);
}

// Refreshes the graphic even when the value is unchanged, which brings it into line with the
// stored state.
void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& e) {
    if (e.button == 0 && IsInteractable()) setIsOn(!isOn_);
}

// ---- Slider

float Slider::clampValue(float v) const {
    // Sorted because std::clamp needs low <= high, while a slider may have minValue above
    // maxValue.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through the clamp, and as it equals nothing, setValue would take it for a
    // change each time.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    float nv = clampValue(v);
    // Compared after clamping, so dragging on past an end sends no further notifications.
    if (nv == value_) return;
    value_ = nv;
    updateVisuals();
    onValueChanged(nv);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0;
    // Also holds for a reversed range: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

namespace {
bool reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
bool vertical(SliderDirection d) {
    return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom;
}
// Returns a reference, so updateVisuals can assign through it with one piece of code for both
// directions.
float& axis(Vec2& v, bool y) {
    return y ? v.y : v.x;
}
}  // namespace

void Slider::updateVisuals() {
    float t = normalizedValue();
    bool y = vertical(direction), rev = reversed(direction);
    if (RectTransform* f = fillRect.get()) {
        axis(f->anchorMin, y) = rev ? 1 - t : 0;
        axis(f->anchorMax, y) = rev ? 1 : t;
    }
    if (RectTransform* h = handleRect.get()) {
        axis(h->anchorMin, y) = rev ? 1 - t : t;
        axis(h->anchorMax, y) = rev ? 1 - t : t;
    }
}

void Slider::setFromPointer(Vec2 screen) {
    const RectTransform* track = nullptr;
    // Anchors are fractions of the parent's rectangle, so the pointer is measured against the
    // parent of the fill, or else of the handle. The slider's own rectangle is the last resort.
    for (RectTransform* r : {fillRect.get(), handleRect.get()})
        if (r && r->gameObject().parent())
            if ((track = r->gameObject().parent()->GetComponent<RectTransform>())) break;
    if (!track) track = gameObject().GetComponent<RectTransform>();
    if (!track) return;
    UIFrame f = track->frame();
    Vec2 local;
    bool y = vertical(direction);
    float len = y ? f.size.y : f.size.x;
    if (len <= 0 || !f.toLocal(screen, local)) return;
    float t = std::clamp((y ? local.y : local.x) / len, 0.0f, 1.0f);
    // In a right-to-left slider, a pointer 30 along a track of 100 gives 1 - 0.3 = 0.7.
    setNormalizedValue(reversed(direction) ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == 0 && IsInteractable()) setFromPointer(e.position);
}

// Needs no starting point: OnDrag sets the value from the pointer's absolute position.
void Slider::OnBeginDrag(const PointerEventData&) {}

void Slider::OnDrag(const PointerEventData& e) {
    if (e.button == 0 && IsInteractable()) setFromPointer(e.position);
}

// ---- InputField

namespace {
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}
// Drops trailing continuation bytes up to and including the lead byte, so a backspace does not
// leave half a character.
void popCodePoint(std::string& s) {
    while (!s.empty()) {
        unsigned char ch = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((ch & 0xC0) != 0x80) break;
    }
}
bool anyKeyDown(const Input& in, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (in.GetKeyDown(n)) return true;
    return false;
}
}  // namespace

std::string InputField::limited(const std::string& t) const {
    // A limit of zero or less means no limit.
    if (characterLimit <= 0 || codePoints(t) <= size_t(characterLimit)) return t;
    std::string out;
    size_t n = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(t[i]);
        // Stops at the first byte of the character over the limit, so the cut falls between
        // characters.
        if ((ch & 0xC0) != 0x80 && ++n > size_t(characterLimit)) break;
        out += t[i];
    }
    return out;
}

void InputField::setText(const std::string& t) {
    std::string v = limited(t);
    // Compared after limiting: typing into a full field changes nothing and notifies no one.
    if (v == text_) return;
    text_ = std::move(v);
    onValueChanged(text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    engine().ui().setFocusedInputField(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first, so a call back into this method from the steps below returns at once and
    // onEndEdit is not sent twice.
    focused_ = false;
    // Another field may have taken the focus meanwhile, and its registration must stay.
    if (engine().ui().focusedInputField() == this) engine().ui().setFocusedInputField(nullptr);
    onEndEdit(text_);
}

void InputField::OnPointerClick(const PointerEventData& e) {
    if (e.button == 0 && IsInteractable()) ActivateInputField();
}

void InputField::Update() {
    if (!focused_) return;
    const Input& in = engine().input();
    // Typed text goes in before the end keys are looked at, so characters arriving in the same
    // frame as Enter are part of what onEndEdit receives.
    if (!in.inputString().empty()) setText(text_ + in.inputString());
    if (anyKeyDown(in, {"backspace", "Backspace"}) && !text_.empty()) {
        std::string t = text_;
        popCodePoint(t);
        setText(t);
    }
    // Escape ends the edit just as Enter does: the text typed so far is kept.
    if (anyKeyDown(in, {"return", "Return", "enter", "Enter", "Keypad Enter", "escape", "Escape"}))
        DeactivateInputField();
}

void InputField::LateUpdate() {
    // The caret exists only in the displayed text; text_ does not contain it.
    if (Text* t = textComponent.get()) t->text = focused_ ? text_ + "|" : text_;
    if (Graphic* p = placeholder.get()) {
        bool show = text_.empty() && !focused_;
        if (p->enabled() != show) p->setEnabled(show);
    }
}

void InputField::OnDisable() {
    // Ends a running edit, with its onEndEdit, before the press and hover counts are cleared.
    DeactivateInputField();
    Selectable::OnDisable();
}

// ---- ScrollRect

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject().GetComponent<RectTransform>();
}

// Screen pixels per unit of the content's anchoredPosition, taken as magnitudes. A scale near zero
// becomes 1, because callers divide by it.
Vec2 ScrollRect::contentScale() const {
    RectTransform* c = content.get();
    const RectTransform* parent = nullptr;
    if (c && c->gameObject().parent()) parent = c->gameObject().parent()->GetComponent<RectTransform>();
    Vec2 s =
        parent ? parent->frame().axisScale() : Vec2{engine().ui().canvasScale(), engine().ui().canvasScale()};
    s = {std::abs(s.x), std::abs(s.y)};
    if (s.x < 1e-6f) s.x = 1;
    if (s.y < 1e-6f) s.y = 1;
    return s;
}

// Gives the range of moves still allowed from the present position, in content units, not a range
// of positions.
void ScrollRect::bounds(Vec2& low, Vec2& high) const {
    low = high = {};
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return;
    Rect cr = c->screenRect(), vr = v->screenRect();
    Vec2 s = contentScale();
    // Screen pixels: the content must cover the view; a smaller content keeps to the top / left.
    if (cr.w > vr.w) {
        // With a view from 0 to 100 and a content 300 wide starting at -20, the move may lie
        // between 100 - 280 = -180 and 20.
        low.x = (vr.x + vr.w) - (cr.x + cr.w);
        high.x = vr.x - cr.x;
    } else {
        low.x = high.x = vr.x - cr.x;
    }
    if (cr.h > vr.h) {
        low.y = (vr.y + vr.h) - (cr.y + cr.h);
        high.y = vr.y - cr.y;
    } else {
        // Low and high are equal here, so the clamp forces the one move that lines up the upper
        // edges.
        low.y = high.y = (vr.y + vr.h) - (cr.y + cr.h);
    }
    low = {low.x / s.x, low.y / s.y};
    high = {high.x / s.x, high.y / s.y};
}

Vec2 ScrollRect::moveContent(Vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return {};
    Vec2 low, high;
    bounds(low, high);
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    // A content outside its bounds moves even for a zero delta, because the allowed range then
    // excludes zero. LateUpdate relies on this.
    Vec2 applied{std::clamp(delta.x, low.x, high.x), std::clamp(delta.y, low.y, high.y)};
    // A non-scrolling axis is still kept in bounds only if it scrolls at all.
    if (!horizontal) applied.x = 0;
    if (!vertical) applied.y = 0;
    if (applied.x != 0 || applied.y != 0) {
        c->anchoredPosition = c->anchoredPosition + applied;
        onValueChanged(normalizedPosition());
    }
    // Callers compare this with what they asked for to notice that an end was reached.
    return applied;
}

Vec2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    Rect cr = c->screenRect(), vr = v->screenRect();
    Vec2 p;
    // 0 is the left end and 1 the right. An axis with nothing to scroll reports 0 here and 1 for
    // y, matching the left and top resting place.
    p.x = cr.w > vr.w ? std::clamp((vr.x - cr.x) / (cr.w - vr.w), 0.0f, 1.0f) : 0.0f;
    p.y = cr.h > vr.h ? std::clamp((vr.y - cr.y) / (cr.h - vr.h), 0.0f, 1.0f) : 1.0f;
    return p;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return;
    Rect cr = c->screenRect(), vr = v->screenRect();
    Vec2 s = contentScale();
    Vec2 d{};
    if (cr.w > vr.w) d.x = (vr.x - std::clamp(p.x, 0.0f, 1.0f) * (cr.w - vr.w)) - cr.x;
    // The inverse of normalizedPosition: with a view of 100 at 0 and a content of 300, 0.25 puts
    // the content's edge at -50.
    if (cr.h > vr.h) d.y = (vr.y - std::clamp(p.y, 0.0f, 1.0f) * (cr.h - vr.h)) - cr.y;
    velocity_ = {};
    moveContent({d.x / s.x, d.y / s.y});
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    // A second pointer cannot take over a drag in progress.
    if (e.button != 0 || !isActiveAndEnabled() || !content || dragging_) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    // From where the finger went down, so the content stays under it once the drag is recognised.
    lastPointer_ = e.pressPosition;
    velocity_ = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging_ || e.pointerId != dragPointer_) return;
    Vec2 d = e.position - lastPointer_;
    lastPointer_ = e.position;
    Vec2 s = contentScale();
    Vec2 moved = moveContent({d.x / s.x, d.y / s.y});
    // A frame without measured time counts as a sixtieth of a second, since the movement is
    // divided by it.
    float dt = engine().time().unscaledDeltaTime > 0 ? engine().time().unscaledDeltaTime : 1.0f / 60.0f;
    // Release speed: the recent movement, smoothed over a few frames.
    Vec2 v = moved / dt;
    // At 60 frames a second each frame counts for about a sixth; from 0.1 seconds up the new speed
    // replaces the old. It uses the movement applied, so pushing against an end builds up no
    // speed.
    velocity_ = lerp(velocity_, v, std::min(1.0f, dt * 10));
    if (float len = velocity_.length(); len > maxVelocity) velocity_ = velocity_ * (maxVelocity / len);
}

void ScrollRect::OnEndDrag(const PointerEventData& e) {
    if (!dragging_ || e.pointerId != dragPointer_) return;
    // With inertia the velocity is kept, and LateUpdate takes over from here.
    dragging_ = false;
    if (!inertia) velocity_ = {};
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!content) return;
    velocity_ = {};
    float w = e.scrollDelta.y * scrollSensitivity;
    // Turning the wheel away from the user goes back towards the top (or the left).
    if (vertical)
        moveContent({0, -w});
    else if (horizontal)
        moveContent({w, 0});
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    // Unscaled time keeps the coasting independent of the speed of game time.
    float dt = engine().time().unscaledDeltaTime;
    if (dragging_ || dt <= 0) return;
    if (!inertia || (velocity_.x == 0 && velocity_.y == 0)) {
        moveContent({});  // keeps a content that changed size inside the bounds
        return;
    }
    // The rate is the share of speed left after one second, whatever the frame rate: at 0.25, half
    // remains after 0.5 seconds.
    velocity_ = velocity_ * std::pow(decelerationRate, dt);
    // The decay alone only approaches zero, so a crawl below one unit a second is stopped.
    if (velocity_.length() < 1) velocity_ = {};
    Vec2 want = velocity_ * dt;
    Vec2 moved = moveContent(want);
    // Hitting an end stops the coasting on that axis.
    if (std::abs(moved.x - want.x) > 1e-4f) velocity_.x = 0;
    if (std::abs(moved.y - want.y) > 1e-4f) velocity_.y = 0;
}

void ScrollRect::OnDisable() {
    // A drag left marked as running would make OnBeginDrag refuse new ones after the object is
    // enabled again.
    dragging_ = false;
    velocity_ = {};
}

}  // namespace eng
