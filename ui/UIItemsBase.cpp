/*
 * Pointer events set isPointDown and run the callbacks, while each press also starts a timed
 * routine that reads the state when it wakes and picks long press, click or nothing. Drag events
 * bypass that state and go straight to scrollComponent, if there is one.
 */
#include "ui/UIItemsBase.h"

#include "engine/ui/Controls.h"

void UIItemsBase::Awake() {
    // The call is virtual, so a derived class's override also receives the scroll view set in the
    // scene. An empty reference leaves scrollComponent untouched.
    if (auto* s = _scrollRect.get()) SetScrollEnable(s);
}

void UIItemsBase::ClickUI() {
    if (UIClickCallback_) {
        auto cb = UIClickCallback_;  // the callback may replace itself
        cb(this);
    }
}

void UIItemsBase::OnPointerDown(const eng::PointerEventData&) {
    isPointDown = true;
    StartCoroutine(PressRoutine(), "PressRoutine");
    if (UIPointDownCallBack) UIPointDownCallBack(this);
}

eng::Routine UIItemsBase::PressRoutine() {
    dataChanged = false;
    co_await eng::WaitSeconds{clickDistanceArgu};
    // With the default 0.2 s, a release at 0.1 s gives a click at 0.2 s.
    if (isPointDown) {
        if (UIPointPressCallBack) UIPointPressCallBack(this);
    } else if (!dataChanged) {
        ClickUI();
    }
}

void UIItemsBase::OnPointerUp(const eng::PointerEventData&) {
    isPointDown = false;
    if (UIPointUpCallBack) UIPointUpCallBack(this);
}

void UIItemsBase::OnApplicationFocus(bool focused) {
    // The finger may still be down when focus comes back, so the press is not ended here.
    if (!focused && UIPointUpCallBack) UIPointUpCallBack(this);
}

void UIItemsBase::OnBeginDrag(const eng::PointerEventData& e) {
    if (auto* s = scrollComponent.get()) s->OnBeginDrag(e);
}

void UIItemsBase::OnDrag(const eng::PointerEventData& e) {
    if (auto* s = scrollComponent.get()) s->OnDrag(e);
}

void UIItemsBase::OnEndDrag(const eng::PointerEventData& e) {
    if (auto* s = scrollComponent.get()) s->OnEndDrag(e);
}

void UIItemsBase::SetScrollEnable(eng::ScrollRect* comp) {
    scrollComponent = comp;
}
