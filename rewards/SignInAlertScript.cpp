#include "rewards/SignInAlertScript.h"

#include <fmt/format.h>

#include "analytics/SLStatisticalManager.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "rewards/AdvertManager.h"
#include "rewards/DailyRewards.h"
#include "rewards/SLSiginViewScript.h"
#include "ui/UIManager.h"

namespace {

void report(StatisticalType t) {
    if (auto* stats = SLStatisticalManager::Instance()) stats->AddStatistical(t);
}

eng::Preferences* prefs() {
    eng::Engine* e = eng::Engine::current();
    return e ? &e->prefs() : nullptr;
}

LocalDateTime today() {
    LocalDateTime now = UIManager::LocalNow();
    now.hour = now.minute = now.second = 0;
    return now;
}

// The first text among the object's descendants (its own components not counted).
eng::Text* firstChildText(const eng::GameObject& obj) {
    for (const auto& child : obj.children())
        if (auto* t = child->GetComponentInChildren<eng::Text>(true)) return t;
    return nullptr;
}

void setSprite(eng::GameObject* obj, const char* sprite) {
    if (!obj) return;
    if (auto* img = obj->GetComponent<eng::Image>()) img->sprite = sprite;
}

const eng::Color kBlack{0, 0, 0, 1};
const eng::Color kWhite{1, 1, 1, 1};

}  // namespace

int SignInAlertScript::QiaoDaoCount(const eng::Preferences& p) {
    const int c = p.GetInt(kCountKey, 0);
    return c < 0 ? 0 : c;
}

int SignInAlertScript::QiaoDaoCount() {
    const eng::Preferences* p = prefs();
    return p ? QiaoDaoCount(*p) : 0;
}

bool SignInAlertScript::ClaimedToday(std::string_view storedDate, const LocalDateTime& day) {
    const auto stored = Formatting::ShortDateFromText(storedDate);
    if (!stored) return false;
    LocalDateTime d = day;
    d.hour = d.minute = d.second = 0;
    return *stored >= d;
}

bool SignInAlertScript::TodayQiaoDao() {
    const eng::Preferences* p = prefs();
    return p && ClaimedToday(p->GetString(kLastDateKey), today());
}

void SignInAlertScript::QiaoDao() {
    eng::Preferences* p = prefs();
    if (!p) return;
    const int c = QiaoDaoCount(*p);
    p->SetString(kLastDateKey, Formatting::ShortDateText(today()));
    // The count never wraps round to negative; at the top it stays there (and the round of eight goes on).
    p->SetInt(kCountKey, c == INT32_MAX ? c : c + 1);
}

int SignInAlertScript::DiamondsForCount(int count) {
    return (count % kCycle) * kDiamondsPerDay;
}

void SignInAlertScript::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, std::move(userData));
    advertPending_ = false;  // an advert asked for in an earlier opening no longer answers here
    shownState_ = -1;
    showMarkers();
}

void SignInAlertScript::showMarkers() {
    const int marked = QiaoDaoCount() % kCycle;
    for (size_t i = 0; i < signDayList.size(); ++i)
        if (SLSiginViewScript* m = signDayList[i].get()) m->SetViewIsSinged(int(i) < marked);
}

void SignInAlertScript::Update() {
    const bool claimed = TodayQiaoDao();
    const bool ready = AdvertManager::Instance()->isAdAvailable();
    const bool closing = isClosing();
    if (eng::Button* b = sureButton.get()) {
        b->setEnabled(ready && !claimed);
        b->interactable = !closing && !advertPending_;
    }
    setSprite(skipBgImage.get(), ready && !claimed ? kReadySprite : kGreySprite);
    if (eng::Button* b = skipButton.get()) {
        b->setEnabled(!claimed);
        b->interactable = !closing && !advertPending_;
        setSprite(&b->gameObject(), claimed ? kGreySprite : kClaimSprite);
        if (eng::Text* caption = firstChildText(b->gameObject())) {
            caption->color = claimed ? kBlack : kWhite;
            caption->text = claimed ? "Claimed" : "Claim";
        }
    }
    // The line about today's claim changes only with the day or the count.
    const int count = QiaoDaoCount();
    const int state = (claimed ? 1000 : 0) + count % kCycle;
    if (state == shownState_) return;
    shownState_ = state;
    if (eng::Text* t = todayText.get()) {
        if (claimed)
            t->text = "Come back tomorrow!";
        else if (int d = DiamondsForCount(count + 1); d > 0)
            t->text = fmt::format("Today: {} diamonds", d);
        else
            t->text = "Today: the last day of the round";
    }
}

void SignInAlertScript::grantClaim() {
    // Both buttons are off once today's claim is in; this catches what slips past them (a video that ends
    // after the day's claim was made some other way).
    if (TodayQiaoDao()) {
        eng::log::info("sign-in: today's claim is already in");
        if (UIManager* ui = UIManager::Instance())
            ui->ShowNotice("Already claimed today.\nCome back tomorrow!");
        return;
    }
    QiaoDao();
    const int diamonds = DiamondsForCount(QiaoDaoCount());
    if (GameManager* game = GameManager::_instance)
        game->currentDiamond = AddDiamonds(game->currentDiamond, diamonds);
    if (UIManager* ui = UIManager::Instance())
        ui->ShowNotice(diamonds > 0 ? fmt::format("You get {} diamonds.", diamonds)
                                    : std::string("Round complete!\nA new round starts tomorrow."));
    slideOutIfOpen();
}

void SignInAlertScript::slideOutIfOpen() {
    // A video that ends after the window was closed still grants its claim; there is nothing to close then.
    const UIManager* ui = UIManager::Instance();
    const UICache* cache = ui ? ui->GetUI(mType) : nullptr;
    if (cache && cache->IsActive() && gameObject().activeInHierarchy()) SlideOut();
}

void SignInAlertScript::Close() {
    if (isClosing()) return;
    report(StatisticalType::click_X_in_SignIn_PW);
    SlideOut();
}

void SignInAlertScript::SureButtonEvent() {
    if (isClosing() || TodayQiaoDao()) return;
    AdvertManager* adverts = AdvertManager::Instance();
    // Nothing comes back from a request the service turned down; the buttons stay usable then.
    advertPending_ = adverts->PlayAdFor(*this, &SignInAlertScript::AdComplete, &SignInAlertScript::AdSkip,
                                        &SignInAlertScript::adLoadField);
    report(StatisticalType::click_ClaimX2_in_SignIn_PW);
}

void SignInAlertScript::SkipButtonEvent() {
    if (isClosing()) return;
    grantClaim();
}

void SignInAlertScript::AdComplete() {
    // The slots outlive the request: only the advert this window asked for grants a claim.
    if (!advertPending_) {
        eng::log::info("sign-in: an advert ended that this window did not ask for");
        return;
    }
    advertPending_ = false;
    report(StatisticalType::success_Watch_AD_in_SignIn_PW);
    grantClaim();
}

void SignInAlertScript::AdSkip() {
    report(StatisticalType::failed_Watch_AD_SignIn_PW);
    const bool mine = advertPending_;
    advertPending_ = false;
    if (mine) slideOutIfOpen();
}

void SignInAlertScript::adLoadField() {
    report(StatisticalType::AD_not_Loading_SignIn_PW);
    advertPending_ = false;
}
