#pragma once
// The current balance row of every level of the game state.
//
// Loads the three tables once at start, keeps the row that belongs to each level's current value and
// re-selects it whenever the game state announces a level change. Rows are replaced, never changed:
// a reader holding the old row keeps seeing the old values.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/Object.h"
#include "tables/TableRows.h"

class SLLevelManager : public eng::Component {
  public:
    using LevelRow = std::shared_ptr<const LevelInfoModel>;
    using AddtionRow = std::shared_ptr<const AddtionLevelInfoModel>;
    using ExpRow = std::shared_ptr<const ExpModel>;

    LevelRow currentPriceModel = blankLevel();
    LevelRow currentSpeedModel = blankLevel();
    LevelRow currentEquipModel = blankLevel();
    AddtionRow queueLevelModel = blankAddtion();
    AddtionRow frequencyLevelModel = blankAddtion();
    AddtionRow drinksLevelModel = blankAddtion();
    AddtionRow storeLevelModel = blankAddtion();
    AddtionRow wcLevelModel = blankAddtion();
    AddtionRow managerLevelModel = blankAddtion();
    ExpRow expModel = std::make_shared<const ExpModel>();

    // Runs once, when the last of the three tables has arrived.
    std::function<void()> isLoadSuccess;

    LevelRow FetchCurrentPriceLevelInfo();
    LevelRow FetchCurrentSpeedLevelInfo();
    LevelRow FetchCurrentEquipLevelInfo();
    AddtionRow FetchQueueUpLevelInfo();
    AddtionRow FetchCarFrequencyLevelInfo();
    AddtionRow FetchDrinksLevelInfo();
    AddtionRow FetchStroeLevelInfo();
    AddtionRow FetchWCLevelInfo();
    AddtionRow FetchManagerLevelInfo();
    ExpRow FetchCurrentSelfLevelInfo();

    // The level-change listener.
    void updateModels(LevelTypeChangeNotification type);
    // The text callback of the three table loads; inx is the resource key.
    void FetchLevelInfo(int inx, const std::string& text, const std::any& userData);

    bool tablesLoaded() const { return isLoadMain_table && isLoadSecondary_table && isLoadexp; }
    const std::vector<LevelInfoModel>& mainRows() const { return levelList; }
    const std::vector<AddtionLevelInfoModel>& addtionRows() const { return addtionLevelList; }
    const std::vector<ExpModel>& expRows() const { return expList; }

    void Start() override;

    static constexpr int kMainTableKey = 300;
    static constexpr int kSecondaryTableKey = 400;
    static constexpr int kExpTableKey = 500;

  private:
    static LevelRow blankLevel() { return std::make_shared<const LevelInfoModel>(); }
    static AddtionRow blankAddtion() { return std::make_shared<const AddtionLevelInfoModel>(); }
    LevelRow mainRow(int32_t level) const;
    AddtionRow addtionRow(int32_t level) const;

    std::vector<LevelInfoModel> levelList;
    std::vector<AddtionLevelInfoModel> addtionLevelList;
    std::vector<ExpModel> expList;
    bool isLoadMain_table = false;
    bool isLoadSecondary_table = false;
    bool isLoadexp = false;
};
