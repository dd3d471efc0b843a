/*
 * Reads the state of the floating bonuses from the scene and the game manager into one JSON
 * object, changing none of the fields it reads. Sections are added in turn and left out when their
 * source is absent, so a reader must test for a key before using it. The stage pay is computed on
 * the spot by ComputeStagePay from the current tables and buff.
 */
#include "app/BonusSnapshot.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "floor/AddtionsScript.h"
#include "floor/DoubleIncomeScript.h"
#include "floor/FlyingDringksScript.h"
#include "floor/Payment.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "tables/SLLevelManager.h"

namespace app {

nlohmann::json BonusSnapshot(eng::Engine& engine) {
    nlohmann::json j = nlohmann::json::object();
    GameManager* game = GameManager::_instance;
    auto* timer = engine.scene().FindComponent<DoubleIncomeScript>();
    if (timer) {
        eng::GameObject* bottle = timer->Flying.get();
        auto* flight = bottle ? bottle->GetComponent<FlyingDringksScript>() : nullptr;
        j["bottle"] = {{"flying", timer->isFlying},
                       {"shown", bottle && bottle->activeInHierarchy()},
                       {"distanceTravelled", flight ? flight->distanceTravelled : 0.0f}};
        eng::GameObject* icon = timer->addtion.get();
        auto* offer = icon ? icon->GetComponent<AddtionsScript>() : nullptr;
        j["offer"] = {{"shown", icon && icon->activeInHierarchy()},
                      {"btnType", offer ? int(offer->btnType()) : 0},
                      {"starTime", timer->starTime},
                      {"isRand", timer->isRand}};
    }
    // Without a game manager the result ends here, holding at most the bottle and the offer.
    if (!game) return j;
    j["buff"] = {{"running", game->isStartDoubleIncome},
                 {"incomeType", int(game->incomeType)},
                 {"secondsLeft", timer ? timer->buffSecondsLeft() : 0.0f}};
    SLLevelManager* tables = game->LevelManager.get();
    auto* machines = engine.scene().FindComponent<SLMachineControll>();
    // The price model and at least one machine entry are both needed; otherwise stagePay is
    // omitted, not written as zero.
    if (tables && tables->currentPriceModel && machines && !machines->MachinesArr.empty()) {
        SLMachineScript* first = machines->MachinesArr[0].get();
        // An empty first entry counts as level 0, and each missing level model below adds an extra
        // of 0.
        const int32_t level = first ? first->FixingLevel() : 0;
        const int32_t wc = tables->wcLevelModel ? tables->wcLevelModel->wc_speed_extra_add : 0;
        const int32_t drinks =
            tables->drinksLevelModel ? tables->drinksLevelModel->floating_gifts_extra_price : 0;
        StagePay pay = ComputeStagePay(tables->currentPriceModel->price, wc, drinks, level, 1, 0,
                                       game->isStartDoubleIncome, game->incomeType);
        j["stagePay"] = {{"coins", pay.income.toString()}, {"exp", pay.exp.toString()}};
    }
    return j;
}

}  // namespace app
