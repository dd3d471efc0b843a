/*
 * Keeps the balance row that belongs to each current level of the game state. Start asks the
 * resource loader for three tables, and each text that arrives goes to FetchLevelInfo, which
 * parses it, stores the rows, holds the saved levels to the table and selects the rows again.
 * Later level changes reach updateModels through the game state's levelChanged callback, and it
 * refreshes the one row concerned. The tables may arrive in any order; isLoadSuccess is called
 * when all three flags are set.
 */
#include "tables/SLLevelManager.h"

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Log.h"

namespace {
GameManager* game() {
    return GameManager::_instance;
}
// Takes the getter as a member pointer so that the null test on the game state stands in one
// place. Without a game state the level reads as 0, which selects a blank row; in the secondary
// table that row still carries the manager's hiring price.
int32_t levelOr0(int32_t (GameManager::*get)() const) {
    return game() ? (game()->*get)() : 0;
}

// A save edited past the end of a table is held to it before its rows are selected. A table with bad cells
// holds nothing back: its row count is not the game's.
void holdLevels(GameManager::LevelTable table, bool tableSound, std::size_t rows) {
    if (tableSound && game()) game()->holdLevelsToTable(table, rows);
}

template <class Row>
void reportErrors(const char* table, const TableParseResult<Row>& r) {
    if (!r.ok()) eng::log::errorf("table {} has bad cells:\n{}", table, DescribeTableErrors(r.errors));
}
}  // namespace

SLLevelManager::LevelRow SLLevelManager::mainRow(int32_t level) const {
    // The row is copied into its own shared object, so it does not point into levelList and stays
    // valid when a newly parsed table replaces that vector.
    return std::make_shared<const LevelInfoModel>(MainRowForLevel(levelList, level));
}

SLLevelManager::AddtionRow SLLevelManager::addtionRow(int32_t level) const {
    return std::make_shared<const AddtionLevelInfoModel>(SecondaryRowForLevel(addtionLevelList, level));
}

SLLevelManager::LevelRow SLLevelManager::FetchCurrentPriceLevelInfo() {
    // Stores the new pointer and returns it in one step. The other Fetch methods work the same
    // way, so calling one always refreshes the public field as well.
    return currentPriceModel = mainRow(levelOr0(&GameManager::currenPriceLevel));
}
SLLevelManager::LevelRow SLLevelManager::FetchCurrentSpeedLevelInfo() {
    return currentSpeedModel = mainRow(levelOr0(&GameManager::speedLevel));
}
SLLevelManager::LevelRow SLLevelManager::FetchCurrentEquipLevelInfo() {
    return currentEquipModel = mainRow(levelOr0(&GameManager::equipLevel));
}
SLLevelManager::AddtionRow SLLevelManager::FetchQueueUpLevelInfo() {
    return queueLevelModel = addtionRow(levelOr0(&GameManager::queueUpLevel));
}
SLLevelManager::AddtionRow SLLevelManager::FetchCarFrequencyLevelInfo() {
    return frequencyLevelModel = addtionRow(levelOr0(&GameManager::car_frequencyLevel));
}
SLLevelManager::AddtionRow SLLevelManager::FetchDrinksLevelInfo() {
    return drinksLevelModel = addtionRow(levelOr0(&GameManager::gifts_extra_priceLevel));
}
SLLevelManager::AddtionRow SLLevelManager::FetchStroeLevelInfo() {
    return storeLevelModel = addtionRow(levelOr0(&GameManager::store_speed_extraLevel));
}
SLLevelManager::AddtionRow SLLevelManager::FetchWCLevelInfo() {
    return wcLevelModel = addtionRow(levelOr0(&GameManager::wc_speed_extraLevel));
}
SLLevelManager::AddtionRow SLLevelManager::FetchManagerLevelInfo() {
    return managerLevelModel = addtionRow(levelOr0(&GameManager::managerLevel));
}
SLLevelManager::ExpRow SLLevelManager::FetchCurrentSelfLevelInfo() {
    return expModel = std::make_shared<const ExpModel>(
               ExpRowForLevel(expList, levelOr0(&GameManager::currentLevel)));
}

