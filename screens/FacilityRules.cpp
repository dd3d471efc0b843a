/*
 * Works out what the facility panel shows and carries out its purchases, with the game state as
 * the only thing changed. Facility rows are driven by one table of member pointers, so the same
 * code reads the cost, text and level of each row. Each kind of purchase has one test shared by
 * its look and its CanBuy function, so a button and the badge agree. The Buy functions ask CanBuy
 * first, then take the price before raising the level, because the price depends on the level.
 */
#include "screens/FacilityRules.h"

#include <fmt/format.h>

#include "core/GameManager.h"
#include "screens/HudServices.h"
#include "tables/SLLevelManager.h"
#include "tables/TableRows.h"
#include "ui/Formatting.h"

// With fewer than two buttons there is no tab to share the width, and the division would be by
// zero, so the widths stay 0. A strip of 700 with a close button of 100, gaps of 10 and 4 buttons
// gives (700 - 100 - 30) / 3 = 190, so 250 for the selected tab and 160 for the others. 250 + 160
// + 160 is again 570; the +60 and -30 balance only with three tabs.
SegementWidths ComputeSegementWidths(float stripWidth, float closeBtnWidth, float space, int btnCount) {
    SegementWidths w;
    if (btnCount < 2) return w;
    const float tabs = float(btnCount - 1);
    w.defaultWidth = (stripWidth - closeBtnWidth - space * tabs) / tabs;
    w.SelectedWidth = w.defaultWidth + 60;
    w.otherWidth = w.defaultWidth - 30;
    return w;
}

// ---- Facility list -------------------------------------------------------------------------------------

namespace {

using Model = AddtionLevelInfoModel;

std::string percent(int32_t value) {
    return std::to_string(value) + "%";
}

// The position in this table is the row number used throughout. Within an entry the model, cost,
// value text, getter and setter must belong to the same facility, or a purchase would charge for
// one and raise another.
const FacilityRowInfo kFacilityRows[kFacilityRowCount] = {
    {LevelTypeChangeNotification::addtionQueueLevel, StatisticalType::upgrade_Queue_capacity, 0,
     "Waiting Queue", false, &SLLevelManager::queueLevelModel, &Model::queue_update,
     [](const Model& m) { return std::to_string(m.car_queue_capacity); }, &GameManager::queueUpLevel,
     &GameManager::setQueueUpLevel},
    {LevelTypeChangeNotification::addtionFrequencyLevel, StatisticalType::upgrade_Frequency, 0,
     "Car Frequency", false, &SLLevelManager::frequencyLevelModel, &Model::car_freq_update,
     [](const Model& m) { return percent(m.car_frequency); }, &GameManager::car_frequencyLevel,
     &GameManager::setCar_frequencyLevel},
    {LevelTypeChangeNotification::addtionDrinksLevel, StatisticalType::upgrade_Floating_gift, 5, "Drinks",
     false, &SLLevelManager::drinksLevelModel, &Model::floating_gifts_update,
     [](const Model& m) { return percent(m.floating_gifts_extra_price); },
     &GameManager::gifts_extra_priceLevel, &GameManager::setGifts_extra_priceLevel},
    {LevelTypeChangeNotification::addtionWCLevel, StatisticalType::upgrade_WC, 10, "Washroom", false,
     &SLLevelManager::wcLevelModel, &Model::wc_price,
     [](const Model& m) { return percent(m.wc_speed_extra_add); }, &GameManager::wc_speed_extraLevel,
     &GameManager::setWc_speed_extraLevel},
    // The shortest text that reads back as the same float: 1.5, 3, 28.5.
    {LevelTypeChangeNotification::addtionStoreLevel, StatisticalType::upgrade_Convenience_store, 15, "Shop",
     true, &SLLevelManager::storeLevelModel, &Model::store_price,
     [](const Model& m) { return fmt::format("{}", m.store_speed_extra_add) + "%"; },
     &GameManager::store_speed_extraLevel, &GameManager::setStore_speed_extraLevel},
};

// Has static lifetime because FacilityModel and managerRow return references to it.
const AddtionLevelInfoModel kBlankRow{};

bool validRow(int row) {
    return row >= 0 && row < kFacilityRowCount;
}

}  // namespace

// A row out of range falls back to row 0 so that the reference always refers to an entry. Callers
// that must tell the two apart check validRow themselves.
const FacilityRowInfo& FacilityRow(int row) {
    return kFacilityRows[validRow(row) ? row : 0];
}

std::optional<int> FacilityRowOf(LevelTypeChangeNotification notification) {
    for (int i = 0; i < kFacilityRowCount; ++i)
        if (kFacilityRows[i].notification == notification) return i;
    return std::nullopt;
}

BigInt FacilityCost(const AddtionLevelInfoModel& model, int row) {
    return validRow(row) ? model.*kFacilityRows[row].cost : BigInt();
}

