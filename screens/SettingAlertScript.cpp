/*
 * Flips the music and vibration settings kept by SoundsManger and reports the change. Music has no
 * flag of its own: a volume that VolumeIsOff accepts becomes 1, any other becomes 0.
 */
#include "screens/SettingAlertScript.h"

#include "audio/SoundsManger.h"
#include "screens/HudServices.h"
#include "screens/RightSetting.h"

void SettingAlertScript::VoiceButtonEvent() {
    SoundsManger* sounds = SoundsManger::Instance();
    if (!sounds) return;
    if (VolumeIsOff(sounds->MusicVolum())) {
        sounds->setMusicVolum(1);
        hud::Report(StatisticalType::open_music);
    } else {
        sounds->setMusicVolum(0);
        hud::Report(StatisticalType::close_music);
    }
}

void SettingAlertScript::ShakeButtonEvent() {
    SoundsManger* sounds = SoundsManger::Instance();
    if (!sounds) return;
    // Taken before the flip, so the report names the change: on gives close_vibrator.
    const bool on = sounds->shake();
    hud::Report(on ? StatisticalType::close_vibrator : StatisticalType::open_vibrator);
    sounds->setShake(!on);
}

void SettingAlertScript::closeButtonEvent() {
    Close();
}
