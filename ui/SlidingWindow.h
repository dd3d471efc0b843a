#pragma once
// A window whose panel slides: in from below each time it opens, out again before it closes. Every sliding
// window shares this one protocol:
//
//   open   -> OnOpen: the panel drops below its rest and rises into place
//   Close  -> the close button, Escape and code all come here; the default slides out, then FinishClosing
//   FinishClosing -> closes the kind through the window manager (override to show queued content instead)
//   OnClose -> the manager closed the window (also from outside, mid-slide): the panel is put back at rest
//
// While it slides out the window is closing (UIBase::BeginClosing): its buttons take no input, Escape passes
// over it, and a second Close is ignored. A window that pays or reports on close overrides Close, does that
// work once, then calls SlideOut.
#include <any>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "ui/UIBase.h"
#include "ui/WindowSlide.h"

namespace eng {
class RectTransform;
}

class SlidingWindow : public UIBase {
  public:
    static constexpr float kSlideSeconds = kWindowSlideSeconds;

    // Scene data of the template: the panel that slides, and how far below its rest it waits off screen on a
    // 9:16 window (a taller one adds the half of its extra height).
    eng::Ref<eng::RectTransform> panel;
    float offscreenDrop = 1100.0f;

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;
    // Slides the panel out, then closes.
    void Close() override;

  protected:
    // Remembers where the panel rests; windows that override it call this first.
    void Awake() override;

    void SlideIn();
    // Starts the slide out (once); FinishClosing follows when it ends. A window that is not on screen, or has
    // no panel, finishes at once.
    void SlideOut();
    virtual void FinishClosing();

  private:
    float drop();
    eng::Vec2 panelRest_;
    eng::TweenHandle slide_;
};
