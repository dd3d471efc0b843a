#pragma once
// The base of every window component. The window manager calls OnOpen each time the window opens (after
// making its object active) and OnClose when it closes (before making it inactive); a window asks to be
// closed through Close().
//
// Escape (and Android's Back, which arrives as Escape) on the top window calls its OnEscape, which is its
// close button by default: a window keeps its close-button logic (rewards, reports) in Close(), never only in
// a button's listener, so the key runs exactly the same code. A window that is on its way out (a slide out
// under way) marks itself closing: from then until it is closed or opened again it takes no pointer input
// (taps on it are swallowed, not passed to what lies below) and Escape passes over it to the next window.
#include <any>
#include <cstdint>

#include "engine/Object.h"
#include "ui/UIType.h"

namespace eng {
class Button;
class CanvasGroup;
}  // namespace eng

class UIBase : public eng::Component {
  public:
    UIType mType = UIType::MainUI;  // the kind it was last opened as
    bool isAddOnClick = false;      // the click sound is on its buttons

    // Windows that override this call the base first, then read their user data. The base remembers the
    // kind and, at the first opening, puts the click sound on every button that is active at that moment.
    virtual void OnOpen(UIType _type, std::any userData);
    virtual void OnClose() {}
    // Asks the window manager to close this window's kind. Windows that report or animate their closing
    // override it and call the base when they are done.
    virtual void Close();

    // Escape or Back while this is the top window. The close button, unless the window says otherwise.
    virtual void OnEscape() { Close(); }

    // The window has started leaving: no pointer input from now until it closes or opens again.
    void BeginClosing();
    // Back to taking input (the base OnOpen and the window manager's close call it).
    void EndClosing();
    bool isClosing() const { return closing_; }
    // How many times the window has opened: tells one opening from the next.
    uint32_t openings() const { return openings_; }

    // Plays the button click sound.
    void buttonOnClickToPlayMusic(eng::Button* b);

  private:
    bool closing_ = false;
    uint32_t openings_ = 0;
    eng::Ref<eng::CanvasGroup> inputGate_;
};