std::string FacilityValueText(const AddtionLevelInfoModel& model, int row) {
    return validRow(row) ? kFacilityRows[row].valueText(model) : std::string();
}

// The result refers to the row the tables hold at this moment. Don't keep it across a level
// change, since the tables may then hold another row.
const AddtionLevelInfoModel& FacilityModel(const GameManager& game, int row) {
    const SLLevelManager* tables = game.LevelManager.get();
    if (!tables || !validRow(row)) return kBlankRow;
    const SLLevelManager::AddtionRow& model = tables->*kFacilityRows[row].model;
    return model ? *model : kBlankRow;
}

int32_t FacilityLevel(const GameManager& game, int row) {
    return validRow(row) ? (game.*kFacilityRows[row].level)() : 0;
}

namespace {

bool facilityLocked(const FacilityRowInfo& info, int32_t playerLevel) {
    return info.neededPlayerLevel > 0 && playerLevel < info.neededPlayerLevel;
}

// The "can I" of a facility row without the texts of its button: asked every frame by the panel's badge.
bool facilityBuyable(int row, int32_t playerLevel, const BigInt& money, const BigInt& cost) {
    // Money equal to the cost is not enough: at a cost of 100, 100 coins are refused and 101
    // accepted. A cost of zero means there is no further level to buy.
    return !facilityLocked(FacilityRow(row), playerLevel) && !cost.isZero() && money > cost;
}

}  // namespace

// Starts from the grey, disabled look, so the early returns need to set only their text. The lock
// is tested before the cost: at player level 3 the drinks row shows "LV 5" even if its cost is
// zero.
FacilityButtonLook FacilityLook(int row, int32_t playerLevel, const BigInt& money, const BigInt& cost) {
    FacilityButtonLook look;
    look.sprite = kCannotBuySprite;
    look.label = kLabelGrey;
    const FacilityRowInfo& info = FacilityRow(row);
    if (facilityLocked(info, playerLevel)) {
        look.text = "LV " + std::to_string(info.neededPlayerLevel);
        return look;
    }
    if (cost.isZero()) {
        look.text = "Max";
        if (validRow(row) && info.whiteAtMax) look.label = kLabelWhite;
        return look;
    }
    look.text = Formatting::HumanReadableFilesize(cost);
    look.price = true;
    if (facilityBuyable(row, playerLevel, money, cost)) {
        look.enabled = true;
        look.sprite = kCanBuySprite;
        look.label = kLabelWhite;
    }
    return look;
}

bool CanBuyFacility(const GameManager& game, LevelTypeChangeNotification notification) {
    std::optional<int> row = FacilityRowOf(notification);
    if (!row) return false;
    // Read by reference rather than through FacilityCost, which would copy the BigInt on every
    // check.
    const BigInt& cost = FacilityModel(game, *row).*kFacilityRows[*row].cost;
    return facilityBuyable(*row, game.currentLevel(), game.currentMoney, cost);
}

bool BuyFacility(GameManager& game, LevelTypeChangeNotification notification) {
    // The button is only enabled while the purchase is possible, but two fingers can press two buttons in
    // one frame: ask again so the money never goes below zero.
    if (!CanBuyFacility(game, notification)) return false;
    // CanBuyFacility has already found this row, so the optional holds a value.
    const int row = *FacilityRowOf(notification);
    // The cost must come off before the level goes up; afterwards FacilityModel may give the row
    // of the next level, with a different cost.
    game.currentMoney = game.currentMoney - FacilityCost(FacilityModel(game, row), row);
    (game.*kFacilityRows[row].setLevel)(FacilityLevel(game, row) + 1);
    hud::Report(FacilityRow(row).event);
    return true;
}

// ---- Manager -----------------------------------------------------------------------------------------

