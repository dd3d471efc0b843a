#pragma once
// The lucky-bag offer (window kind LuckyBagAlert): a watch button that reports the player's choice. Nothing
// in the game opens it yet and its advert grants nothing; it opens like every window if asked.
#include "engine/Object.h"
#include "ui/SlidingWindow.h"

namespace eng {
class Button;
}

class LuckyBagAlertScript : public SlidingWindow {
  public:
    eng::Ref<eng::Button> sureButton;
    eng::Ref<eng::Button> closeButton;  // scene data

    void OnOpen(UIType _type, std::any userData) override;
    void OnClose() override;
    // The close button and Escape.
    void Close() override;
    void closeButtonEvent() { Close(); }
    void RollingButtonEvent();
    void AdComplete();
    void AdSkip();
    void adField();

    void Update() override;

  private:
    bool live_ = false;
};
