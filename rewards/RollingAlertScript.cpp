#include "rewards/RollingAlertScript.h"

#include <algorithm>

#include "analytics/SLStatisticalManager.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rewards/AdvertManager.h"
#include "rewards/DailyRewards.h"
#include "rewards/RotatePointer.h"
#include "tables/RewardAmount.h"
#include "tables/SLLevelManager.h"
#include "ui/UIManager.h"

namespace {

void report(StatisticalType t) {
    if (auto* stats = SLStatisticalManager::Instance()) stats->AddStatistical(t);
}

// The spin button's veil over its artwork: grey while no spin can be had, clear otherwise.
const eng::Color kVeilGrey{0.55f, 0.57f, 0.6f, 1.0f};
const eng::Color kVeilClear{1, 1, 1, 0};

}  // namespace

WheelPrize RollingAlertScript::PrizeFor(int r, const BigInt& base) {
    // Segments counter-clockwise from the top of the art: small coins, 20, 50, large coins, 10, 100. The
    // wheel rests turned clockwise by the angle, which puts the segment at art angle (360 - angle mod 360)
    // under the pointer.
    if (r <= 29) return {0, BigInt(10), 990, 4};
    if (r <= 39) return {0, BigInt(20), 810, 1};
    if (r <= 41) return {0, BigInt(50), 870, 2};
    if (r == 42) return {0, BigInt(100), 1050, 5};
    if (r <= 71) return {1, base * BigInt(8) / BigInt(10), 750, 0};
    return {1, base * BigInt(12) / BigInt(10), 930, 3};
}

bool RollingAlertScript::SpunToday(std::string_view stamp, const LocalDateTime& now) {
    if (stamp.empty()) return false;
    const auto at = Formatting::StrToDateTime(stamp);
    // A stamp that does not read (a hand-edited save) gives the day's free spin rather than none at all.
    if (!at) return false;
    return Formatting::IsToday(*at, now) || *at > now;
}

bool RollingAlertScript::SpunToday() {
    const GameManager* game = GameManager::_instance;
    return game && SpunToday(game->TodayIsRolling, UIManager::LocalNow());
}

std::string RollingAlertScript::NoticeText(int type, const BigInt& count) {
    return kNoticeHead + count.toString() + (type == 1 ? "coins." : "diamonds.");
}

void RollingAlertScript::Awake() {
    SlidingWindow::Awake();
    if (auto* d = Detail.get()) d->gameObject().SetActive(false);
    computeMoney();
}

void RollingAlertScript::computeMoney() {
    // Once for the run, as soon as the tables are in (a window first made before them tries again when it
    // next opens rather than keeping 0 for good).
    if (moneyReady_) return;
    const GameManager* game = GameManager::_instance;
    const SLLevelManager* tables = game ? game->LevelManager.get() : nullptr;
    if (!tables || !tables->currentPriceModel || !tables->currentSpeedModel) return;
    std::optional<BigInt> base = BaseRewardAmount(tables->currentPriceModel->price, game->equipLevel(),
                                                  tables->currentSpeedModel->speedTime);
    if (!base) return;
    money = *base;
    moneyReady_ = true;
    if (auto* t = allMoney.get())
        t->text = Formatting::HumanReadableFilesize(money * BigInt(12) / BigInt(10));
    if (auto* t = moneyOfEight.get())
        t->text = Formatting::HumanReadableFilesize(money * BigInt(8) / BigInt(10));
}

void RollingAlertScript::OnOpen(UIType _type, std::any userData) {
    SlidingWindow::OnOpen(_type, std::move(userData));
    advertPending_ = false;  // an advert asked for in an earlier opening no longer answers here
    computeMoney();
    mRotatePointer = RollingImg ? RollingImg->gameObject().GetComponent<RotatePointer>() : nullptr;
    if (auto* img = RollingImg.get()) img->transform().setLocalEulerAngles({0, 0, kStartAngle});
}

void RollingAlertScript::OnClose() {
    // A spin cut short by the close still lands: its prize is already granted and its notice tells of it.
    closing_ = true;
    if (RotatePointer* p = mRotatePointer.get()) p->FinishNow();
    closing_ = false;
    SlidingWindow::OnClose();
}

bool RollingAlertScript::isOpen() const {
    const UIManager* ui = UIManager::Instance();
    const UICache* cache = ui ? ui->GetUI(mType) : nullptr;
    return cache && cache->IsActive() && gameObject().activeInHierarchy();
}