namespace {

std::string unitText(int32_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

// Leaves out a part that is zero: 150 minutes gives "2 hours 30 minutes", 60 gives "1 hour" and 45
// gives "45 minutes". Zero or negative minutes mean no manager, whatever topLevel says.
std::string ManagerTimeText(int32_t minutes, bool topLevel) {
    if (minutes <= 0) return "No manager yet: the station\nearns nothing while you are away";
    const int32_t h = minutes / 60, m = minutes % 60;
    std::string time = h > 0 && m > 0 ? unitText(h, "hour") + " " + unitText(m, "minute")
                       : h > 0        ? unitText(h, "hour")
                                      : unitText(m, "minute");
    return "Earns for " + time + " while away\n" +
           (topLevel ? "Your manager is at the top level" : "Upgrade to earn for longer");
}

namespace {

// Diamonds equal to the price are enough here, unlike the money of a facility row.
bool managerBuyable(int32_t managerLevel, int32_t price, int32_t diamonds) {
    return managerLevel < kManagerMaxLevel && diamonds >= price;
}

}  // namespace

ManagerLook ManagerLookFor(int32_t managerLevel, int32_t price, int32_t minutes, int32_t diamonds) {
    ManagerLook look;
    look.topText = ManagerTimeText(minutes, managerLevel >= kManagerMaxLevel);
    if (managerLevel >= kManagerMaxLevel) {
        look.max = true;
        look.noticeText = "Max Level";
        return look;
    }
    // Level 1 is the state before the first purchase, which is why it reads "Unlock".
    look.noticeText = managerLevel == 1 ? "Unlock" : "Upgrade";
    look.diamondText = std::to_string(price);
    if (managerBuyable(managerLevel, price, diamonds)) {
        look.enabled = true;
        look.diamondBgSprite = kCanBuySprite;
        look.label = kLabelWhite;
    }
    return look;
}

namespace {

const AddtionLevelInfoModel& managerRow(const GameManager& game) {
    const SLLevelManager* tables = game.LevelManager.get();
    if (!tables || !tables->managerLevelModel) return kBlankRow;
    return *tables->managerLevelModel;
}

}  // namespace

bool CanBuyManager(const GameManager& game) {
    // Before the tables are in the price reads 0: nothing is for sale then.
    const SLLevelManager* tables = game.LevelManager.get();
    if (!tables || !tables->tablesLoaded()) return false;
    const AddtionLevelInfoModel& row = managerRow(game);
    return managerBuyable(game.managerLevel(), row.manager_price_diamond, game.currentDiamond);
}

bool BuyManager(GameManager& game) {
    if (!CanBuyManager(game)) return false;
    // Kept from before the purchase: it picks the event and is the base for the new level.
    const int32_t level = game.managerLevel();
    hud::Report(level == 1 ? StatisticalType::unlock_Manager : StatisticalType::upgrade_Manager);
    // Taken before setManagerLevel, so that the player pays the price of the level being left.
    game.currentDiamond -= managerRow(game).manager_price_diamond;
    game.setManagerLevel(level + 1);
    return true;
}

// ---- Car list ------------------------------------------------------------------------------------------

int32_t CarLevel(const GameManager& game, int32_t carType) {
    // Looks the type up without operator[], which would add an entry and can't be used on a const
    // map.
    auto it = game.defaletCarLevel.find(carType);
    return it == game.defaletCarLevel.end() ? 0 : it->second;
}

CarCellLook CarCellLookFor(int cell, int32_t senceLevel, int32_t carLevel, int32_t diamonds) {
    CarCellLook look;
    // At senceLevel 2, cells 0 to 3 are open, while cell 4 gives 4 / 2 = 2 and stays locked. The
    // range check also keeps the index into kCarUnlockDiamonds within its bounds.
    if (cell < 0 || cell >= kCarCellCount || cell / 2 >= senceLevel) {
        look.mapLocked = true;
        return look;
    }
    look.level = carLevel;
    if (carLevel != 0) {
        look.name = "Upgrade";
        // A car at level 3 costs 15 diamonds to upgrade; a car at level 0 costs its cell's fixed
        // price, 40 for cell 2.
        look.price = carLevel * 5;
    } else {
        look.name = "Unlock";
        look.price = kCarUnlockDiamonds[size_t(cell)];
    }
    look.enabled = diamonds >= look.price;
    return look;
}

std::string CarCellTitle(const std::string& carName, int32_t level) {
    return level > 0 ? carName + "  LV " + std::to_string(level) : carName;
}

CarCellLook CarCellLookFor(const GameManager& game, int cell) {
    return CarCellLookFor(cell, game.senceLevel, CarLevel(game, cell + kFirstCellCarType),
                          game.currentDiamond);
}

bool CanBuyCar(const GameManager& game, int cell) {
    CarCellLook look = CarCellLookFor(game, cell);
    return !look.mapLocked && look.enabled;
}

bool BuyCar(GameManager& game, int cell) {
    if (!CanBuyCar(game, cell)) return false;
    // Relies on the upgrade_Car events having consecutive values in cell order. CanBuyCar has
    // already limited cell to 0 to 7.
    hud::Report(StatisticalType(int32_t(StatisticalType::upgrade_Car_1) + cell));
    // The price is worked out again from the current level, so this must come before the raise: at
    // level 3 it is 15, after it 20.
    game.currentDiamond -= CarCellLookFor(game, cell).price;
    // A type without an entry starts at 0 through operator[], so its first purchase leaves it at
    // level 1.
    game.defaletCarLevel[cell + kFirstCellCarType] += 1;
    return true;
}

// Stops at the first thing that can be bought. When there is nothing, all rows, the manager and
// all cells are checked, and the badge asks every frame, so these tests should stay cheap.
bool CanBuyOnFacilityPanel(const GameManager& game) {
    for (int row = 0; row < kFacilityRowCount; ++row)
        if (CanBuyFacility(game, FacilityRow(row).notification)) return true;
    if (CanBuyManager(game)) return true;
    for (int cell = 0; cell < kCarCellCount; ++cell)
        if (CanBuyCar(game, cell)) return true;
    return false;
}
