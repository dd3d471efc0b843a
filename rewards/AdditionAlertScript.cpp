/*
 * Runs the window that offers a 90-second bonus for watching an advert. OnOpen() unpacks the bonus
 * type and a callback and marks the offer live. The close button, a finished or skipped advert, or
 * a close from outside then ends it through finish(), which tells the callback whether it was
 * dismissed. live_ keeps late advert results and further taps from acting on an offer that has
 * ended.
 */
#include "rewards/AdditionAlertScript.h"

#include <string>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "core/GameManager.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"
#include "rewards/OfferWindows.h"

namespace {

void report(StatisticalType type) {
    if (auto* stats = SLStatisticalManager::Instance()) stats->AddStatistical(type);
}

const char* detailOf(DoubleIncomeType type) {
    switch (type) {
        case DoubleIncomeType::coin:
            return "Watch a short video: every stage pays double for 90 seconds";
        case DoubleIncomeType::exp:
            return "Watch a short video: every stage gives double experience for 90 seconds";
        case DoubleIncomeType::speed:
            return "Watch a short video: cars drive and work twice as fast for 90 seconds";
        default:
            return "";
    }
}

}  // namespace

const char* AdditionAlertScript::TitleOf(DoubleIncomeType type) {
    switch (type) {
        case DoubleIncomeType::coin:
            return "Double Coin";
        case DoubleIncomeType::exp:
            return "Double exp";
        case DoubleIncomeType::speed:
            return "Double Speed";
        default:
            return nullptr;
    }
}

const char* AdditionAlertScript::PictureOf(DoubleIncomeType type) {
    switch (type) {
        case DoubleIncomeType::coin:
            return "Images/images/26";
        case DoubleIncomeType::exp:
            return "Images/images/27";
        case DoubleIncomeType::speed:
            return "Images/images/25";
        default:
            return nullptr;
    }
}

void AdditionAlertScript::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, userData);
    // Cleared first, so a window opened again without usable data does not carry over the last
    // offer's type or callback.
    AlertType = DoubleIncomeType::none;
    ButtonTappedCallBack = nullptr;
    // The data is a list: the bonus type, as the enum or an int, then optionally a
    // std::function<void(bool)>. The pointer form of any_cast gives null on another type instead
    // of throwing, so such an item is skipped.
    if (const auto* items = std::any_cast<std::vector<std::any>>(&userData)) {
        if (!items->empty()) {
            if (const auto* t = std::any_cast<DoubleIncomeType>(&(*items)[0]))
                AlertType = *t;
            else if (const auto* i = std::any_cast<int>(&(*items)[0]))
                AlertType = static_cast<DoubleIncomeType>(*i);
        }
        if (items->size() > 1)
            if (const auto* cb = std::any_cast<std::function<void(bool)>>(&(*items)[1]))
                ButtonTappedCallBack = *cb;
    }
    live_ = true;
    // A type without a title leaves the old text standing, while the picture is switched off and
    // the detail emptied.
    if (const char* title = TitleOf(AlertType))
        if (auto* t = Title.get()) t->text = title;
    if (auto* image = centerImage.get()) {
        const char* picture = PictureOf(AlertType);
        image->sprite = picture ? picture : "";
        image->setEnabled(picture != nullptr);
    }
    if (auto* d = Detail.get()) d->text = detailOf(AlertType);
}

void AdditionAlertScript::OnClose() {
    SlidingWindow::OnClose();
    // Closed from outside while the offer stood: it counts as declined, so the icon's timer goes on.
    if (live_) finish(true, false);
}

void AdditionAlertScript::Update() {
    const bool ready = AdvertManager::Instance()->isAdAvailable() && live_ && !isClosing();
    ShowWatchButtonReady(sureButton.get(), ready);
}

// Closing a live offer is reported and counts as dismissed. finish() already slides the window
// out, hence the return; without a live offer only the slide is left.
void AdditionAlertScript::Close() {
    if (isClosing()) return;
    if (live_) {
        report(StatisticalType::click_X_in_DoubleIncome_PW);
        finish(true);
        return;
    }
    SlideOut();
}

// The offer stays live while the advert runs; its outcome arrives through one of the handlers
// passed here.
void AdditionAlertScript::SureButtonEvent() {
    if (!live_ || isClosing()) return;
    AdvertManager* adverts = AdvertManager::Instance();
    adverts->PlayAdFor(*this, &AdditionAlertScript::AdComplete, &AdditionAlertScript::AdSkip,
                       &AdditionAlertScript::adField);
    report(StatisticalType::click_Claim_in_DoubleIncome_PW);
}

void AdditionAlertScript::AdComplete() {
    // The advert slots outlive the opening: an advert that ends after the offer has gone buys nothing.
    if (!live_) {
        eng::log::info("double-buff offer: an advert ended after its offer was gone");
        return;
    }
    report(StatisticalType::success_Watch_AD_in_DoubleIncome_PW);
    // DoubleIncomCallBack() takes no arguments, so the type and flag are set before it is called.
    if (GameManager* game = GameManager::_instance) {
        game->incomeType = AlertType;
        game->isStartDoubleIncome = true;
        game->DoubleIncomCallBack();
    }
    finish(false);
}

void AdditionAlertScript::AdSkip() {
    if (!live_) {
        eng::log::info("double-buff offer: an advert was skipped after its offer was gone");
        return;
    }
    report(StatisticalType::failed_Watch_AD_in_DoubleIncome_PW);
    if (GameManager* game = GameManager::_instance) {
        game->incomeType = DoubleIncomeType::none;
        game->isStartDoubleIncome = false;
        game->DoubleIncomCallBack();
    }
    finish(true);
}

// Only reports: the offer stays live, so the player can tap again or close it.
void AdditionAlertScript::adField() {
    report(StatisticalType::AD_not_Loading_in_DoubleIncome_PW);
}

// Passes true for a dismissed offer and false for an earned one. OnClose() turns the slide off, as
// the window is already closing.
void AdditionAlertScript::finish(bool dismissed, bool slide) {
    // Cleared before the callback runs, so a callback that closes the window does not make
    // OnClose() finish the offer a second time.
    live_ = false;
    if (ButtonTappedCallBack) {
        // Moved out first, so the callback may reopen the window and set a new one without it
        // being wiped afterwards.
        auto callback = std::move(ButtonTappedCallBack);
        ButtonTappedCallBack = nullptr;
        callback(dismissed);
    }
    if (slide) SlideOut();
}
