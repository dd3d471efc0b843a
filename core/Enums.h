#pragma once
// Enumerations of the game state shared by many subsystems.
#include <cstdint>
#include <functional>

// Which of the ten levels of the game state changed; the value travels to the level tables.
enum class LevelTypeChangeNotification : int32_t {
    selfLevel = 0,              // currentLevel
    mainPriceLevel = 1,         // currenPriceLevel
    mainSpeedLevel = 2,         // speedLevel
    mainEquipLevel = 3,         // equipLevel (through EquipDidUp)
    addtionQueueLevel = 4,      // queueUpLevel
    addtionFrequencyLevel = 5,  // car_frequencyLevel
    addtionDrinksLevel = 6,     // gifts_extra_priceLevel
    addtionStoreLevel = 7,      // store_speed_extraLevel
    addtionWCLevel = 8,         // wc_speed_extraLevel
    addtionManagerLevel = 9,    // managerLevel
};

// The one listener of level changes.
using levelChangeCallBack = std::function<void(LevelTypeChangeNotification)>;

// Which temporary double buff is running.
enum class DoubleIncomeType : int32_t { none = 0, coin = 1, exp = 2, speed = 3 };

// The occasion of the income alert (the level-up / welcome-back window), its first user-data element.
enum class LeavelUpAlertType : int32_t {
    LeavelUpAlertType_none = 0,
    LeavelUpAlertType_levelUp = 1,
    LeavelUpAlertType_guild = 2,         // welcome back with the offline income
    LeavelUpAlertType_flyingDringk = 3,  // the floating drink bottle
};
