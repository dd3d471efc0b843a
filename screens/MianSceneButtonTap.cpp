/*
 * Keeps the three upgrade buttons in step with the game state and passes their presses on to the
 * purchase rules. Update takes a snapshot of the inputs and, when it or the money differs from the
 * last one, runs refresh for the three purchases; slot tells refresh which controls belong to
 * which. A press goes through buy, which tries the purchase and discards the snapshot, so the next
 * Update redraws the whole bar.
 */
#include "screens/MianSceneButtonTap.h"

#include "core/GameManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "screens/HudServices.h"
#include "tables/SLLevelManager.h"
#include "ui/UIManager.h"

// The left and center tags share one background for the unselected look, while right has its own.
// The last return serves a value outside the enum.
std::string_view LeftImgRightTextBackground(LeftImgRightTextTypeBgType type, bool isCanSelected) {
    switch (type) {
        case LeftImgRightTextTypeBgType::left:
            return isCanSelected ? "Images/images/70" : "Images/images/71";
        case LeftImgRightTextTypeBgType::center:
            return isCanSelected ? "Images/images/99" : "Images/images/71";
        case LeftImgRightTextTypeBgType::right:
            return isCanSelected ? "Images/images/100" : "Images/images/73";
    }
    return "Images/images/71";
}

void SLLeftImgRightTex::ChangeTextAndIcon(const std::string& text, bool isCanSelected,
                                          LeftImgRightTextTypeBgType type) {
    if (eng::Text* t = info.get(); t && t->text != text) t->text = text;
    if (auto* bg = gameObject().GetComponent<eng::Image>()) {
        const std::string_view sprite = LeftImgRightTextBackground(type, isCanSelected);
        if (bg->sprite != sprite) bg->sprite = std::string(sprite);
    }
}

// Pairs a purchase with its controls. The pointers may be null, so callers test each before use.
// The equip case leaves the switch so that the final return also serves values outside the enum.
MianSceneButtonTap::Slot MianSceneButtonTap::slot(MainUpgrade which) const {
    switch (which) {
        case MainUpgrade::price:
            return {priceButton.get(), PriceUpImage.get(), left.get(), PriceLevel.get(),
                    LeftImgRightTextTypeBgType::left};
        case MainUpgrade::speed:
            return {customerSpeedButton.get(), SpeedUpImage.get(), center.get(), SpeedLevel.get(),
                    LeftImgRightTextTypeBgType::center};
        case MainUpgrade::equip:
            break;
    }
    return {numberOfGoodsButton.get(), EquipUpImage.get(), right.get(), EquipLevel.get(),
            LeftImgRightTextTypeBgType::right};
}

// Records the level even when there is no label, so refresh does not come back here until the
// level changes again.
void MianSceneButtonTap::writeLevelLabel(MainUpgrade which, int32_t level) {
    shownLevel_[size_t(which)] = level;
    if (eng::Text* t = slot(which).levelLabel) t->text = MainUpgradeLevelText(level);
}

void MianSceneButtonTap::Start() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    for (MainUpgrade which : kMainUpgrades) writeLevelLabel(which, QuoteMainUpgrade(*game, which).level);
    // Taken while the tag still shows its own icon; showGift puts this copy back when the gift
    // ends.
    if (SLLeftImgRightTex* tag = right.get())
        if (eng::Image* icon = tag->icon.get()) equipTagIcon_ = icon->sprite;
}

void MianSceneButtonTap::showGift(bool on) {
    if (on == giftShown_) return;
    giftShown_ = on;
    if (SLLeftImgRightTex* tag = right.get())
        if (eng::Image* icon = tag->icon.get()) icon->sprite = on ? std::string(kGiftTagIcon) : equipTagIcon_;
}

void MianSceneButtonTap::refresh(MainUpgrade which, const GameManager& game) {
    Slot s = slot(which);
    MainUpgradeQuote q = QuoteMainUpgrade(game, which);
    UpgradeTagState state = MainUpgradeTagState(q.level, game.currentMoney, q.cost, q.tablesLoaded);
    const bool on = state == UpgradeTagState::affordable;
    Shown& shown = shown_[size_t(which)];
    // The valid flag matters on the first pass: an unaffordable quote with cost 0 equals the
    // default Shown, and without the flag the text would stay empty.
    if (!shown.valid || shown.state != state || shown.cost != q.cost) {
        shown.valid = true;
        shown.state = state;
        shown.cost = q.cost;
        shown.text =
            state == UpgradeTagState::max ? std::string("Max") : GameManager::HumanReadableFilesize(q.cost);
    }
    // Written on each refresh, even from the kept text, because the gift step below may have left
    // "Free" on the label.
    if (s.tag) s.tag->ChangeTextAndIcon(shown.text, on, s.type);
    if (s.button) {
        s.button->setEnabled(on);
        s.button->interactable = on;
    }
    if (s.arrow && s.arrow->gameObject().activeSelf() != on) s.arrow->gameObject().SetActive(on);
    if (q.level != shownLevel_[size_t(which)]) writeLevelLabel(which, q.level);
    if (which == MainUpgrade::equip) {
        // The guide's gift: the guide's own button over this card takes the tap, the tag says it is free.
        const bool gift = EquipLevelIsGift(game);
        showGift(gift);
        // Must follow the ordinary writes above, since it overrides their text, background and
        // arrow. The button itself keeps the state that affordability gave it.
        if (gift && s.tag) {
            s.tag->ChangeTextAndIcon(kGiftTagText, true, s.type);
            if (s.arrow && !s.arrow->gameObject().activeSelf()) s.arrow->gameObject().SetActive(true);
        }
    }
}

MianSceneButtonTap::Inputs MianSceneButtonTap::inputsOf(const GameManager& game) {
    Inputs in;
    in.game = &game;
    in.tables = game.LevelManager.get();
    if (in.tables) {
        in.rows = {in.tables->currentPriceModel.get(), in.tables->currentSpeedModel.get(),
                   in.tables->currentEquipModel.get()};
        in.tablesLoaded = in.tables->tablesLoaded();
    }
    in.levels = {game.currenPriceLevel(), game.speedLevel(), game.equipLevel()};
    in.gift = EquipLevelIsGift(game);
    return in;
}

void MianSceneButtonTap::Update() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    const Inputs now = inputsOf(*game);
    // Money is compared last, and only when the rest matches. The flag forces a full pass the
    // first time and after a press.
    if (seenValid_ && now == seen_ && game->currentMoney == seenMoney_) return;
    for (MainUpgrade which : kMainUpgrades) refresh(which, *game);
    seen_ = now;
    seenMoney_ = game->currentMoney;
    seenValid_ = true;
}

void MianSceneButtonTap::buy(MainUpgrade which) {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    // A refusal returns 0 and leaves the label alone. With level 5, money 100 and cost 80, the
    // purchase leaves 20 and the label reads "LV 6" at once, before the next Update.
    if (int32_t level = BuyMainUpgrade(*game, which)) writeLevelLabel(which, level);
    seenValid_ = false;
}

void MianSceneButtonTap::PriceButtonEvent() {
    buy(MainUpgrade::price);
}
void MianSceneButtonTap::CustomerSpeedButtonEvent() {
    buy(MainUpgrade::speed);
}
void MianSceneButtonTap::NumberOfGoodsButtonEvent() {
    buy(MainUpgrade::equip);
}

void MianSceneButtonTap::manButtonEvent() {
    if (hud::WindowInTheWay()) return;
    if (UIManager* ui = UIManager::Instance()) ui->ShowUI(UIType::MineAlertbackView);
}
