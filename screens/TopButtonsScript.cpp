/*
 * Keeps the top bar in step with GameManager by polling it in Update rather than listening for
 * changes. The one event it takes is UIManager's rewardCollected, added in Start and removed in
 * OnDestroy, which starts the money count-up. Update compares the game's values with those in
 * texts_, rebuilds the texts that differ, and writes a label when its text is not already right.
 * The slider's value decides whether the level button can be pressed, and that button hands the
 * level-up alert its base reward.
 */
#include "screens/TopButtonsScript.h"

#include <algorithm>
#include <any>
#include <vector>

#include "audio/SoundsManger.h"
#include "core/Enums.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "numbers/NumberText.h"
#include "screens/HudServices.h"
#include "tables/SLLevelManager.h"
#include "ui/Feedback.h"
#include "ui/TemplateKit.h"
#include "ui/UIManager.h"

double ExperienceProgress(const BigInt& currentExp, const BigInt& exp) {
    // Also keeps a zero or negative divisor out. The ratio is not capped here: 50 of 200 gives
    // 0.25, 300 of 200 gives 1.5.
    if (exp <= BigInt(0)) return 0.0;
    return currentExp.toDouble() / exp.toDouble();
}

std::string TopBarLevelText(int32_t level) {
    return "Level " + std::to_string(level);
}

std::string DiamondCountText(int32_t diamonds) {
    // In full while it fits the counter; longer counts shrink to unreadable text, so they take the money's
    // short form.
    if (diamonds > -1000000 && diamonds < 1000000) return std::to_string(diamonds);
    return NumberText::GetItemNumShowStr(BigInt(diamonds));
}

void TopButtonsScript::Start() {
    if (eng::Button* b = diamondBtn.get()) b->setEnabled(true);
    // Stays off until Update finds the bar full.
    if (eng::Button* b = levelBtn.get()) b->setEnabled(false);
    if (UIManager* ui = UIManager::Instance()) {
        // Remembered so that OnDestroy removes the token from the UIManager that issued it.
        rewardSource_ = ui;
        // The count starts at the money less the reward, which counts on the reward being in the
        // money already: 1500 after a reward of 500 counts up from 1000.
        rewardToken_ =
            ui->rewardCollected.add([self = eng::Ref<TopButtonsScript>(this)](const BigInt& amount) {
                GameManager* game = GameManager::_instance;
                if (TopButtonsScript* top = self.get(); top && game)
                    top->CountMoneyUp(game->currentMoney - amount);
            });
    }
}

void TopButtonsScript::OnDestroy() {
    if (UIManager* ui = rewardSource_.get()) ui->rewardCollected.remove(rewardToken_);
}

void TopButtonsScript::CountMoneyUp(const BigInt& from) {
    // A second reward during a count carries on from what the counter shows now.
    if (!counting_) countFrom_ = from;
    counting_ = true;
    countStart_ = engine().time().time;
    if (SoundsManger* sounds = SoundsManger::Instance())
        sounds->PlaySound(AudioSourceType::Coin_Purchased_Sound, false);
}

