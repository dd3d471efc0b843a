#pragma once
// Desktop keys of the main screen: Escape closes the window on top (else the open settings drawer), Space
// taps the floor as a tap on empty floor would. Keys are ignored while a text field is being edited.
#include <optional>

#include "engine/Object.h"
#include "ui/UIType.h"

class RightSetting;
class UIManager;

// The open window drawn on top: the highest kind among those open with their window in place (windows of a
// higher kind draw above those of a lower one). Nothing when none is open.
std::optional<UIType> TopOpenWindow(const UIManager& manager);

class HudKeys : public eng::Component {
  public:
    eng::Ref<RightSetting> drawer;

    void Update() override;
};
