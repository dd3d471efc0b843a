#pragma once
// The rules of the upgrade bar's three purchases (service price, service speed, equipment), apart from the
// bar's objects: what a price tag shows, whether a purchase is possible ("can I", pure, shared by the bar,
// the purchase itself and the tests) and the purchase itself ("do it").
#include <array>
#include <cstdint>
#include <string>

#include "numbers/BigInt.h"

class GameManager;

// The three purchases of the bar, in the bar's order.
enum class MainUpgrade : int32_t { price = 0, speed = 1, equip = 2 };
inline constexpr std::array<MainUpgrade, 3> kMainUpgrades = {MainUpgrade::price, MainUpgrade::speed,
                                                             MainUpgrade::equip};

// The highest level of each of the three; it shows "Max".
inline constexpr int32_t kMainUpgradeMaxLevel = 72;

enum class UpgradeTagState {
    affordable,    // the button is enabled, the tag shows the cost on its affordable background
    unaffordable,  // the cost on the other background, the button disabled
    max,           // "Max", the button disabled
};

// What the bar shows for one purchase. Equal money suffices. Until the tables are in, the rows are blank
// (cost 0), so nothing counts as affordable then.
UpgradeTagState MainUpgradeTagState(int32_t level, const BigInt& money, const BigInt& cost,
                                    bool tablesLoaded);

// One purchase as the game state has it now: its level, the cost of the next level from the current row,
// and whether the tables are in. Empty state (no game state or tables) reads as level 0, cost 0, not loaded.
struct MainUpgradeQuote {
    int32_t level = 0;
    BigInt cost;
    bool tablesLoaded = false;
};
MainUpgradeQuote QuoteMainUpgrade(const GameManager& game, MainUpgrade which);

// "Can I": the purchase is possible right now.
bool CanBuyMainUpgrade(const GameManager& game, MainUpgrade which);
// "Do it": takes the current row's cost from the money and raises the level by one through the game
// state's level property (which announces the change; the equipment also raises a machine stage). Refuses,
// changing nothing, when CanBuyMainUpgrade says no. Returns the new level, or 0 when refused.
int32_t BuyMainUpgrade(GameManager& game, MainUpgrade which);

// "LV " followed by the level.
std::string MainUpgradeLevelText(int32_t level);

// The first-run guide gives the next equipment level away while its purchase step is on screen; the
// equipment tag shows it as a gift then.
bool EquipLevelIsGift(const GameManager& game);
