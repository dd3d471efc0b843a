#include "screens/MainUpgradeRules.h"

#include <iterator>
#include <memory>

#include "core/GameManager.h"
#include "tables/SLLevelManager.h"

namespace {

// One purchase of the bar: its level in the game state, its current row in the level tables and the cost
// of the next level in that row. In the order of MainUpgrade.
struct MainUpgradeRow {
    int32_t (GameManager::*level)() const;
    void (GameManager::*setLevel)(int32_t);
    SLLevelManager::LevelRow SLLevelManager::*model;
    BigInt LevelInfoModel::*cost;
};

const MainUpgradeRow kMainUpgradeRows[] = {
    {&GameManager::currenPriceLevel, &GameManager::setCurrenPriceLevel, &SLLevelManager::currentPriceModel,
     &LevelInfoModel::updatePrice},
    {&GameManager::speedLevel, &GameManager::setSpeedLevel, &SLLevelManager::currentSpeedModel,
     &LevelInfoModel::timeUpdate},
    {&GameManager::equipLevel, &GameManager::setEquipLevel, &SLLevelManager::currentEquipModel,
     &LevelInfoModel::equipUpdate},
};
static_assert(std::size(kMainUpgradeRows) == kMainUpgrades.size());

const MainUpgradeRow* rowOf(MainUpgrade which) {
    const auto i = size_t(which);
    return i < std::size(kMainUpgradeRows) ? &kMainUpgradeRows[i] : nullptr;
}

}  // namespace

UpgradeTagState MainUpgradeTagState(int32_t level, const BigInt& money, const BigInt& cost,
                                    bool tablesLoaded) {
    if (level >= kMainUpgradeMaxLevel) return UpgradeTagState::max;
    if (tablesLoaded && money >= cost) return UpgradeTagState::affordable;
    return UpgradeTagState::unaffordable;
}

MainUpgradeQuote QuoteMainUpgrade(const GameManager& game, MainUpgrade which) {
    MainUpgradeQuote q;
    const MainUpgradeRow* row = rowOf(which);
    if (row) q.level = (game.*row->level)();
    const SLLevelManager* tables = game.LevelManager.get();
    if (!tables) return q;
    q.tablesLoaded = tables->tablesLoaded();
    if (row)
        if (const SLLevelManager::LevelRow& model = tables->*row->model) q.cost = (*model).*row->cost;
    return q;
}

bool CanBuyMainUpgrade(const GameManager& game, MainUpgrade which) {
    MainUpgradeQuote q = QuoteMainUpgrade(game, which);
    return MainUpgradeTagState(q.level, game.currentMoney, q.cost, q.tablesLoaded) ==
           UpgradeTagState::affordable;
}

int32_t BuyMainUpgrade(GameManager& game, MainUpgrade which) {
    // The button is only enabled while affordable, but two fingers can press two buttons in one frame: ask
    // again so the money never goes below zero.
    if (!CanBuyMainUpgrade(game, which)) return 0;
    MainUpgradeQuote q = QuoteMainUpgrade(game, which);
    game.currentMoney = game.currentMoney - q.cost;
    const int32_t next = q.level + 1;
    if (const MainUpgradeRow* row = rowOf(which)) (game.*row->setLevel)(next);
    return next;
}

std::string MainUpgradeLevelText(int32_t level) {
    return "LV " + std::to_string(level);
}

bool EquipLevelIsGift(const GameManager& game) {
    return game.isGuilding && game.guildIndex == 1 && game.equipLevel() < kMainUpgradeMaxLevel;
}
