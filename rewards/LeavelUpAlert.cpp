/*
 * Offers an amount of coins that the player takes as it is by closing, or tripled by watching an
 * advert. OnOpen unpacks the kind of offer, the amount and, for the drink, a callback from a boxed
 * list; the kind then selects the branch in the other methods. Close, AdComplete and AdSkip each
 * settle the opening through finish, and the live_ flag lets just one of them do so. A failed
 * advert load settles nothing.
 */
#include "rewards/LeavelUpAlert.h"

#include <string>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/AdvertManager.h"
#include "tables/SLLevelManager.h"
#include "ui/Formatting.h"
#include "ui/UIManager.h"

namespace {

const eng::Color kNoticeReady = eng::Color::rgb(0xffffff);
const eng::Color kNoticeGrey = eng::Color::rgb(0x9aa0a6);

void report(StatisticalType type) {
    if (auto* stats = SLStatisticalManager::Instance()) stats->AddStatistical(type);
}

// The amount as the caller boxed it: a big integer, its decimal text, or a plain integer.
std::optional<BigInt> amountOf(const std::any& boxed) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The match is
    // exact: a boxed string literal, for example, is a const char* and fits none of these cases.
    if (auto* b = std::any_cast<BigInt>(&boxed)) return *b;
    if (auto* s = std::any_cast<std::string>(&boxed)) return BigInt::parse(*s);
    if (auto* i = std::any_cast<int>(&boxed)) return BigInt(*i);
    if (auto* l = std::any_cast<int64_t>(&boxed)) return BigInt(*l);
    return std::nullopt;
}

std::optional<LeavelUpAlertType> typeOf(const std::any& boxed) {
    if (auto* t = std::any_cast<LeavelUpAlertType>(&boxed)) return *t;
    // The number is not range-checked; one that names no kind falls into the default branches,
    // which pay nothing.
    if (auto* i = std::any_cast<int>(&boxed)) return static_cast<LeavelUpAlertType>(*i);
    return std::nullopt;
}

}  // namespace

const char* LeavelUpAlert::HintFor(LeavelUpAlertType type) {
    switch (type) {
        case LeavelUpAlertType::LeavelUpAlertType_levelUp:
            return "Close to level up, or watch a video for triple coins";
        case LeavelUpAlertType::LeavelUpAlertType_guild:
            return "Close to take your earnings, or watch a video for triple";
        case LeavelUpAlertType::LeavelUpAlertType_flyingDringk:
            return "A free drink! Close to take the coins, or watch a video for triple";
        default:
            return "";
    }
}

void LeavelUpAlert::OnOpen(UIType _type, std::any userData) {
    // An opening replaced before it ended counts as dismissed, so its caller (the bottle's flight) does not
    // wait for ever; each opening brings its own callback, and an earlier one is never told again.
    if (live_ && ButtonTappedCallBack) {
        // Moved out and cleared before the call, so a callback that opens this window again finds
        // nothing left to tell.
        auto callback = std::move(ButtonTappedCallBack);
        ButtonTappedCallBack = nullptr;
        callback(true);
    }
    // Passed as a copy because the list is still read from userData below.
    SlidingWindow::OnOpen(_type, userData);
    ButtonTappedCallBack = nullptr;
    // Cleared so that an opening without a readable kind does not keep the previous offer's
    // amount.
    money = BigInt();
    const auto* items = std::any_cast<std::vector<std::any>>(&userData);
    const std::optional<LeavelUpAlertType> type =
        items && !items->empty() ? typeOf((*items)[0]) : std::nullopt;
    AlertType = type.value_or(LeavelUpAlertType::LeavelUpAlertType_none);
    live_ = true;

    // Reads, stores and shows the amount at a list position. The list cannot be null here, since a
    // kind other than none was read from it. A missing or unreadable amount is logged and becomes
    // zero, and the window still opens.
    auto readAmount = [&](size_t index) {
        std::optional<BigInt> amount = index < items->size() ? amountOf((*items)[index]) : std::nullopt;
        if (!amount) eng::log::error("income alert: the amount is missing or not a whole number");
        money = amount.value_or(BigInt());
        if (auto* d = Detail.get()) d->text = "+ " + Formatting::HumanReadableFilesize(money);
    };
    if (auto* h = Hint.get()) h->text = HintFor(AlertType);
    // The list's layout depends on the kind: level-up and welcome-back carry {kind, amount}, the
    // drink carries {kind, callback, amount}. That is why the amount is read at 1 or at 2.
    switch (AlertType) {
        case LeavelUpAlertType::LeavelUpAlertType_levelUp:
        case LeavelUpAlertType::LeavelUpAlertType_guild:
            if (auto* t = Title.get())
                t->text =
                    AlertType == LeavelUpAlertType::LeavelUpAlertType_levelUp ? "Level Up" : "Welcome Back";
            readAmount(1);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_flyingDringk:
            if (auto* t = Title.get()) t->text = "Income";
            readAmount(2);
            if (items->size() > 1)
                if (auto* cb = std::any_cast<std::function<void(bool)>>(&(*items)[1]))
                    ButtonTappedCallBack = *cb;
            break;
        default:
            break;
    }
}