void SLLevelManager::updateModels(LevelTypeChangeNotification type) {
    using N = LevelTypeChangeNotification;
    // One notification refreshes one row. There is no default branch, so a value not listed here
    // leaves every row as it was, and a new level type needs its own case.
    switch (type) {
        case N::selfLevel:
            FetchCurrentSelfLevelInfo();
            break;
        case N::mainPriceLevel:
            FetchCurrentPriceLevelInfo();
            break;
        case N::mainSpeedLevel:
            FetchCurrentSpeedLevelInfo();
            break;
        case N::mainEquipLevel:
            FetchCurrentEquipLevelInfo();
            break;
        case N::addtionQueueLevel:
            FetchQueueUpLevelInfo();
            break;
        case N::addtionFrequencyLevel:
            FetchCarFrequencyLevelInfo();
            break;
        case N::addtionDrinksLevel:
            FetchDrinksLevelInfo();
            break;
        case N::addtionStoreLevel:
            FetchStroeLevelInfo();
            break;
        case N::addtionWCLevel:
            FetchWCLevelInfo();
            break;
        case N::addtionManagerLevel:
            FetchManagerLevelInfo();
            break;
    }
}

void SLLevelManager::FetchLevelInfo(int inx, const std::string& text, const std::any&) {
    if (inx == kExpTableKey) {
        auto parsed = ParseExpTable(text);
        reportErrors("Json/exp", parsed);
        expList = std::move(parsed.rows);
        // ok() looks at the error list alone, so it still answers correctly after the rows were
        // moved out. Holding the level has to come before the fetch below, or the row would be
        // selected for a level past the end of the table.
        holdLevels(GameManager::LevelTable::exp, parsed.ok(), expList.size());
        FetchCurrentSelfLevelInfo();
        // Set even when some cells were bad: the table then counts as loaded, with zeros in those
        // cells.
        isLoadexp = true;
    }
    if (inx == kSecondaryTableKey) {
        auto parsed = ParseSecondaryTable(text);
        reportErrors("Json/Secondary_table", parsed);
        addtionLevelList = std::move(parsed.rows);
        holdLevels(GameManager::LevelTable::secondary, parsed.ok(), addtionLevelList.size());
        FetchQueueUpLevelInfo();
        FetchCarFrequencyLevelInfo();
        FetchDrinksLevelInfo();
        FetchStroeLevelInfo();
        FetchWCLevelInfo();
        FetchManagerLevelInfo();
        isLoadSecondary_table = true;
    }
    if (inx == kMainTableKey) {
        auto parsed = ParseMainTable(text);
        reportErrors("Json/main_table", parsed);
        levelList = std::move(parsed.rows);
        holdLevels(GameManager::LevelTable::main, parsed.ok(), levelList.size());
        FetchCurrentEquipLevelInfo();
        FetchCurrentPriceLevelInfo();
        FetchCurrentSpeedLevelInfo();
        isLoadMain_table = true;
    }
    // Stands after the three blocks so that whichever table comes last triggers it. Nothing
    // records that it has fired, so running once depends on each table being delivered once.
    if (tablesLoaded() && isLoadSuccess) isLoadSuccess();
}

void SLLevelManager::Start() {
    auto* loader = ResourceManager::Instance();
    if (!loader) {
        eng::log::error("the level tables need the resource loader in the scene");
    } else {
        eng::Ref<SLLevelManager> self(this);
        // The callback holds a Ref instead of a bare this and asks it again at call time; when it
        // yields null, the text is dropped.
        auto callback = [self](int key, const std::string& text, std::any ud) {
            if (auto* me = self.get()) me->FetchLevelInfo(key, text, ud);
        };
        loader->LoadFiel("Json/main_table", ResType::sceneObject, kMainTableKey, {}, callback);
        loader->LoadFiel("Json/Secondary_table", ResType::sceneObject, kSecondaryTableKey, {}, callback);
        loader->LoadFiel("Json/exp", ResType::sceneObject, kExpTableKey, {}, callback);
    }
    if (auto* g = game()) {
        eng::Ref<SLLevelManager> self(this);
        // Assignment replaces whatever listener levelChanged held before, so the game state has
        // one such listener at a time.
        g->levelChanged = [self](LevelTypeChangeNotification type) {
            if (auto* me = self.get()) me->updateModels(type);
        };
    }
}
