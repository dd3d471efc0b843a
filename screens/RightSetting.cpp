/*
 * Runs the side panel: the sliding settings drawer, the two icons that open windows, and the
 * music, sound and vibration switches. setOpen is the state the drawer is heading for, and both
 * the gear press and Update's outside tap change it through SettingButtonEvent. The switches keep
 * no state here: they read SoundsManger, write the opposite value back and set the icon to match.
 */
#include "screens/RightSetting.h"

#include <cmath>
#include <optional>
#include <string>

#include "audio/SoundsManger.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "screens/HudServices.h"
#include "ui/UIManager.h"

bool VolumeIsOff(float volume) {
    return std::fabs(volume) < kVolumeOffBelow;
}

void RightSetting::SettingButtonEvent() {
    const float to = setOpen ? kSettingDrawerClosedX : kSettingDrawerOpenX;
    // Flipped at the press, not when the slide ends, so a second press in mid-slide picks the
    // other end as its target.
    setOpen = !setOpen;
    eng::RectTransform* pop = settingPop.get();
    if (!pop) return;
    // A press while the drawer is still moving turns it round from where it is.
    engine().tweens().Kill(move_);
    // The tween runs on after this call returns, so its functions hold a Ref and check it on each
    // step.
    eng::Ref<eng::RectTransform> target(pop);
    move_ = engine().tweens().To(
        eng::Ref<eng::GameObject>(&pop->gameObject()),
        [target]() -> float { return target ? target->anchoredPosition.x : 0.0f; },
        [target](float x) {
            if (target) target->anchoredPosition.x = x;
        },
        to, kSettingDrawerSeconds);
}

void RightSetting::Update() {
    // Past this line the drawer is open, so the toggle at the end can only close it.
    if (!setOpen) return;
    eng::Input& input = engine().input();
    std::optional<eng::Vec2> at;
    if (input.isMobilePlatform()) {
        if (input.touchCount() > 0 && input.GetTouch(0).phase == eng::TouchPhase::Began)
            at = input.GetTouch(0).position;
    } else if (input.GetMouseButtonDown(0)) {
        at = input.mousePosition();
    }
    if (!at) return;
    UIManager* ui = UIManager::Instance();
    // A tap on the interface is left to the control under it; otherwise a gear press would toggle
    // the drawer here and again in its own handler.
    const bool overInterface = ui ? ui->IsPointerOverUI(*at) : engine().ui().IsPointerOverUI(*at);
    if (!overInterface) SettingButtonEvent();
}

void RightSetting::SignInButtonEvent() {
    if (hud::WindowInTheWay()) return;
    hud::Report(StatisticalType::click_SignIn_icon);
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI(UIType::SignInAlert);
}

void RightSetting::ChangeScenesButtonEvent() {
    if (hud::WindowInTheWay()) return;
    hud::Report(StatisticalType::click_TurnTable_icon);
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI(UIType::RollingAlert);
}

void RightSetting::setIcon(eng::Button* button, std::string_view sprite) {
    if (!button) return;
    if (auto* image = button->gameObject().GetComponent<eng::Image>()) image->sprite = std::string(sprite);
}

void RightSetting::voiceButtonEvent() {
    SoundsManger* sounds = SoundsManger::Instance();
    if (!sounds) return;
    if (VolumeIsOff(sounds->MusicVolum())) {
        sounds->SetMusicValue(1);
        setIcon(voiceBtn.get(), kMusicOnIcon);
        hud::Report(StatisticalType::open_music);
    } else {
        sounds->SetMusicValue(0);
        setIcon(voiceBtn.get(), kMusicOffIcon);
        hud::Report(StatisticalType::close_music);
    }
}

void RightSetting::bgButtonEvent() {
    SoundsManger* sounds = SoundsManger::Instance();
    if (!sounds) return;
    // Here musicBtn shows the sounds volume, while voiceBtn above shows the music volume.
    if (VolumeIsOff(sounds->SoundsVolum())) {
        sounds->SetSoundsValue(1);
        setIcon(musicBtn.get(), kSoundOnIcon);
    } else {
        sounds->SetSoundsValue(0);
        setIcon(musicBtn.get(), kSoundOffIcon);
    }
}

void RightSetting::shakeButtonEvent() {
    SoundsManger* sounds = SoundsManger::Instance();
    if (!sounds) return;
    // The state before the press, so the reports, icons and SetShake below all use its opposite.
    const bool on = sounds->shake();
    if (on) {
        hud::Report(StatisticalType::close_vibrator);
        setIcon(shakeBtn.get(), kShakeOffIcon);
    } else {
        hud::Report(StatisticalType::open_vibrator);
        setIcon(shakeBtn.get(), kShakeOnIcon);
    }
    sounds->SetShake(!on);
}