void TopButtonsScript::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    if (eng::Text* t = moneyText.get()) {
        const BigInt* shown = &game->currentMoney;
        BigInt counted;
        if (counting_) {
            const double f = (engine().time().time - countStart_) / kCountUpSeconds;
            eng::Input& in = engine().input();
            const bool pressed = in.GetMouseButtonDown(0) ||
                                 (in.touchCount() > 0 && in.GetTouch(0).phase == eng::TouchPhase::Began);
            // The last test ends the count when the money has dropped to the start or below, for
            // instance after spending, so the counter does not run backwards.
            if (f >= 1.0 || pressed || countFrom_ >= *shown) {
                counting_ = false;
            } else {
                // BigInt takes no fraction, so progress is passed in thousandths. The floor of 0
                // covers a clock that reads earlier than countStart_.
                const int64_t permille = std::max<int64_t>(0, int64_t(f * 1000));
                // From 1000 to 1500, 0.25 s in: f is 0.5, permille 500, and the counter shows
                // 1250. Multiplying before dividing matters, as 500 / 1000 alone would truncate to
                // 0.
                counted = countFrom_ + (*shown - countFrom_) * BigInt(permille) / BigInt(1000);
                shown = &counted;
            }
        }
        if (!texts_.valid || texts_.money != *shown) {
            texts_.money = *shown;
            texts_.moneyText = NumberText::HumanReadableFilesize(*shown);
        }
        if (t->text != texts_.moneyText) t->text = texts_.moneyText;
    }
    const int32_t level = game->currentLevel();
    // shownLevel_ starts at -1, so the first frame records the level without a burst.
    if (shownLevel_ > 0 && level > shownLevel_)
        if (eng::Button* b = levelBtn.get()) {
            feedback::Pop(b->gameObject(), 0.2f);
            feedback::Burst(b->gameObject());
        }
    shownLevel_ = level;

    // Stays 0 without a slider, which keeps the level button disabled.
    float value = 0;
    if (eng::Slider* s = progress.get()) {
        // Rows are replaced, never changed: the row's address and the experience tell the fill.
        const SLLevelManager* tables = game->LevelManager.get();
        const ExpModel* row = tables ? tables->expModel.get() : nullptr;
        if (!texts_.valid || row != texts_.expRow || game->currentExp != texts_.exp) {
            texts_.expRow = row;
            texts_.exp = game->currentExp;
            texts_.fill =
                static_cast<float>(ExperienceProgress(game->currentExp, row ? row->exp : BigInt(0)));
        }
        s->setValue(texts_.fill);
        value = s->value();
    }
    if (eng::Button* b = levelBtn.get()) {
        b->setEnabled(value >= 1.0f);
        if (!texts_.valid || texts_.level != level) texts_.levelText = TopBarLevelText(level);
        eng::Text* t = levelLabel_.get();
        // Looked up again on later frames until a label is found.
        if (!t) levelLabel_ = t = uikit::firstChildText(b->gameObject());
        if (t && t->text != texts_.levelText) t->text = texts_.levelText;
    }
    if (!texts_.valid || texts_.diamonds != game->currentDiamond)
        texts_.diamondText = DiamondCountText(game->currentDiamond);
    if (eng::Text* t = DiamndText.get(); t && t->text != texts_.diamondText) t->text = texts_.diamondText;
    // Stored last, because the level and diamond checks above compare against the previous frame's
    // values.
    texts_.level = level;
    texts_.diamonds = game->currentDiamond;
    texts_.valid = true;
}

// The tap is reported even without a UIManager, but not while a window is in the way.
void TopButtonsScript::DiamondButtonEvent() {
    if (hud::WindowInTheWay()) return;
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI(UIType::FreeDiaAlert);
    hud::Report(StatisticalType::click_Dias_icon);
}

void TopButtonsScript::LevelButtonEvent() {
    if (hud::WindowInTheWay()) return;
    GameManager* game = GameManager::_instance;
    const SLLevelManager* tables = game ? game->LevelManager.get() : nullptr;
    // The reward is worked out from both current rows, so without either one there is nothing to
    // offer.
    if (!tables || !tables->currentPriceModel || !tables->currentSpeedModel) return;
    std::optional<BigInt> amount = BaseRewardAmount(tables->currentPriceModel->price, game->equipLevel(),
                                                    tables->currentSpeedModel->speedTime);
    if (!amount) {
        eng::log::error("level up: no speed row for the reward");
        return;
    }
    // The arguments are positional: the alert type first, then the amount.
    if (UIManager* ui = UIManager::Instance())
        ui->ShowUI(UIType::LeavelUpAlert,
                   std::vector<std::any>{LeavelUpAlertType::LeavelUpAlertType_levelUp, std::move(*amount)});
}
