#pragma once
// The side panel: the settings drawer with the music, sound-effect and vibration toggles, the gear button
// that slides it in and out, the sign-in and lucky-wheel buttons. While the drawer is out, a press anywhere
// that is not over the interface closes it.
#include <string_view>

#include "engine/Object.h"
#include "engine/Tween.h"

namespace eng {
class Button;
class RectTransform;
}  // namespace eng

// Where the drawer's anchored x sits, and how long it takes to get there.
inline constexpr float kSettingDrawerOpenX = 40.0f;
inline constexpr float kSettingDrawerClosedX = -280.0f;
inline constexpr float kSettingDrawerSeconds = 0.2f;

// A volume counts as off below this (absolute value).
inline constexpr float kVolumeOffBelow = 0.01f;
bool VolumeIsOff(float volume);

// Toggle icons, shown after a press.
inline constexpr std::string_view kMusicOnIcon = "Images/images/116";
inline constexpr std::string_view kMusicOffIcon = "Images/images/115";
inline constexpr std::string_view kSoundOnIcon = "Images/images/118";
inline constexpr std::string_view kSoundOffIcon = "Images/images/114";
inline constexpr std::string_view kShakeOnIcon = "Images/images/113";
inline constexpr std::string_view kShakeOffIcon = "Images/images/117";

class RightSetting : public eng::Component {
  public:
    bool setOpen = false;                     // the drawer is out
    eng::Ref<eng::GameObject> bgView;         // set in the scene; nothing here uses it
    eng::Ref<eng::RectTransform> settingPop;  // the drawer, moved along x
    // The names are crossed with the roles: voiceBtn switches the music, musicBtn the effects.
    eng::Ref<eng::Button> voiceBtn, musicBtn, shakeBtn;

    // The gear button: the drawer heads out when closed, back in when open; setOpen flips at once.
    void SettingButtonEvent();
    void SignInButtonEvent();
    // The lucky wheel.
    void ChangeScenesButtonEvent();
    void voiceButtonEvent();
    void bgButtonEvent();
    void shakeButtonEvent();

    void Update() override;

  private:
    void setIcon(eng::Button* button, std::string_view sprite);
    eng::TweenHandle move_;
};
