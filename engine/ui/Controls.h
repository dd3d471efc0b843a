#pragma once
// Interface controls: buttons, toggles, sliders, a text field and a scroll view.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Tints of the colour transition (multiplied into the target graphic's colour).
struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// The common part of every control: interactable flag, pressed/hover state and the colour transition on a
// target graphic (the graphic on the control's own object when none is set). A control whose component is
// switched off, or that is not interactable (also through a CanvasGroup above), takes no input and shows
// the disabled tint, and the grey look too with greyWhenDisabled.
class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    bool colorTint = true;  // false: the target graphic keeps its own colour
    ColorBlock colors;
    bool greyWhenDisabled = false;

    // Interactable, switched on, active, and no CanvasGroup above says otherwise.
    bool IsInteractable() const;
    SelectionState state(bool groupsInteractable) const;
    bool isPressed() const { return pressCount_ > 0; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

    // Applies the look for this frame (the interface pass calls it before drawing).
    virtual void Refresh(bool groupsInteractable);

  protected:
    explicit Selectable(uint32_t extraKind = 0) : UIBehaviour(kSelectable | extraKind) {}
    void OnDisable() override;
    void OnDestroy() override;
    Graphic* graphic() const;

  private:
    int pressCount_ = 0;  // pointers currently pressing
    int hoverCount_ = 0;  // pointers currently over it
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    Event<>::Token AddListener(std::function<void()> fn) { return onClick.add(std::move(fn)); }
    void RemoveListener(Event<>::Token t) { onClick.remove(t); }
    void RemoveAllListeners() { onClick.clear(); }

    void OnPointerClick(const PointerEventData& e) override;
    // A click as the pointer would make it (for keyboards and tools): nothing when not interactable.
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    Ref<Graphic> graphic;  // the check mark, shown while on
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& e) override;

  protected:
    void OnEnable() override { showGraphic(); }

  private:
    void showGraphic();
    bool isOn_ = false;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value in [minValue, maxValue]; pressing or dragging on the track sets it. The fill rect's anchors and
// the handle's anchors follow the value along the track, which is the fill rect's parent (else the
// handle's parent, else the slider's own rect).
class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
  public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    float value() const { return clampValue(value_); }
    // Clamped to the range (and rounded with wholeNumbers); notifies when the stored value changes.
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    // The fill and handle follow the value (and range changes) once a frame.
    void LateUpdate() override { updateVisuals(); }

  private:
    float clampValue(float v) const;
    void setFromPointer(Vec2 screen);
    void updateVisuals();
    float value_ = 0;
};

// A one-line text entry. A click focuses it; while focused it takes the typed text from Input (backspace
// deletes, return ends), and a press anywhere else ends the editing. The shown text goes to textComponent,
// the placeholder is shown while the text is empty.
class InputField : public Selectable, public IPointerClickHandler {
  public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // in characters (code points); 0 = no limit
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerClick(const PointerEventData& e) override;
    void Update() override;
    // Shows the text (with a caret while focused) and the placeholder while it is empty.
    void LateUpdate() override;

  protected:
    void OnDisable() override;

  private:
    std::string limited(const std::string& t) const;
    std::string text_;
    bool focused_ = false;
};

// A scroll view: dragging (or the wheel) moves `content` inside `viewport` (the scroll view's own rect when
// none is set), which clips it. The content stays inside the viewport's bounds; after a drag it keeps
// moving with its release speed and slows down (inertia).
class ScrollRect : public UIBehaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    ScrollRect() : UIBehaviour(kScrollRect) {}

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // speed left after one second of coasting
    float maxVelocity = 6000;         // reference pixels per second
    float scrollSensitivity = 40;     // reference pixels per wheel step
    Event<Vec2> onValueChanged;       // the normalized position after every move

    Vec2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }
    // 0 = bottom / left end, 1 = top / right end.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void LateUpdate() override;

    RectTransform* viewRect() const;

  protected:
    void OnDisable() override;

  private:
    // Screen pixels per reference pixel of the content's parent space.
    Vec2 contentScale() const;
    // Moves the content by a delta in its parent's space, kept inside the bounds; returns the delta applied.
    Vec2 moveContent(Vec2 delta);
    // How far the content may move (in its parent's space): [low, high] per axis of allowed deltas.
    void bounds(Vec2& low, Vec2& high) const;

    bool dragging_ = false;
    int dragPointer_ = 0;
    Vec2 lastPointer_;
    Vec2 velocity_;
};

}  // namespace eng
