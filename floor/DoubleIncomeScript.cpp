/*
 * Runs two independent timers on engine time: one launches a flying bottle, the other offers an
 * icon for a timed income buff. FixedUpdate drives both, and the bottle's and icon's scripts
 * report back through FlyingButtonEvent and addtionButtonDidDissMiss, which restart the matching
 * timer. Whether the buff runs, and whether the last offer was declined, is kept in GameManager's
 * flags. starTime marks the start of the wait for an offer and, once one is accepted, the start of
 * the buff.
 */
#include "floor/DoubleIncomeScript.h"

#include <algorithm>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/ui/Controls.h"
#include "floor/AddtionsScript.h"
#include "floor/FlyingDringksScript.h"

namespace {

SLStatisticalManager* stats() {
    return SLStatisticalManager::Instance();
}

}  // namespace

float DoubleIncomeScript::now() const {
    return static_cast<float>(engine().time().time);
}

void DoubleIncomeScript::Start() {
    starTime = now();
    drinksTiime = now();
    // The bottle and the icon wait hidden, but they click like every other button.
    std::vector<eng::Button*> buttons;
    gameObject().GetComponentsInChildren<eng::Button>(buttons, false);
    for (eng::Button* b : buttons)
        b->AddListener([] {
            if (auto* sounds = SoundsManger::Instance())
                sounds->PlaySound(AudioSourceType::Clicked_Sound, false);
        });
    if (auto* f = Flying.get()) f->SetActive(false);
    if (auto* a = addtion.get()) a->SetActive(false);
}

void DoubleIncomeScript::FixedUpdate() {
    GameManager* game = GameManager::_instance;
    // Only the checks stop here, not the clock: a gap that runs out meanwhile takes effect on the
    // first step after isGuilding clears.
    if (!game || game->isGuilding) return;
    const float t = now();

    if (!isFlying && t - drinksTiime > kFlightGapSeconds) {
        if (auto* bottle = Flying.get()) {
            bottle->SetActive(true);
            if (auto* flight = bottle->GetComponent<FlyingDringksScript>()) {
                eng::Ref<DoubleIncomeScript> self(this);
                flight->flyingCallBack = [self](bool isCancel) {
                    if (auto* me = self.get()) me->FlyingButtonEvent(isCancel);
                };
                flight->StartAnimations();
            }
            // Blocks a second launch until FlyingButtonEvent clears it; without a bottle object it
            // stays false and the check repeats.
            isFlying = true;
            if (auto* s = stats()) s->AddEventBegin(StatisticalType::how_long_click_appear_FloatingBottle);
        }
    }

    if (game->isStartDoubleIncome) {
        buffSeen_ = true;
        if (t - starTime >= kBuffSeconds) {
            // The flags are cleared before the callback, so it already sees the buff as over; the
            // next step then starts the fresh period below.
            game->isStartDoubleIncome = false;
            game->incomeType = DoubleIncomeType::none;
            game->DoubleIncomCallBack();
        }
        return;
    }
    if (buffSeen_) {
        // The buff has just ended (here or by the main scene): a fresh period, as after the start.
        buffSeen_ = false;
        starTime = t;
        isRand = false;
        game->isCancelDoubleIncome = false;
        return;
    }

    const bool afterDecline = game->isCancelDoubleIncome;
    const float showAt = afterDecline ? kOfferAfterDeclineSeconds : kOfferAfterSeconds;
    const float missAfter = afterDecline ? kOfferUntilAfterDeclineSeconds : kOfferUntilSeconds;
    if (t - starTime < showAt) return;
    if (!isRand) {
        offerIcon(afterDecline);
        return;
    }
    // Both limits count from starTime, so the icon stays up for missAfter minus showAt. Ignoring
    // it counts as a decline, which selects the other pair of times for the next offer.
    if (t - starTime > missAfter) addtionButtonDidDissMiss(true);
}

void DoubleIncomeScript::offerIcon(bool timed) {
    auto* icon = addtion.get();
    if (!icon) return;
    const auto kind = static_cast<DoubleIncomeType>(engine().random().Range(1, 4));
    if (auto* script = icon->GetComponent<AddtionsScript>()) {
        script->setBtnType(kind);
        eng::Ref<DoubleIncomeScript> self(this);
        script->addtionButtonTappedCallBack = [self](bool isCancel) {
            if (auto* me = self.get()) me->addtionButtonDidDissMiss(isCancel);
        };
    }
    // Set only once an icon exists; otherwise each later step tries again.
    isRand = true;
    icon->SetActive(true);
    if (timed)
        if (auto* s = stats()) s->AddEventBegin(StatisticalType::how_long_click_appear_DoubleIncome);
}

void DoubleIncomeScript::addtionButtonDidDissMiss(bool isCancel) {
    starTime = now();
    isRand = false;
    if (GameManager* game = GameManager::_instance) {
        game->isCancelDoubleIncome = isCancel;
        game->isStartDoubleIncome = !isCancel;
    }
    if (auto* icon = addtion.get()) icon->SetActive(false);
}

// The outcome is ignored: either way the next gap counts from the end of this flight, not its
// launch.
void DoubleIncomeScript::FlyingButtonEvent(bool) {
    drinksTiime = now();
    isFlying = false;
    if (auto* bottle = Flying.get()) bottle->SetActive(false);
}

float DoubleIncomeScript::buffSecondsLeft() const {
    GameManager* game = GameManager::_instance;
    if (!game || !game->isStartDoubleIncome) return 0;
    // The lower bound matters when the time is up but FixedUpdate has not yet ended the buff, as
    // while isGuilding holds it back.
    return std::clamp(kBuffSeconds - (now() - starTime), 0.0f, kBuffSeconds);
}
