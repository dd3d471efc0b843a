#pragma once
// The rules of the facility panel, apart from its objects: the tab strip's widths, what each facility row,
// the manager and each car cell show, whether a purchase is possible ("can I", pure) and the purchase itself
// ("do it": deducts, raises the level through the game state, reports the event).
//
// The panel's components only copy these results onto their labels, images and buttons every frame.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analytics/StatisticalType.h"
#include "core/Enums.h"
#include "engine/Math.h"
#include "numbers/BigInt.h"

class GameManager;
class SLLevelManager;
struct AddtionLevelInfoModel;

// The tabs of the strip at the top of the panel.
enum class SegementViewButtonType : int32_t {
    manager = 0,
    cars = 1,
    oil = 2,
    close = 3,
};

inline constexpr const char* kSelectedTabSprite = "Images/images/108";
inline constexpr const char* kOtherTabSprite = "Images/images/109";
inline const eng::Color kSelectedTabLabel = eng::Color::rgb(0x080808);
inline const eng::Color kOtherTabLabel = eng::Color::rgb(0xB77100);

// Purchase buttons and the manager's price background.
inline constexpr const char* kCanBuySprite = "Images/images/67";
inline constexpr const char* kCannotBuySprite = "Images/images/69";
inline const eng::Color kLabelWhite{1, 1, 1, 1};
inline const eng::Color kLabelGrey = eng::Color::rgb(0x9aa0a6);

// The three tab widths for a strip of the given width: the close button and the gaps come off first, the
// rest is shared by the three tabs; the selected one grows by 60 and the other two give up 30 each.
struct SegementWidths {
    float defaultWidth = 0;
    float SelectedWidth = 0;
    float otherWidth = 0;
};
SegementWidths ComputeSegementWidths(float stripWidth, float closeBtnWidth, float space, int btnCount);

// ---- Facility list -------------------------------------------------------------------------------------

// The five rows of the facility list, in the list's order.
inline constexpr int kFacilityRowCount = 5;

struct FacilityRowInfo {
    LevelTypeChangeNotification notification;
    StatisticalType event;
    int32_t neededPlayerLevel;  // 0: open from the start
    const char* title;          // the row's caption in the panel
    bool whiteAtMax;            // the "Max" label stays white instead of turning grey
    // Where the row lives: its current secondary-table row in the level tables, the cost of its next
    // level in that row, the text of its value label, and its level in the game state.
    std::shared_ptr<const AddtionLevelInfoModel> SLLevelManager::*model;
    BigInt AddtionLevelInfoModel::*cost;
    std::string (*valueText)(const AddtionLevelInfoModel&);
    int32_t (GameManager::*level)() const;
    void (GameManager::*setLevel)(int32_t);
};
// Row 0 queue, 1 car frequency, 2 drinks, 3 washroom, 4 shop.
const FacilityRowInfo& FacilityRow(int row);
// The row a notification belongs to; empty for any other value.
std::optional<int> FacilityRowOf(LevelTypeChangeNotification notification);

// The row's cost for its current level, and the text of its value label, from a secondary-table row.
BigInt FacilityCost(const AddtionLevelInfoModel& model, int row);
std::string FacilityValueText(const AddtionLevelInfoModel& model, int row);
// The current secondary-table row of a facility row; a blank row when there are no tables.
const AddtionLevelInfoModel& FacilityModel(const GameManager& game, int row);
// The current level of a facility row in the game state.
int32_t FacilityLevel(const GameManager& game, int row);

// What one facility button shows.
struct FacilityButtonLook {
    bool enabled = false;
    std::string sprite;
    eng::Color label = kLabelGrey;
    std::string text;
    bool price = false;  // the text is a coin price: the coin icon shows beside it
};
// Locked below the row's player level ("LV " and the level), "Max" at a cost of 0 (the shop's label stays
// white there), else the cost, enabled only when the money is strictly more than the cost.
FacilityButtonLook FacilityLook(int row, int32_t playerLevel, const BigInt& money, const BigInt& cost);

bool CanBuyFacility(const GameManager& game, LevelTypeChangeNotification notification);
// Takes the cost from the money, raises the row's level by one (which announces the change) and reports
// the row's event. Refuses, changing nothing, when CanBuyFacility says no; true when bought.
bool BuyFacility(GameManager& game, LevelTypeChangeNotification notification);

// ---- Manager -----------------------------------------------------------------------------------------

inline constexpr int32_t kManagerMaxLevel = 20;

struct ManagerLook {
    bool max = false;         // "Max Level": the button is off, whatever the diamonds
    bool enabled = false;     // the button takes presses
    std::string noticeText;   // "Unlock" or "Upgrade"; "Max Level" at the maximum
    std::string diamondText;  // the price; untouched at the maximum
    const char* diamondBgSprite = kCannotBuySprite;
    eng::Color label = kLabelGrey;  // noticeText and diamondText
    std::string topText;
};
// M the manager level, P the price in diamonds, T the manager's time in minutes.
ManagerLook ManagerLookFor(int32_t managerLevel, int32_t price, int32_t minutes, int32_t diamonds);
// How long the manager keeps the station earning, on two lines: "Earns for 2 hours 30 minutes while you are
// away" and what raises it (or that nothing does at the top level); a plain line when there is no manager.
std::string ManagerTimeText(int32_t minutes, bool topLevel = false);

bool CanBuyManager(const GameManager& game);
// Reports unlock_Manager (level 1) or upgrade_Manager, takes the price from the diamonds and raises the
// manager level by one. Refuses, changing nothing, when CanBuyManager says no; true when bought.
bool BuyManager(GameManager& game);

// ---- Car list ------------------------------------------------------------------------------------------

inline constexpr int kCarCellCount = 8;
// Cell i stands for car type i + 4.
inline constexpr int kFirstCellCarType = 4;
inline constexpr std::array<int32_t, kCarCellCount> kCarUnlockDiamonds = {20, 30, 40, 60, 100, 120, 200, 300};

// The level of a car type; a type the map does not hold counts as locked (0).
int32_t CarLevel(const GameManager& game, int32_t carType);

struct CarCellLook {
    bool mapLocked = false;  // the cell's map is not reached: "Lock", the other labels untouched
    bool enabled = false;
    std::string name;  // "Unlock" or "Upgrade"
    int32_t price = 0;
    int32_t level = 0;  // the car kind's level, 0 while locked
};
// The car's name on its cell, with its level once it runs on the floor ("Taxi LV 3"), so an upgrade shows.
std::string CarCellTitle(const std::string& carName, int32_t level);
// Cells 2k and 2k + 1 open on map k + 1. An unlocked car costs its level x 5 diamonds to upgrade.
CarCellLook CarCellLookFor(int cell, int32_t senceLevel, int32_t carLevel, int32_t diamonds);
CarCellLook CarCellLookFor(const GameManager& game, int cell);

bool CanBuyCar(const GameManager& game, int cell);

// ---- The panel as a whole ------------------------------------------------------------------------------

// True while the panel has something the player can buy now: a facility level, the manager or a car kind.
bool CanBuyOnFacilityPanel(const GameManager& game);
// Reports upgrade_Car_<cell + 1>, takes the price from the diamonds and raises the car type's level by one,
// creating its entry at level 1 when the map has none. Refuses, changing nothing, when CanBuyCar says no.
bool BuyCar(GameManager& game, int cell);
