/*
 * Links the HUD to analytics, windows, feedback and sound, and lets each call go through when the
 * singleton behind it is absent.
 */
#include "screens/HudServices.h"

#include "audio/SoundsManger.h"
#include "ui/Feedback.h"
#include "ui/UIManager.h"

#if __has_include("analytics/SLStatisticalManager.h")
#include "analytics/SLStatisticalManager.h"
#define WW_HUD_HAS_STATISTICS 1
#endif

namespace hud {

void Report(StatisticalType type) {
#ifdef WW_HUD_HAS_STATISTICS
    if (SLStatisticalManager* s = SLStatisticalManager::Instance()) s->AddStatistical(type);
#endif
    reported(type);
}

bool WindowInTheWay() {
    UIManager* ui = UIManager::Instance();
    return ui && ui->AnyWindowActive();
}

void PurchaseFeedback(eng::GameObject& element) {
    feedback::Pop(element);
    UIManager* ui = UIManager::Instance();
    // Without a manager or a counter only the coin flight is dropped; the pop and the sound do not
    // depend on it.
    if (eng::GameObject* counter = ui ? ui->coinCounter.get() : nullptr)
        feedback::FlyCoins(*counter, element);
    if (SoundsManger* sounds = SoundsManger::Instance())
        sounds->PlaySound(AudioSourceType::Coin_Purchased_Sound, false);
}

}  // namespace hud