void RollingAlertScript::Update() {
    const bool spun = SpunToday();
    const bool ready = AdvertManager::Instance()->isAdAvailable();
    const RotatePointer* pointer = mRotatePointer.get();
    const bool turning = pointer && pointer->isTurning();
    if (eng::Button* b = sureButton.get()) {
        const bool available = !spun || ready;
        b->setEnabled(available);
        // A press mid-spin would start a second spin over the first, and the wheel would rest on neither.
        b->interactable = available && !turning && !isClosing() && !advertPending_;
        if (auto* veil = b->gameObject().GetComponent<eng::Image>())
            veil->color = available ? kVeilClear : kVeilGrey;
    }
    if (!captionSet_ || paidLook_ != spun) {
        captionSet_ = true;
        paidLook_ = spun;
        if (auto* c = sureCaption.get()) c->text = spun ? "Spin" : "Free Spin";
        if (auto* v = sureVideoIcon.get()) v->SetActive(spun);
    }
}

void RollingAlertScript::RollingButtonEvent() {
    if (isClosing()) return;
    if (SpunToday()) {
        AdvertManager* adverts = AdvertManager::Instance();
        // Nothing comes back from a request the service turned down; the button stays usable then.
        advertPending_ = adverts->PlayAdFor(*this, &RollingAlertScript::AdComplete,
                                            &RollingAlertScript::AdSkip, &RollingAlertScript::AdField);
        report(StatisticalType::click_AD_in_TT);
        return;
    }
    report(StatisticalType::click_free_in_TT);
    AdComplete();
}

void RollingAlertScript::AdComplete() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    const bool paid = SpunToday();
    if (paid) {
        // The slots outlive the request: only the advert this wheel asked for pays for a spin.
        if (!advertPending_) {
            eng::log::info("lucky wheel: an advert ended that this wheel did not ask for");
            return;
        }
        report(StatisticalType::success_Watch_AD_in_TT);
    }
    advertPending_ = false;

    const LocalDateTime now = UIManager::LocalNow();
    const auto stored = Formatting::StrToDateTime(game->TodayIsRolling);
    game->TodayIsRolling = Formatting::DateTimeToStr(stored && *stored > now ? *stored : now);

    eng::Random& random = engine().random();
    const int r = random.Range(1, 101);
    const WheelPrize prize = PrizeFor(r, money);
    type = prize.type;
    count = prize.count;
    if (type == 0)
        game->currentDiamond = AddDiamonds(game->currentDiamond, int32_t(count.toInt64Checked().value_or(0)));
    else
        game->currentMoney += count;

    const float spinSeconds = random.Range(kMinSpinSeconds, kMaxSpinSeconds);
    const int speed = random.Range(kMinSpeed, kMaxSpeed + 1);
    RotatePointer* pointer = mRotatePointer.get();
    if (!pointer && RollingImg) pointer = RollingImg->gameObject().GetComponent<RotatePointer>();
    eng::Ref<RollingAlertScript> self(this);
    auto done = [self] {
        if (auto* w = self.get()) w->showAlert();
    };
    if (!pointer) {
        done();
        return;
    }
    pointer->StartRound(spinSeconds, speed, done, prize.angle);
    // An advert that finished after the wheel was closed still pays; there is no wheel on screen to turn.
    if (!isOpen()) pointer->FinishNow();
}

void RollingAlertScript::showAlert() {
    const std::string message = NoticeText(type, count);
    // A prize is good news, not a failure: it goes to the log as information.
    eng::log::info(message);
    // Over the wheel while it is on screen; a wheel closed or on its way out tells it in the usual place.
    const eng::RectTransform* place =
        isOpen() && !isClosing() && !closing_ ? prizeNoticePlace.get() : nullptr;
    if (UIManager* ui = UIManager::Instance()) ui->ShowNotice(message, place);
}

void RollingAlertScript::AdSkip() {
    report(StatisticalType::failed_Watch_AD_in_TT);
    const bool mine = advertPending_;
    advertPending_ = false;
    if (mine) closeAtOnce();
}

void RollingAlertScript::AdField() {
    report(StatisticalType::AD_not_Loading_in_TT);
    // Availability dropping while nobody asked reaches the last window's handler too: only a spin that was
    // waiting for its advert ends the opening.
    const bool mine = advertPending_;
    advertPending_ = false;
    if (mine) closeAtOnce();
}

void RollingAlertScript::endAnimation() {
    UIBase::Close();
}

void RollingAlertScript::closeAtOnce() {
    if (isOpen()) UIBase::Close();
}
