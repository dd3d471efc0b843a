#pragma once
// The settings window (kind SettingAlert): a music toggle, a vibration toggle and a close button.
#include "ui/UIBase.h"

class SettingAlertScript : public UIBase {
  public:
    void VoiceButtonEvent();
    void ShakeButtonEvent();
    void closeButtonEvent();
};
