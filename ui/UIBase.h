#pragma once
// The base of every window component. The window manager calls OnOpen each time the window opens (after
// making its object active) and OnClose when it closes (before making it inactive); a window asks to be
// closed through Close().
#include <any>

#include "engine/Object.h"
#include "ui/UIType.h"

namespace eng {
class Button;
}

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

    // Plays the button click sound.
    void buttonOnClickToPlayMusic(eng::Button* b);
};