void LeavelUpAlert::OnClose() {
    SlidingWindow::OnClose();
    // Once closed, late adverts and further presses find no live offer.
    live_ = false;
}

void LeavelUpAlert::Update() {
    // Asked every frame, so the button, its sprite and the notice follow the advert's availability
    // while the window is open.
    const bool ready = AdvertManager::Instance()->isAdAvailable();
    if (auto* b = sureButton.get()) b->interactable = ready;
    if (auto* bg = sureButtonBg.get())
        if (auto* image = bg->GetComponent<eng::Image>())
            image->sprite = ready ? kReadySprite : kNotReadySprite;
    if (auto* n = noticeText.get()) n->color = ready ? kNoticeReady : kNoticeGrey;
}

// Takes the balance from before the payment and announces the difference: 1000 before and 1300
// after announces 300. Callers run it before finish, so coins added by the callback are not
// counted. No gain, no announcement.
void LeavelUpAlert::announcePaid(const BigInt& before) {
    // The coin counter counts up to what this window paid.
    GameManager* game = GameManager::_instance;
    UIManager* ui = UIManager::Instance();
    if (game && ui && game->currentMoney > before) ui->rewardCollected(game->currentMoney - before);
}

// Pays the coins, takes the level's exp cost and raises the level by one. Exp beyond the cost
// carries over: 130 with a cost of 100 leaves 30. Without tables the level still rises, and no exp
// is taken.
void LeavelUpAlert::levelUp(const BigInt& coins) {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    SLLevelManager* tables = game->LevelManager.get();
    // The cost is read before setCurrentLevel, so whatever that call does to expModel cannot
    // change the amount taken.
    if (tables) game->currentExp -= tables->expModel->exp;
    game->currentMoney += coins;
    game->setCurrentLevel(game->currentLevel() + 1);
}

void LeavelUpAlert::Close() {
    // A second press while the window slides out stops here; otherwise it would pay the coins or
    // raise the level again.
    if (!live_ || isClosing()) return;
    GameManager* game = GameManager::_instance;
    // The balance must be noted before the switch pays, as announcePaid works from the difference.
    const BigInt before = game ? game->currentMoney : BigInt(0);
    switch (AlertType) {
        case LeavelUpAlertType::LeavelUpAlertType_levelUp:
            report(StatisticalType::click_X_in_LvUp_PW);
            if (game) {
                SLLevelManager* tables = game->LevelManager.get();
                game->currentMoney += money;
                if (tables) game->currentExp -= tables->expModel->exp;
                game->setCurrentLevel(game->currentLevel() + 1);
            }
            break;
        case LeavelUpAlertType::LeavelUpAlertType_guild:
            if (game) game->currentMoney += money;
            report(StatisticalType::click_X_in_OR_PW);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_flyingDringk:
            // The bottle's coins are the player's either way; the advert triples them.
            if (game) game->currentMoney += money;
            break;
        default:
            break;
    }
    announcePaid(before);
    finish(true);
}

