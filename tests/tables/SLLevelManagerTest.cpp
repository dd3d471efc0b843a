/*
 * Runs the level manager in a test engine on the shipped tables and checks which row each level
 * selects. The fixture builds the resource manager, game state and level manager in one scene and
 * links the last two, and the frames run afterwards bring the tables in. The test then writes
 * levels through the game's setters and reads the selected rows back from the level manager, with
 * no frame between write and read.
 */
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "tables/SLLevelManager.h"
#include "tests/engine/TestPlatform.h"

namespace {

struct Tables : test::EngineFixture {
    GameManager* game = nullptr;
    SLLevelManager* tables = nullptr;
    int loaded = 0;
    static eng::EngineConfig config() {
        eng::EngineConfig c;
        c.assetRoots = {std::string(WW_SOURCE_DIR) + "/assets"};
        return c;
    }
    Tables() : test::EngineFixture(config()) {
        eng::Scene::BuildScope scope(scene());
        scene().CreateObject("ResourceManager")->AddComponent<ResourceManager>();
        game = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        tables = scene().CreateObject("LevelManager")->AddComponent<SLLevelManager>();
        // Set before any frame runs, so the count covers the whole load and the final check can
        // tell a second one.
        tables->isLoadSuccess = [this] { ++loaded; };
        game->LevelManager = tables;
    }
};

TEST(SLLevelManager, RowsAreBlankUntilTheTablesArriveThenFollowTheLevels) {
    Tables t;
    EXPECT_TRUE(t.tables->currentPriceModel->price.isZero());
    t.frames(6);
    ASSERT_EQ(t.loaded, 1);
    ASSERT_GE(t.tables->mainRows().size(), 73u);
    EXPECT_EQ(t.tables->currentPriceModel->price, t.tables->mainRows()[0].price);
    EXPECT_FALSE(t.tables->currentPriceModel->price.isZero());
    EXPECT_EQ(t.tables->managerLevelModel->manager_time, t.tables->addtionRows()[0].manager_time);

    // Raising a level re-selects its row inside the write; an old row object keeps its values.
    auto oldSpeed = t.tables->currentSpeedModel;
    t.game->setSpeedLevel(2);
    EXPECT_NE(t.tables->currentSpeedModel, oldSpeed);
    EXPECT_EQ(t.tables->currentSpeedModel->speedTime, t.tables->mainRows()[1].speedTime);
    EXPECT_EQ(oldSpeed->speedTime, t.tables->mainRows()[0].speedTime);

    // Level 72 reads row 71; past the last selectable row the row is blank.
    t.game->setCurrenPriceLevel(72);
    EXPECT_EQ(t.tables->currentPriceModel->price, t.tables->mainRows()[71].price);
    // A level equal to the row count would read the last row, which is never selected: with 73
    // rows, level 73 means index 72.
    t.game->setCurrenPriceLevel(int32_t(t.tables->mainRows().size()));
    EXPECT_TRUE(t.tables->currentPriceModel->price.isZero());

    t.game->setManagerLevel(0);
    EXPECT_EQ(t.tables->managerLevelModel->manager_price_diamond, 100);
    EXPECT_EQ(t.tables->managerLevelModel->manager_time, 0);
    t.frames(3);
    EXPECT_EQ(t.loaded, 1);  // once only
}

}  // namespace
