/*
 * Polls the player's level and opens the rating window once a praise level's reward window is
 * gone. Update parks the level in reached_, waits while LeavelUpAlert is active, then spends it on
 * one ShouldOfferPraise check.
 */
#include "rewards/PraiseOffer.h"

#include "core/GameManager.h"
#include "ui/UIManager.h"

bool IsPraiseLevel(int32_t level) {
    return level == 5 || level == 15 || level == 30;
}

bool ShouldOfferPraise(const GameManager& game, int32_t level, bool offeredThisRun) {
    constexpr int32_t kGuideFinished = 8;
    return IsPraiseLevel(level) && !game.isPraised && !offeredThisRun && !game.isGuilding &&
           game.guildIndex >= kGuideFinished;
}

void PraiseOffer::Start() {
    // Starting from the current level keeps a game resumed at level 15 from counting as having
    // just reached it.
    if (GameManager* game = GameManager::_instance) lastLevel_ = game->currentLevel();
}

void PraiseOffer::Update() {
    GameManager* game = GameManager::_instance;
    UIManager* windows = UIManager::Instance();
    if (!game || !windows) return;
    const int32_t level = game->currentLevel();
    if (level != lastLevel_) {
        if (level > lastLevel_ && IsPraiseLevel(level)) reached_ = level;
        lastLevel_ = level;
    }
    if (!reached_) return;
    // After the reward: the level-up window has gone.
    if (UICache* alert = windows->GetUI(UIType::LeavelUpAlert); alert && alert->IsActive()) return;
    const int32_t at = reached_;
    // Cleared before the check, so a refused offer is dropped, not retried: level 5 reached during
    // the guide waits for 15.
    reached_ = 0;
    if (!ShouldOfferPraise(*game, at, offered)) return;
    offered = true;
    windows->ShowUI(UIType::highPraiseAlert);
}
