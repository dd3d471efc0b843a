#pragma once
// Pointer events of the interface and the handler mix-ins that receive them.
//
// A component takes part by also deriving from one or more handler interfaces:
//
//   struct Cell : eng::Component, eng::IPointerClickHandler {
//       void OnPointerClick(const eng::PointerEventData& e) override { ... }
//   };
//
// UISystem delivers each event to the nearest object, from the object under the pointer up through its
// ancestors, that carries an enabled component implementing the event's interface, and there to every such
// component. Drags (begin, move, end) go to the nearest object with an IDragHandler, so a scroll view gets
// drags that begin on its items unless an item takes them itself (and may pass them on).
#include "engine/Math.h"

namespace eng {

class GameObject;

// The mouse is pointer -1 (its primary button); touches use their finger id.
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
    int pointerId = kMousePointerId;
    int button = 0;                    // 0 = primary; only the primary button presses, clicks and drags
    Vec2 position;                     // screen pixels, origin bottom-left, y up
    Vec2 delta;                        // movement since the previous event of this pointer
    Vec2 pressPosition;                // where the current press began
    Vec2 scrollDelta;                  // wheel movement (y) for scroll events
    GameObject* current = nullptr;     // topmost raycast target under the pointer now
    GameObject* pressed = nullptr;     // the object that took the press (down handler, else click handler)
    GameObject* rawPressed = nullptr;  // the raycast target the press landed on
    GameObject* dragObject = nullptr;  // the object receiving this press's drags
    bool dragging = false;
    bool eligibleForClick = false;  // still a click: no movement beyond the drag threshold yet
    mutable bool used = false;      // handlers may mark an event as consumed

    void Use() const { used = true; }
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};

class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};

class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};

class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};

class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};

// The mouse wheel over an element (scrollDelta.y > 0: wheel turned away from the user).
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace eng
