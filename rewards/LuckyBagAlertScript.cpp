/*
 * Carries one offer from its opening to a single outcome: the close button, a completed advert or
 * a skipped one. All of them share live_, which OnOpen sets and the first outcome clears before it
 * slides the window out, so an advert result that arrives later is logged and changes nothing.
 */
#include "rewards/LuckyBagAlertScript.h"

#include "analytics/SLStatisticalManager.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"
#include "rewards/OfferWindows.h"

namespace {

void report(StatisticalType type) {
    if (auto* stats = SLStatisticalManager::Instance()) stats->AddStatistical(type);
}

}  // namespace

void LuckyBagAlertScript::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, std::move(userData));
    live_ = true;
}

void LuckyBagAlertScript::OnClose() {
    SlidingWindow::OnClose();
    live_ = false;
}

void LuckyBagAlertScript::Update() {
    // Worked out afresh on each update, so the button also turns grey once the offer is settled or
    // the window is sliding out.
    const bool ready = AdvertManager::Instance()->isAdAvailable() && live_ && !isClosing();
    ShowWatchButtonReady(sureButton.get(), ready);
}

void LuckyBagAlertScript::Close() {
    if (isClosing()) return;
    if (live_) report(StatisticalType::click_X_in_LB_PW);
    live_ = false;
    SlideOut();
}

void LuckyBagAlertScript::RollingButtonEvent() {
    if (!live_ || isClosing()) return;
    AdvertManager* adverts = AdvertManager::Instance();
    adverts->PlayAdFor(*this, &LuckyBagAlertScript::AdComplete, &LuckyBagAlertScript::AdSkip,
                       &LuckyBagAlertScript::adField);
    report(StatisticalType::click_Claim_in_LB_PW);
}

void LuckyBagAlertScript::AdComplete() {
    if (!live_) {
        eng::log::info("lucky bag: an advert ended after the offer was gone");
        return;
    }
    report(StatisticalType::success_Watch_AD_in_LB_PW);
    live_ = false;
    SlideOut();
}

void LuckyBagAlertScript::AdSkip() {
    if (!live_) {
        eng::log::info("lucky bag: an advert was skipped after the offer was gone");
        return;
    }
    report(StatisticalType::failed_Watch_AD_in_LB);
    live_ = false;
    SlideOut();
}

// Leaves live_ set and the window open, so the player can press the watch button again or close.
void LuckyBagAlertScript::adField() {
    report(StatisticalType::AD_not_Loading_in_LB);
}
