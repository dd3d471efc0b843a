#include "floor/SLMainScenesControl.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <vector>

#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "core/Enums.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "tables/SLLevelManager.h"
#include "ui/UIManager.h"

namespace {

// A single-precision product truncated toward zero, as a whole number; nothing when it is not a number.
std::optional<int64_t> truncated(float v) {
    if (!std::isfinite(v)) return std::nullopt;
    constexpr float kLimit = 9.0e18f;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

}  // namespace

std::optional<BigInt> OfflineIncome(const OfflineIncomeInput& in) {
    if (in.isFirstLoad != 1 || in.managerLevel < 2) return std::nullopt;
    // A clock set back before the quit gives a negative absence, and nothing.
    if (in.elapsedSeconds <= kMinOfflineSeconds) return std::nullopt;

    // Single precision on purpose: the rows hold floats, and 0.1-steps of speed must truncate as floats do.
    const float speedTenths = in.speedTime * 10.0f;
    const std::optional<int64_t> S = truncated(speedTenths);
    if (!S || *S < 1) return std::nullopt;  // a blank speed row
    const float storeFactor = in.store_speed_extra_add * 10.0f + 1000.0f;
    const std::optional<int64_t> K = truncated(storeFactor);
    // A store bonus of -100 % or less would divide by zero (or flip the sign): no sound amount.
    if (!K || *K < 1) return std::nullopt;

    const double elapsedMinutes = double(in.elapsedSeconds) / 60.0;
    const int64_t minutes =
        elapsedMinutes > double(in.manager_time) ? int64_t(in.manager_time) : in.elapsedSeconds / 60;
    const BigInt seconds = BigInt(minutes) * 60;

    const BigInt perCar =
        in.price * BigInt(int64_t(in.wc_speed_extra_add) + 100) / 100 + BigInt(in.floating_gifts_extra_price);
    // The shop raises what the station earns while away, as its label says: its factor K (1000 plus ten
    // times its percentage) multiplies, over 1000, so at shop level 1 (K = 1000) nothing changes.
    const BigInt divisor = BigInt(*S) * 1000;
    return seconds * perCar * BigInt(in.EquipConut) * BigInt(*K) * 10 / divisor / 10;
}

void SLMainScenesControl::Start() {
    if (auto* sounds = SoundsManger::Instance(); sounds && GameManager::_instance)
        sounds->PlayMusic(GameManager::_instance->senceLevel);
    GameManager* game = GameManager::_instance;
    SLLevelManager* tables = game ? game->LevelManager.get() : nullptr;
    if (!tables) {
        eng::log::error("main scene: no level tables, so no offline income");
        return;
    }
    eng::Ref<SLMainScenesControl> self(this);
    tables->isLoadSuccess = [self] {
        if (auto* me = self.get()) me->showOffLineIncome();
    };
}

void SLMainScenesControl::showOffLineIncome() {
    GameManager* game = GameManager::_instance;
    SLLevelManager* tables = game ? game->LevelManager.get() : nullptr;
    if (!game || !tables) return;
    OfflineIncomeInput in;
    in.isFirstLoad = game->isFirstLoad;
    in.managerLevel = game->managerLevel();
    in.elapsedSeconds = int64_t(GameManager::LocalEpochSeconds()) - int64_t(game->lastQuitTime);
    in.price = tables->currentPriceModel->price;
    in.speedTime = tables->currentSpeedModel->speedTime;
    in.store_speed_extra_add = tables->storeLevelModel->store_speed_extra_add;
    in.floating_gifts_extra_price = tables->drinksLevelModel->floating_gifts_extra_price;
    in.wc_speed_extra_add = tables->wcLevelModel->wc_speed_extra_add;
    in.manager_time = tables->managerLevelModel->manager_time;
    in.EquipConut = game->EquipConut;
    std::optional<BigInt> income = OfflineIncome(in);
    if (!income) return;
    ofLineIncome = *income;
    game->OriOfflineCoins = *income;
    game->unclaimedAwaySeconds =
        int32_t(std::clamp<int64_t>(in.elapsedSeconds, 0, std::numeric_limits<int32_t>::max()));
    isLoadAlert = true;
    show();
}

void SLMainScenesControl::show() {
    if (auto* stats = SLStatisticalManager::Instance())
        stats->AddStatistical(StatisticalType::appear_OfflineRevenue);
    UIManager* windows = UIManager::Instance();
    if (!windows) {
        eng::log::error("main scene: no window manager for the welcome-back window");
        return;
    }
    windows->ShowUI(UIType::LeavelUpAlert,
                    std::vector<std::any>{LeavelUpAlertType::LeavelUpAlertType_guild, ofLineIncome});
}

void SLMainScenesControl::FixedUpdate() {
    GameManager* game = GameManager::_instance;
    if (!game) return;
    const float now = static_cast<float>(engine().time().time);
    // The first-run guide ends its own buff (and the floor's timers hold still while it runs), so the
    // limit counts only buffs that start and run outside the guide.
    if (!game->isStartDoubleIncome || game->isGuilding) {
        Begintime = now;
        return;
    }
    if (now - Begintime >= static_cast<float>(kDoubleBuffSeconds)) {
        // Every end of a buff puts the kind back and tells the subscribers (the cars drop their doubled
        // look and pay), whichever timer ends it.
        game->isStartDoubleIncome = false;
        game->incomeType = DoubleIncomeType::none;
        game->DoubleIncomCallBack();
    }
}
