/*
 * Offers a random number of diamonds for a watched advert, once per waiting time. Opening the
 * window measures the time since the last claim and starts CountDown, which shows the remaining
 * time and then unlocks the button. A press goes to AdvertManager, whose outcome comes back later
 * through AdComplete, AdSkip or adField; awaiting_ ties that outcome to this opening's press. Only
 * AdComplete grants diamonds and writes the claim time.
 */
#include "rewards/FetchFreeDiamond.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"
#include "ui/TemplateKit.h"
#include "ui/UIManager.h"

// For draws from 1 to 100 the chances are 67% for 20, 20% for 40, 10% for 60, 2% for 80 and 1% for
// 100, an average of 30.
int32_t FreeDiamondsFor(int r) {
    if (r <= 67) return 20;
    if (r <= 87) return 40;
    if (r <= 97) return 60;
    if (r <= 99) return 80;
    return 100;
}

// Without a manager or an earlier claim the last time counts as 0, so a claim is due. A clock set
// back gives a negative result and a longer wait.
int32_t FetchFreeDiamond::SecondsSinceClaim() {
    const int64_t last = GameManager::_instance ? GameManager::_instance->LastFetchFreeDiamondTime : 0;
    const int64_t since = int64_t(GameManager::LocalEpochSeconds()) - last;
    return static_cast<int32_t>(std::clamp<int64_t>(since, INT32_MIN + int64_t(kWaitSeconds), INT32_MAX));
}

void FetchFreeDiamond::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, std::move(userData));
    awaiting_ = false;  // an advert asked for in an earlier opening no longer answers here
    TotalTime = SecondsSinceClaim();
    span = TotalTime;
    // A routine left running would count TotalTime up twice as fast.
    StopCoroutine("CountDown");
    StartCoroutine(CountDown(), "CountDown");
}

void FetchFreeDiamond::OnClose() {
    SlidingWindow::OnClose();
    StopCoroutine("CountDown");
}

void FetchFreeDiamond::showWaiting() {
    eng::Button* b = sureButton.get();
    if (!b) return;
    if (auto* image = b->gameObject().GetComponent<eng::Image>()) image->color = eng::Color::rgb(0xffffff);
    if (auto* t = uikit::firstChildText(b->gameObject()))
        t->text = GameManager::TransformTimeToString(
            int32_t(std::min<int64_t>(int64_t(kWaitSeconds) - int64_t(TotalTime), INT32_MAX)));
    b->setEnabled(false);
    b->interactable = false;
    if (auto* caption = readyCaption.get()) caption->SetActive(false);
}

void FetchFreeDiamond::showReady() {
    eng::Button* b = sureButton.get();
    if (!b) return;
    if (auto* image = b->gameObject().GetComponent<eng::Image>()) image->color = eng::Color{1, 1, 1, 0};
    if (auto* t = uikit::firstChildText(b->gameObject())) t->text.clear();
    b->setEnabled(true);
    b->interactable = true;
    if (auto* caption = readyCaption.get()) caption->SetActive(true);
}

// The wait ends only once TotalTime is above kWaitSeconds, the same test as in sureButtonEvent and
// AdComplete. Starting 2 seconds short, it shows 2, 1 and 0, then unlocks after the third second.
eng::Routine FetchFreeDiamond::CountDown() {
    while (TotalTime <= kWaitSeconds) {
        showWaiting();
        co_await eng::WaitSeconds{1.0};
        ++TotalTime;
    }
    showReady();
}

void FetchFreeDiamond::sureButtonEvent() {
    if (isClosing() || TotalTime <= kWaitSeconds) return;
    AdvertManager* adverts = AdvertManager::Instance();
    const bool shown = adverts->PlayAdFor(*this, &FetchFreeDiamond::AdComplete, &FetchFreeDiamond::AdSkip,
                                          &FetchFreeDiamond::adField);
    awaiting_ = shown;
    if (!shown)
        if (UIManager* ui = UIManager::Instance())
            ui->ShowNotice("No video is ready yet, please try again soon");
}

std::string FetchFreeDiamond::ClaimNotice(int diamonds) {
    return "You get " + std::to_string(diamonds) + " diamonds.";
}

void FetchFreeDiamond::AdComplete() {
    if (!awaiting_) {
        eng::log::info("free diamonds: an advert ended that this window did not ask for");
        return;
    }
    // Cleared before granting, so a repeated completion stops at the check above.
    awaiting_ = false;
    GameManager* game = GameManager::_instance;
    if (!game) return;
    // Once per claim: an advert completing after the diamonds were granted finds no claim due.
    if (SecondsSinceClaim() <= kWaitSeconds) {
        eng::log::info("free diamonds: no claim is due, nothing granted");
        return;
    }
    const int r = engine().random().Range(1, 101);
    const int diamonds = FreeDiamondsFor(r);
    game->currentDiamond =
        static_cast<int32_t>(std::min<int64_t>(int64_t(game->currentDiamond) + diamonds, INT32_MAX));
    // Starts the next wait.
    game->LastFetchFreeDiamondTime = GameManager::LocalEpochSeconds();
    // The draw is a surprise: say what it came to, as the daily reward does.
    if (UIManager* ui = UIManager::Instance()) ui->ShowNotice(ClaimNotice(diamonds));
    if (gameObject().activeInHierarchy()) Close();
}

// The claim time stays as it was, so the offer is still due at the next opening.
void FetchFreeDiamond::AdSkip() {
    if (!awaiting_) return;
    awaiting_ = false;
    if (gameObject().activeInHierarchy()) Close();
}

// The window stays open for another try. This can also be called with no advert asked for, when a
// ready one goes away.
void FetchFreeDiamond::adField() {
    awaiting_ = false;
}