void LeavelUpAlert::SureButtonEvent() {
    if (!live_ || isClosing()) return;
    AdvertManager* adverts = AdvertManager::Instance();
    // Starting the advert leaves the offer live; it is settled when one of the handlers reports
    // back.
    adverts->PlayAdFor(*this, &LeavelUpAlert::AdComplete, &LeavelUpAlert::AdSkip,
                       &LeavelUpAlert::adLoadField);
}

void LeavelUpAlert::AdComplete() {
    // The slots outlive the opening: an advert that ends after this opening is over grants nothing again.
    if (!live_ || isClosing()) {
        eng::log::info("income alert: an advert ended after its offer was gone");
        return;
    }
    GameManager* game = GameManager::_instance;
    const BigInt before = game ? game->currentMoney : BigInt(0);
    switch (AlertType) {
        case LeavelUpAlertType::LeavelUpAlertType_levelUp:
            report(StatisticalType::success_Watch_AD_in_LvUp_PW);
            report(StatisticalType::click_AD_X3_in_LvUp_PW);
            // Three times the amount in total, not on top of a single payment: 200 pays 600,
            // because this path does not go through Close.
            levelUp(money * 3);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_guild:
            report(StatisticalType::click_X3_in_OR_PW);
            report(StatisticalType::success_Watch_AD_in_OR_PW);
            if (game) game->currentMoney += money * 3;
            break;
        case LeavelUpAlertType::LeavelUpAlertType_flyingDringk:
            if (game) game->currentMoney += money * 3;
            report(StatisticalType::success_Watch_AD_in_FloatingBottle_PW);
            break;
        default:
            break;
    }
    announcePaid(before);
    finish(false);
}

// Reports the skip and ends the offer as dismissed, leaving coins, exp and level as they were.
void LeavelUpAlert::AdSkip() {
    if (!live_ || isClosing()) {
        eng::log::info("income alert: an advert was skipped after its offer was gone");
        return;
    }
    switch (AlertType) {
        case LeavelUpAlertType::LeavelUpAlertType_levelUp:
            report(StatisticalType::failed_Watch_AD_LvUp_PW);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_guild:
            report(StatisticalType::failed_Watch_AD_OR_PW);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_flyingDringk:
            report(StatisticalType::failed_Watch_AD_in_FloatingBottle);
            break;
        default:
            break;
    }
    finish(true);
}

// Reports that no advert loaded and leaves the offer live, so the player can still try again or
// close.
void LeavelUpAlert::adLoadField() {
    switch (AlertType) {
        case LeavelUpAlertType::LeavelUpAlertType_levelUp:
            report(StatisticalType::AD_not_Loading_LvUp_PW);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_guild:
            report(StatisticalType::AD_not_Loading_OR_PW);
            break;
        case LeavelUpAlertType::LeavelUpAlertType_flyingDringk:
            report(StatisticalType::AD_not_Loading_in_FloatingBottle);
            break;
        default:
            break;
    }
}

// Common end of an opening. The callback hears true for a dismissal or a skipped advert and false
// for a completed one.
void LeavelUpAlert::finish(bool dismissed) {
    // Cleared before the callback runs, so that finding it set afterwards can mean just one thing:
    // the callback started a new opening.
    live_ = false;
    // The welcome-back offer has its answer: saves stamp the time of saving again.
    if (AlertType == LeavelUpAlertType::LeavelUpAlertType_guild)
        if (GameManager* game = GameManager::_instance) game->unclaimedAwaySeconds = 0;
    if (ButtonTappedCallBack) {
        auto callback = std::move(ButtonTappedCallBack);
        ButtonTappedCallBack = nullptr;
        callback(dismissed);
    }
    // The callback may have opened this window again: that opening stays.
    if (live_) return;
    SlideOut();
}
