#pragma once
// The base of interface items that need more than a button (cells of a scrolling list): pointer events
// become pressed / clicked / held / released callbacks, and drags that start on the item go to an enclosing
// scroll view so the list still scrolls.
//
// A click is decided clickDistanceArgu seconds after the press, not at the release: still held then is a
// long press (no click); released by then is a click, unless the click callback was replaced meanwhile.
// Every press has its own deciding routine; earlier ones still run out and decide with the state at their
// own time.
#include <functional>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/PointerEvents.h"

namespace eng {
class ScrollRect;
}

class UIItemsBase : public eng::Component,
                    public eng::IPointerDownHandler,
                    public eng::IPointerUpHandler,
                    public eng::IBeginDragHandler,
                    public eng::IDragHandler,
                    public eng::IEndDragHandler {
  public:
    using ItemCallback = std::function<void(UIItemsBase*)>;

    eng::Ref<eng::ScrollRect> _scrollRect;      // set in the scene, may be empty
    eng::Ref<eng::ScrollRect> scrollComponent;  // receives this item's drags
    bool isPointDown = false;
    bool dataChanged = false;  // the click callback was replaced since the current press began
    float clickDistanceArgu = 0.2f;
    ItemCallback UIPointDownCallBack;
    ItemCallback UIPointPressCallBack;  // long press
    ItemCallback UIPointUpCallBack;     // released, or the application lost focus

    const ItemCallback& UIClickCallback() const { return UIClickCallback_; }
    void setUIClickCallback(ItemCallback cb) {
        UIClickCallback_ = std::move(cb);
        dataChanged = true;
    }

    virtual void ClickUI();
    void OnPointerDown(const eng::PointerEventData& e) override;
    void OnPointerUp(const eng::PointerEventData& e) override;
    void OnApplicationFocus(bool focused) override;
    void OnBeginDrag(const eng::PointerEventData& e) override;
    void OnDrag(const eng::PointerEventData& e) override;
    void OnEndDrag(const eng::PointerEventData& e) override;
    virtual void SetScrollEnable(eng::ScrollRect* comp);

  protected:
    UIItemsBase() = default;
    void Awake() override;

  private:
    eng::Routine PressRoutine();
    ItemCallback UIClickCallback_;
};
