#pragma once
// Keys of the main screen: Escape (Android's Back arrives as Escape) closes a playing advert as its close
// button does, else the window on top as its close button does, else the open settings drawer; Space taps
// the floor as a tap on empty floor would. Keys are ignored while a text field is being edited.
#include <optional>

#include "engine/Object.h"
#include "ui/UIType.h"

class RightSetting;
class UIManager;

// The kind of UIManager::TopWindow; nothing when no window is open (or every open one is on its way out).
std::optional<UIType> TopOpenWindow(const UIManager& manager);

class HudKeys : public eng::Component {
  public:
    eng::Ref<RightSetting> drawer;

    void Update() override;
};
