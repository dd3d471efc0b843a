#pragma once
// The main scene's controller: starts the current map's music, works out what the station earned while the
// game was closed once the level tables are in (and offers it in the welcome-back window), and ends a double
// buff that has run for 90 seconds (a buff of the first-run guide is left to the guide).
#include <cstdint>
#include <optional>

#include "engine/Object.h"
#include "numbers/BigInt.h"

// Everything the offline income depends on, so the rule can be checked on its own.
struct OfflineIncomeInput {
    int32_t isFirstLoad = 0;
    int32_t managerLevel = 1;
    int64_t elapsedSeconds = 0;  // current local time minus the quit moment
    // Current rows.
    BigInt price;                            // currentPriceModel.price
    float speedTime = 0;                     // currentSpeedModel.speedTime
    float store_speed_extra_add = 0;         // storeLevelModel
    int32_t floating_gifts_extra_price = 0;  // drinksLevelModel
    int32_t wc_speed_extra_add = 0;          // wcLevelModel
    int32_t manager_time = 0;                // managerLevelModel: minutes the manager covers
    int32_t EquipConut = 1;
};

// Seconds of absence below which (inclusive) nothing is offered.
inline constexpr int64_t kMinOfflineSeconds = 100;

// The offline income, or nothing when none is offered (no manager, not yet saved once, away for 100 seconds
// or less, a clock set back, a blank speed row). The amount may come out as 0 and is still offered.
//   S = speedTime x 10 and K = store_speed_extra_add x 10 + 1000, each in single precision, truncated;
//   minutes = manager_time when the absence is longer, else the whole minutes of the absence;
//   per car = price x (wc_speed_extra_add + 100) / 100 + floating_gifts_extra_price;
//   income  = minutes x 60 x per car x EquipConut x K x 10 / (S x 1000) / 10, dividing in that order (the
//             shop multiplies: a higher shop level brings more while away, and level 1 changes nothing).
std::optional<BigInt> OfflineIncome(const OfflineIncomeInput& in);

class SLMainScenesControl : public eng::Component {
  public:
    // Seconds a double buff may run before this controller ends it.
    static constexpr double kDoubleBuffSeconds = 90.0;

    BigInt ofLineIncome;
    bool isLoadAlert = false;
    // Engine time of the last fixed step in which no double buff was running outside the first-run guide.
    float Begintime = 0;

    // Computes the offline income and, when there is some to offer, calls show(). The level tables call it
    // once all three tables are in.
    void showOffLineIncome();
    // Reports the offer and opens the welcome-back window with the amount.
    void show();

    void Start() override;
    void FixedUpdate() override;
};
