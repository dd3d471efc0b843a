#include "core/GameManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/LocalFileTool.h"
#include "engine/Scene.h"
#include "tests/core/SaveTestSupport.h"
#include "tests/engine/TestPlatform.h"
#include "tests/support/LogGuard.h"

std::vector<std::pair<std::string, std::string>> DamagedSaveTexts();
std::string DistinctSaveText();

namespace {

using savetest::readFile;
using savetest::writeFile;
using Kind = LevelTypeChangeNotification;

// One run of the main scene over a data directory of its own; the directory outlives the engine.
struct Game {
    savetest::TempDir dir;
    std::unique_ptr<test::EngineFixture> f;
    GameManager* gm = nullptr;

    explicit Game(int64_t localTime = 1000) {
        GameManager::SetLocalClock({});
        GameManager::SetManualLocalTime(localTime);
    }
    ~Game() { f.reset(); }

    // The creation hook runs after `wire` has set fields, as the scene builder would.
    GameManager& start(const std::function<void(GameManager&)>& wire = {}) {
        eng::EngineConfig config;
        config.dataDir = dir.str();
        f = std::make_unique<test::EngineFixture>(config);
        {
            eng::Scene::BuildScope scope(f->scene());
            gm = f->scene().CreateObject("GameManager")->AddComponent<GameManager>();
            if (wire) wire(*gm);
        }
        return *gm;
    }
    // Ends the run as a scene unload does (the component's destruction saves).
    void stop() {
        f.reset();
        gm = nullptr;
    }
    std::optional<std::string> info() const { return readFile(dir / "info"); }
    nlohmann::json infoJson() const { return nlohmann::json::parse(*info()); }
};

const char* kNewGameText =
    R"({"senceLevel":1,"currentExp":"0","currentLevel":1,"currenPriceLevel":1,"speedLevel":1,"equipLevel":1,)"
    R"("lineUpCount":4,"EquipConut":1,"currentMoney":"0","currentDiamond":100,)"
    R"("CarLevelInfo":{"0":1,"1":1,"2":1,"3":1,"4":0,"5":0,"6":0,"7":0,"8":0,"9":0},)"
    R"("queueUpLevel":1,"car_frequencyLevel":1,"gifts_extra_priceLevel":1,"store_speed_extraLevel":1,)"
    R"("wc_speed_extraLevel":1,"managerLevel":1,"isFirstLoad":1,"TodayIsRolling":"","isPraised":false,)"
    R"("MachineLevels":[1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"lastQuitTime":1234567,)"
    R"("LastFetchFreeDiamondTime":0,"guildIndex":0})"
    "\n";

void expectStartValues(const GameManager& gm) {
    EXPECT_EQ(gm.senceLevel, 1);
    EXPECT_EQ(gm.timeRecord, 0.0f);
    EXPECT_EQ(gm.currentExp, 0);
    EXPECT_EQ(gm.currentMoney, 0);
    EXPECT_EQ(gm.currentDiamond, 100);
    for (int32_t level : {gm.currentLevel(), gm.currenPriceLevel(), gm.speedLevel(), gm.equipLevel(),
                          gm.queueUpLevel(), gm.car_frequencyLevel(), gm.gifts_extra_priceLevel(),
                          gm.store_speed_extraLevel(), gm.wc_speed_extraLevel(), gm.managerLevel()})
        EXPECT_EQ(level, 1);
    EXPECT_EQ(gm.lineUpCount, 4);
    EXPECT_EQ(gm.EquipConut, 1);
    EXPECT_EQ(gm.CarLevelInfo(),
              (std::map<int32_t, int32_t>{
                  {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}));
    std::vector<int32_t> machines(24, 0);
    machines[0] = 1;
    EXPECT_EQ(gm.MachineLevels, machines);
    EXPECT_EQ(gm.lastQuitTime, 0);
    EXPECT_EQ(gm.isFirstLoad, 0);
    EXPECT_EQ(gm.TodayIsRolling, "");
    EXPECT_EQ(gm.LastFetchFreeDiamondTime, 0);
    EXPECT_FALSE(gm.isPraised);
    EXPECT_EQ(gm.guildIndex, 0);
    EXPECT_EQ(gm.incomeType, DoubleIncomeType::none);
    EXPECT_FALSE(gm.isStartDoubleIncome);
    EXPECT_FALSE(gm.isCancelDoubleIncome);
    EXPECT_FALSE(gm.isGuilding);
    EXPECT_EQ(gm.OriOfflineCoins, 0);
}

TEST(GameManager, NewGameHasTheStartValuesAndIsRegistered) {
    Game g;
    GameManager& gm = g.start();
    expectStartValues(gm);
    EXPECT_TRUE(gm.once);
    EXPECT_EQ(GameManager::_instance, &gm);
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::fresh);
    EXPECT_FALSE(g.info().has_value());  // nothing saved just by starting
    g.stop();
    EXPECT_EQ(GameManager::_instance, nullptr);
}

TEST(GameManager, SavingANewGameWritesTheExactText) {
    Game g(1234567);
    GameManager& gm = g.start();
    ASSERT_TRUE(gm.saveInfo());
    EXPECT_EQ(g.info(), kNewGameText);
    EXPECT_EQ(gm.isFirstLoad, 1);
    EXPECT_EQ(gm.lastQuitTime, 0);  // the stamp goes to the file only
}

TEST(GameManager, FortyDigitMoneySurvivesLoadAndSave) {
    const std::string money = "9876543210987654321098765432109876543210";
    Game g;
    g.start().currentMoney = *BigInt::parse(money);
    g.stop();  // destruction saves
    EXPECT_EQ(g.infoJson()["currentMoney"], money);
    GameManager& again = g.start();
    EXPECT_EQ(again.currentMoney.toString(), money);
    const std::string before = *g.info();
    ASSERT_TRUE(again.saveInfo());
    EXPECT_EQ(*g.info(), before);  // same clock: byte for byte the same file
}

TEST(GameManager, EveryLevelWriteStoresThenNotifiesItsKind) {
    Game g;
    GameManager& gm = g.start();
    using Getter = int32_t (GameManager::*)() const;
    using Setter = void (GameManager::*)(int32_t);
    struct Case {
        Getter get;
        Setter set;
        Kind kind;
    };
    const Case cases[] = {
        {&GameManager::currentLevel, &GameManager::setCurrentLevel, Kind::selfLevel},
        {&GameManager::currenPriceLevel, &GameManager::setCurrenPriceLevel, Kind::mainPriceLevel},
        {&GameManager::speedLevel, &GameManager::setSpeedLevel, Kind::mainSpeedLevel},
        {&GameManager::equipLevel, &GameManager::setEquipLevel, Kind::mainEquipLevel},
        {&GameManager::queueUpLevel, &GameManager::setQueueUpLevel, Kind::addtionQueueLevel},
        {&GameManager::car_frequencyLevel, &GameManager::setCar_frequencyLevel, Kind::addtionFrequencyLevel},
        {&GameManager::gifts_extra_priceLevel, &GameManager::setGifts_extra_priceLevel,
         Kind::addtionDrinksLevel},
        {&GameManager::store_speed_extraLevel, &GameManager::setStore_speed_extraLevel,
         Kind::addtionStoreLevel},
        {&GameManager::wc_speed_extraLevel, &GameManager::setWc_speed_extraLevel, Kind::addtionWCLevel},
        {&GameManager::managerLevel, &GameManager::setManagerLevel, Kind::addtionManagerLevel},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<Kind, int32_t>> heard;
        const Getter get = c.get;
        gm.levelChanged = [&](Kind k) { heard.push_back({k, (gm.*get)()}); };
        (gm.*c.set)(6);
        (gm.*c.set)(6);  // the same value again still notifies
        EXPECT_EQ(heard, (std::vector<std::pair<Kind, int32_t>>{{c.kind, 6}, {c.kind, 6}}));
        gm.levelChanged = nullptr;
        (gm.*c.set)(7);  // no listener: stored, nothing raised
        EXPECT_EQ((gm.*c.get)(), 7);
    }
    std::vector<Kind> heard;
    gm.levelChanged = [&](Kind k) { heard.push_back(k); };
    gm.SendMessageOfLevelUp(Kind::addtionWCLevel);
    EXPECT_EQ(heard, std::vector<Kind>{Kind::addtionWCLevel});
    EXPECT_EQ(gm.wc_speed_extraLevel(), 7);
}

TEST(GameManager, EquipDidUpRaisesTheStageOfTheNewRowOnlyOnceLoaded) {
    Game g;
    int32_t location = 0;
    std::vector<std::pair<int32_t, int32_t>> raised;
    GameManager& gm = g.start([&](GameManager& m) {
        m.currentEquipLocation = [&] { return location; };
        m.raiseMachineStage = [&](int32_t machine, int32_t stage) { raised.push_back({machine, stage}); };
    });
    std::vector<Kind> heard;
    gm.levelChanged = [&](Kind k) {
        heard.push_back(k);
        location = gm.equipLevel() + 3;  // the tables select the new row inside the notification
    };
    gm.setEquipLevel(2);  // row of level 2 -> slot 5: machine 1, painting
    EXPECT_EQ(heard, std::vector<Kind>{Kind::mainEquipLevel});
    EXPECT_EQ(gm.MachineLevels[4], 1);
    EXPECT_EQ(raised, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}}));

    // A blank row (past the table's end) or a slot outside 1..24 changes no machine.
    std::vector<int32_t> before = gm.MachineLevels;
    gm.levelChanged = [&](Kind) { location = 0; };
    gm.setEquipLevel(3);
    gm.levelChanged = [&](Kind) { location = 25; };
    gm.setEquipLevel(4);
    EXPECT_EQ(gm.MachineLevels, before);
    EXPECT_EQ(raised.size(), 1u);

    // A stage already at its third level (an edited save) is raised no further, so the state stays savable.
    gm.MachineLevels[4] = 3;
    gm.levelChanged = [&](Kind) { location = 5; };
    gm.setEquipLevel(5);
    EXPECT_EQ(gm.MachineLevels[4], 3);
    EXPECT_EQ(raised.size(), 1u);
}

TEST(GameManager, LoadingAppliesInOrderWithoutTouchingMachines) {
    Game g;
    writeFile(g.dir / "info", DistinctSaveText() + "\n");  // equipLevel 5, machines 3,2,0,1,0...
    std::vector<Kind> heard;
    int raised = 0;
    GameManager& gm = g.start([&](GameManager& m) {
        m.levelChanged = [&](Kind k) { heard.push_back(k); };
        m.currentEquipLocation = [] { return 2; };
        m.raiseMachineStage = [&](int32_t, int32_t) { ++raised; };
    });
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::file);
    EXPECT_EQ(heard, (std::vector<Kind>{
                         Kind::selfLevel, Kind::mainPriceLevel, Kind::mainSpeedLevel, Kind::mainEquipLevel,
                         Kind::addtionQueueLevel, Kind::addtionFrequencyLevel, Kind::addtionDrinksLevel,
                         Kind::addtionStoreLevel, Kind::addtionWCLevel, Kind::addtionManagerLevel}));
    std::vector<int32_t> machines(24, 0);
    machines[0] = 3;
    machines[1] = 2;
    machines[3] = 1;
    EXPECT_EQ(gm.MachineLevels, machines);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(gm.equipLevel(), 5);
    EXPECT_EQ(gm.currentDiamond, 555);
    EXPECT_EQ(gm.lastQuitTime, -5);
    EXPECT_EQ(gm.LastFetchFreeDiamondTime, 1700000000);
    EXPECT_EQ(gm.TodayIsRolling, "2024:3:5:7:8:9");
    EXPECT_TRUE(gm.isPraised);
    EXPECT_EQ(gm.guildIndex, 11);
    EXPECT_EQ(gm.senceLevel, 2);
}

// A save edited past the end of the tables reads blank rows (no queue, no price, no reward) unless its
// levels are held to them as each table arrives; a save the game itself wrote is never changed.
TEST(GameManager, LevelsPastTheirTableAreHeldToItsLastLevelAndNothingElseChanges) {
    using T = GameManager::LevelTable;
    // Row counts of the shipped tables: main 73 ("Max" at 72), secondary 21, experience 120.
    EXPECT_EQ(GameManager::HighestTableLevel(T::main, 73), 72);
    EXPECT_EQ(GameManager::HighestTableLevel(T::secondary, 21), 20);
    EXPECT_EQ(GameManager::HighestTableLevel(T::exp, 120), 120);
    EXPECT_EQ(GameManager::HighestTableLevel(T::main, 0), 0);

    struct Case {
        const char* what;
        std::map<std::string, int32_t> saved;  // levels written into the file
        std::map<std::string, int32_t> held;   // what they read once the three tables are in
    };
    const std::vector<Case> cases = {
        {"one past Max",
         {{"currenPriceLevel", 73}, {"speedLevel", 73}},
         {{"currenPriceLevel", 72}, {"speedLevel", 72}}},
        {"far past every table",
         {{"equipLevel", 900}, {"queueUpLevel", 30}, {"managerLevel", 21}, {"currentLevel", 500}},
         {{"equipLevel", 72}, {"queueUpLevel", 20}, {"managerLevel", 20}, {"currentLevel", 120}}},
        {"at each table's last level",
         {{"equipLevel", 72}, {"wc_speed_extraLevel", 20}, {"managerLevel", 0}, {"currentLevel", 120}},
         {{"equipLevel", 72}, {"wc_speed_extraLevel", 20}, {"managerLevel", 0}, {"currentLevel", 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(DistinctSaveText());
        for (auto& [key, level] : c.saved) j[key] = level;
        Game g;
        writeFile(g.dir / "info", j.dump() + "\n");
        int raised = 0;
        GameManager& gm = g.start([&](GameManager& m) {
            m.currentEquipLocation = [] { return 2; };
            m.raiseMachineStage = [&](int32_t, int32_t) { ++raised; };
        });
        const SaveData loaded = gm.toSaveData(0);
        // A table that did not load (no rows) holds nothing back.
        for (T t : {T::main, T::secondary, T::exp}) gm.holdLevelsToTable(t, 0);
        EXPECT_EQ(gm.toSaveData(0), loaded);
        std::vector<Kind> heard;
        gm.levelChanged = [&](Kind k) { heard.push_back(k); };
        gm.holdLevelsToTable(T::main, 73);
        gm.holdLevelsToTable(T::secondary, 21);
        gm.holdLevelsToTable(T::exp, 120);
        EXPECT_TRUE(heard.empty());  // the tables select the rows themselves, right after
        EXPECT_EQ(raised, 0);        // holding the equipment level builds no stage

        nlohmann::ordered_json expected = nlohmann::ordered_json::parse(SerializeSave(loaded));
        std::size_t heldCount = 0;
        for (auto& [key, level] : c.held) {
            heldCount += c.saved.at(key) != level;
            expected[key] = level;
        }
        EXPECT_EQ(nlohmann::ordered_json::parse(SerializeSave(gm.toSaveData(0))), expected);
        EXPECT_EQ(gm.loadReport().heldLevels.size(), heldCount);
    }
}

TEST(GameManager, AFileWithoutTheFreeDiamondStampLoadsTheRest) {
    Game g;
    auto j = nlohmann::ordered_json::parse(DistinctSaveText());
    j.erase("LastFetchFreeDiamondTime");
    writeFile(g.dir / "info", j.dump() + "\n");
    GameManager& gm = g.start();
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::file);
    EXPECT_EQ(gm.LastFetchFreeDiamondTime, 0);
    EXPECT_EQ(gm.currentDiamond, 555);
    EXPECT_EQ(gm.guildIndex, 11);
}

TEST(GameManager, RandomCarTypeDrawsEvenlyAmongUnlockedTypes) {
    Game g;
    GameManager& gm = g.start();
    gm.defaletCarLevel[5] = 3;
    std::map<int32_t, int> counts;
    const int draws = 10000;
    for (int i = 0; i < draws; ++i) ++counts[gm.randomCarTypeNumber()];
    ASSERT_EQ(counts.size(), 5u);
    for (int32_t type : {0, 1, 2, 3, 5}) {
        EXPECT_GT(counts[type], draws / 5 - 300) << type;
        EXPECT_LT(counts[type], draws / 5 + 300) << type;
    }
}

TEST(GameManager, FocusChangesSaveEachTimeWithAFreshStamp) {
    Game g(500);
    g.start();
    g.f->platform.next.focusChanged = false;
    g.f->frames(1);
    EXPECT_EQ(g.infoJson()["lastQuitTime"], 500);
    GameManager::SetManualLocalTime(900);
    g.f->platform.next.focusChanged = true;
    g.f->frames(1);
    EXPECT_EQ(g.infoJson()["lastQuitTime"], 900);
}

TEST(GameManager, LeavingTheScreenSavesAtOnceAndComingBackDoesNot) {
    Game g(500);
    GameManager& gm = g.start();
    gm.currentDiamond = 7;
    g.f->engine.SetBackground(true);  // what the platform's event filter calls, outside any frame
    EXPECT_EQ(g.infoJson()["currentDiamond"], 7);
    EXPECT_EQ(g.infoJson()["lastQuitTime"], 500);
    GameManager::SetManualLocalTime(900);
    g.f->platform.next.pauseChanged = false;
    g.f->frames(1);
    EXPECT_EQ(g.infoJson()["lastQuitTime"], 500);
}

TEST(GameManager, QuitAndDestructionSave) {
    {
        Game g;
        g.start().currentDiamond = 7;
        g.f->engine.RequestQuit();
        g.f->engine.Shutdown();  // what the main loop does when it ends, also on SIGTERM or SIGINT
        EXPECT_EQ(g.infoJson()["currentDiamond"], 7);
    }
    {
        Game g;
        GameManager& gm = g.start();
        gm.currentDiamond = 8;
        eng::Destroy(&gm);
        g.f->frames(1);
        EXPECT_EQ(g.infoJson()["currentDiamond"], 8);
    }
}

// Quitting writes one save; the scene's end right after it writes again only when something changed since,
// or when the quit's save did not make it.
TEST(GameManager, QuittingSavesOnce) {
    struct Case {
        const char* name;
        bool changeAfterQuit;
        bool quitSaveFails;
        int saves;
    };
    for (const Case& c : {Case{"nothing changed", false, false, 1}, Case{"changed after", true, false, 2},
                          Case{"quit save failed", false, true, 2}}) {
        SCOPED_TRACE(c.name);
        if (c.quitSaveFails) testlog::ExpectError("save: cannot write /tmp/ww-state-");
        Game g;
        g.start().currentDiamond = 7;
        savetest::FaultyOps ops;
        if (c.quitSaveFails) ops.failAt = 1;  // the quit save's first write
        savetest::OpsScope scope(ops);
        g.f->engine.scene().BroadcastQuit();
        if (c.changeAfterQuit) g.gm->currentDiamond = 8;
        g.stop();
        int saves = 0;
        const std::string temporary = g.dir.str() + "//info.tmp-";
        for (auto& call : ops.calls) saves += call.op == "open" && call.path.rfind(temporary, 0) == 0;
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(g.infoJson()["currentDiamond"], c.changeAfterQuit ? 8 : 7);
    }
}

// File calls that hold every flush until they are let go.
struct HeldDisk : savetest::FaultyOps {
    std::mutex m;
    std::condition_variable cv;
    bool held = true;
    int flushing = 0;
    int fsync(int fd) override {
        std::unique_lock lock(m);
        ++flushing;
        cv.wait(lock, [&] { return !held; });
        return FaultyOps::fsync(fd);
    }
    void release() {
        std::lock_guard lock(m);
        held = false;
        cv.notify_all();
    }
    int flushes() {
        std::lock_guard lock(m);
        return flushing;
    }
};

// A frame hands the save over and goes on while the disk is still busy with it; the outcome comes later.
TEST(GameManager, AFrameNeverWaitsForItsSave) {
    Game g(500);
    g.start().currentDiamond = 5;
    g.f->platform.isHeadless = false;
    HeldDisk disk;
    savetest::OpsScope scope(disk);
    struct Release {
        HeldDisk& d;
        ~Release() { d.release(); }
    } release{disk};
    g.f->platform.next.focusChanged = false;
    g.f->frames(3);  // would hang here if a frame waited for the disk
    EXPECT_FALSE(g.info().has_value());
    while (disk.flushes() == 0) std::this_thread::yield();  // the writer is at the flush
    disk.release();
    g.gm->settleSaves(true);
    EXPECT_EQ(g.infoJson()["currentDiamond"], 5);
}

// Leaving the screen and quitting return only once the save is on disk: the process may end right after.
TEST(GameManager, LeavingTheScreenAndQuittingWaitForTheDisk) {
    for (bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "leaving the screen");
        Game g;
        g.start().currentDiamond = 6;
        HeldDisk disk;
        savetest::OpsScope scope(disk);
        std::thread releaser([&] {
            while (disk.flushes() == 0) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            disk.release();
        });
        if (quit)
            g.f->engine.Shutdown();
        else
            g.f->engine.SetBackground(true);
        const auto info = g.info();
        releaser.join();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(nlohmann::json::parse(*info)["currentDiamond"], 6);
    }
}

// In a headless run a save handed over in a frame has its outcome told in that frame, whatever the disk's
// speed.
TEST(GameManager, AHeadlessRunTellsAFailedSaveOnAFixedFrame) {
    testlog::ExpectError("save: cannot write /tmp/ww-state-");
    Game g;
    GameManager& gm = g.start();
    std::vector<std::string> shown;
    gm.showNotice = [&](const std::string& t) { shown.push_back(t); };
    g.f->frames(1);
    savetest::FaultyOps full;
    full.failOp = "write";
    savetest::OpsScope scope(full);
    g.f->platform.next.focusChanged = false;
    g.f->frames(1);
    EXPECT_EQ(shown, std::vector<std::string>{"Could not save the game; retrying"});
}

TEST(GameManager, SavesAfterEveryThirtySecondsOfPlay) {
    Game g;
    g.start();
    g.f->frames(29 * 60);
    EXPECT_FALSE(g.info().has_value());
    g.gm->currentDiamond = 9;
    g.f->frames(61);
    ASSERT_TRUE(g.info().has_value());
    EXPECT_EQ(g.infoJson()["currentDiamond"], 9);
    g.gm->currentDiamond = 10;
    g.f->frames(29 * 60);
    EXPECT_EQ(g.infoJson()["currentDiamond"], 9);
    g.f->frames(61);
    EXPECT_EQ(g.infoJson()["currentDiamond"], 10);
}

// Each damaged file: the game starts, the bytes are kept aside as they were, nothing of them is applied, and
// a sound backup is used when there is one.
TEST(GameManager, DamagedFilesAreKeptAsideAndNeverPartlyApplied) {
    testlog::ExpectError("no sound save file; starting a new game");
    testlog::ExpectError("save file info is damaged (file too large); kept it as info.damaged-");
    testlog::ExpectError("save file info is damaged (holds a NUL byte)");
    testlog::ExpectError("save file info is damaged (none of the save's keys); kept it as info.damaged-");
    testlog::ExpectError("save file info is damaged (not JSON)");
    testlog::ExpectError("save file info is damaged (not a JSON object)");
    nlohmann::ordered_json backup = nlohmann::ordered_json::parse(DistinctSaveText());
    backup["currentDiamond"] = 333;
    backup["currentMoney"] = "4444";
    const std::string backupText = backup.dump() + "\n";

    for (bool withBackup : {false, true}) {
        for (const auto& [what, bytes] : DamagedSaveTexts()) {
            SCOPED_TRACE(std::string(what) + (withBackup ? ", with backup" : ", no backup"));
            Game g(4242);
            writeFile(g.dir / "info", bytes);
            if (withBackup) writeFile(g.dir / "info.bak", backupText);
            GameManager& gm = g.start();
            EXPECT_TRUE(gm.once);
            EXPECT_EQ(GameManager::_instance, &gm);
            EXPECT_EQ(readFile(g.dir / "info.damaged-4242"), bytes);
            EXPECT_FALSE(std::filesystem::exists(g.dir / "info"));
            ASSERT_EQ(gm.loadReport().keptAside, std::vector<std::string>{"info.damaged-4242"});
            EXPECT_FALSE(gm.loadReport().problem.empty());
            // The player hears of a lost game once; a game taken up from the backup goes on quietly.
            EXPECT_EQ(gm.pendingNotices(),
                      withBackup ? std::vector<std::string>{}
                                 : std::vector<std::string>{"Saved game damaged: a new game was started"});
            if (withBackup) {
                EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::backup);
                EXPECT_EQ(gm.currentDiamond, 333);
                EXPECT_EQ(gm.currentMoney, 4444);
                EXPECT_EQ(gm.currentLevel(), 7);
            } else {
                EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::fresh);
                expectStartValues(gm);
            }
            // Playing on saves normally; the kept file is left alone.
            ASSERT_TRUE(gm.saveInfo());
            EXPECT_EQ(readFile(g.dir / "info.damaged-4242"), bytes);
            EXPECT_EQ(g.infoJson()["currentDiamond"], withBackup ? 333 : 100);
        }
    }
}

TEST(GameManager, ADamagedBackupIsSetAsideTooAndTheGameStartsFresh) {
    testlog::ExpectError("no sound save file; starting a new game");
    testlog::ExpectError("save file info is damaged (not JSON)");
    testlog::ExpectError("save file info.bak is damaged (not a JSON object)");
    Game g(77);
    writeFile(g.dir / "info", "{broken");
    writeFile(g.dir / "info.bak", "[]");
    GameManager& gm = g.start();
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::fresh);
    EXPECT_EQ(gm.loadReport().keptAside,
              (std::vector<std::string>{"info.damaged-77", "info.bak.damaged-77"}));
    EXPECT_EQ(readFile(g.dir / "info.bak.damaged-77"), "[]");
    expectStartValues(gm);
}

TEST(GameManager, AMissingFileWithASoundBackupLoadsTheBackup) {
    // What a crash right after setting a damaged file aside leaves behind.
    Game g;
    writeFile(g.dir / "info.bak", DistinctSaveText() + "\n");
    GameManager& gm = g.start();
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::backup);
    EXPECT_EQ(gm.currentDiamond, 555);
}

TEST(GameManager, LeftoverTemporariesAreRemovedAndNeverLoaded) {
    Game g;
    writeFile(g.dir / "info.tmp-4-1", DistinctSaveText() + "\n");
    GameManager& gm = g.start();
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::fresh);
    EXPECT_EQ(gm.currentDiamond, 100);
    EXPECT_FALSE(g.dir.anyStartingWith("info.tmp-"));
}

TEST(GameManager, ADamagedFileThatCannotBeMovedAsideIsNeverWrittenOver) {
    testlog::ExpectError("cannot keep /tmp/ww-state-");
    testlog::ExpectError("no sound save file; starting a new game");
    testlog::ExpectError("save file info is damaged (not JSON)");
    testlog::ExpectError("saving is off for this run so the save file stays as it is");
    Game g(5);
    writeFile(g.dir / "info", "{not a save");
    savetest::FaultyOps stuck;
    stuck.linksUnsupported = true;
    stuck.failOp = "rename";
    stuck.failErrno = EROFS;
    {
        savetest::OpsScope scope(stuck);
        g.start();
    }
    EXPECT_TRUE(g.gm->loadReport().keptAside.empty());
    EXPECT_EQ(g.gm->pendingNotices(), std::vector<std::string>{"Saved game damaged: saving is off"});
    expectStartValues(*g.gm);
    EXPECT_FALSE(g.gm->saveInfo());
    g.stop();
    EXPECT_EQ(g.info(), "{not a save");
}

TEST(GameManager, AStateOutOfTheFileRangesIsSavedRepaired) {
    Game g;
    GameManager& gm = g.start();
    gm.currentDiamond = -12;
    gm.MachineLevels.pop_back();
    gm.MachineLevels[0] = 7;  // an equipment level past a stage's three
    ASSERT_TRUE(gm.saveInfo());
    nlohmann::json saved = g.infoJson();
    EXPECT_EQ(saved["currentDiamond"], 0);
    EXPECT_EQ(saved["MachineLevels"].size(), 24u);
    EXPECT_EQ(saved["MachineLevels"][0], 3);
    EXPECT_TRUE(ParseSaveText(*g.info()).repairs.empty());
}

// Only content that is not a save is damage: a read that fails is tried again, and a file that still cannot
// be read is left as it is while the run goes on without saving.
TEST(GameManager, AReadErrorIsRetriedAndNeverTreatedAsDamage) {
    testlog::ExpectError("cannot be read (");
    testlog::ExpectError("saving is off for this run");
    nlohmann::ordered_json backup = nlohmann::ordered_json::parse(DistinctSaveText());
    backup["currentDiamond"] = 1;
    const std::string backupText = backup.dump() + "\n";
    for (int err : {EIO, EMFILE, EACCES}) {
        SCOPED_TRACE(err);
        {
            Game g(99);
            writeFile(g.dir / "info", DistinctSaveText() + "\n");
            writeFile(g.dir / "info.bak", backupText);
            savetest::FaultyOps once;
            once.failAt = 1;  // the first read of "info", after its open
            once.failErrno = err;
            {
                savetest::OpsScope scope(once);
                g.start();
            }
            EXPECT_EQ(g.gm->loadReport().source, GameManager::LoadReport::Source::file);
            EXPECT_EQ(g.gm->currentDiamond, 555);
            EXPECT_FALSE(g.gm->loadReport().savingOff);
        }
        Game g(99);
        const std::string text = DistinctSaveText() + "\n";
        writeFile(g.dir / "info", text);
        writeFile(g.dir / "info.bak", backupText);
        savetest::FaultyOps broken;
        broken.failOp = "open";
        broken.failErrno = err;
        {
            savetest::OpsScope scope(broken);
            g.start();
            EXPECT_TRUE(g.gm->loadReport().savingOff);
            EXPECT_TRUE(g.gm->loadReport().keptAside.empty());
            ASSERT_EQ(g.gm->pendingNotices().size(), 1u);
            EXPECT_NE(g.gm->pendingNotices()[0].find("unreadable"), std::string::npos);
            expectStartValues(*g.gm);
        }
        EXPECT_FALSE(g.gm->saveInfo());
        g.stop();
        EXPECT_EQ(g.info(), text);
        EXPECT_EQ(readFile(g.dir / "info.bak"), backupText);
        EXPECT_EQ(g.dir.names().size(), 2u);
    }
}

TEST(GameManager, ARepairedSaveKeepsEverythingElseAndItsOriginalOnce) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(DistinctSaveText());
    j["MachineLevels"][4] = 4;
    j["currentDiamond"] = -3;
    for (const char* k : {"4", "5", "6", "7", "8", "9"}) j["CarLevelInfo"].erase(k);
    const std::string text = j.dump() + "\n";
    Game g(50);
    writeFile(g.dir / "info", text);
    GameManager& gm = g.start();
    EXPECT_EQ(gm.loadReport().source, GameManager::LoadReport::Source::file);
    EXPECT_EQ(gm.loadReport().repairs.size(), 2u + 6u);  // one a missing car kind
    EXPECT_EQ(gm.MachineLevels[4], 3);
    EXPECT_EQ(gm.currentDiamond, 0);
    EXPECT_EQ(gm.CarLevelInfo().at(9), 0);
    EXPECT_EQ(gm.currentMoney, *BigInt::parse("1234567890123456789012345678901234567890"));
    EXPECT_EQ(gm.currentLevel(), 7);
    ASSERT_EQ(gm.loadReport().keptAside.size(), 1u);
    const std::string copy = gm.loadReport().keptAside[0];
    EXPECT_EQ(copy.rfind("info.unrepaired-", 0), 0u);
    EXPECT_EQ(readFile(g.dir / copy), text);
    // The same file again (a run that never saved): no second copy.
    g.stop();
    writeFile(g.dir / "info", text);
    g.start();
    int copies = 0;
    for (auto& n : g.dir.names()) copies += n.rfind("info.unrepaired-", 0) == 0;
    EXPECT_EQ(copies, 1);
}

TEST(GameManager, AFailingSaveTellsThePlayerOnceUntilASaveWorksAgain) {
    testlog::ExpectError("save: cannot write /tmp/ww-state-");
    Game g;
    GameManager& gm = g.start();
    std::vector<std::string> shown;
    gm.showNotice = [&](const std::string& t) { shown.push_back(t); };
    savetest::FaultyOps full;
    full.failOp = "write";
    {
        savetest::OpsScope scope(full);
        EXPECT_FALSE(gm.saveInfo());
        EXPECT_FALSE(gm.saveInfo());
    }
    g.f->frames(1);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(gm.saveInfo());
    {
        savetest::OpsScope scope(full);
        EXPECT_FALSE(gm.saveInfo());
    }
    g.f->frames(1);
    EXPECT_EQ(shown.size(), 2u);
}

TEST(GameManager, AFullDiskKeepsTheLastSaveAndThePlayGoesOn) {
    testlog::ExpectError("save: cannot write /tmp/ww-state-");
    Game g;
    GameManager& gm = g.start();
    ASSERT_TRUE(gm.saveInfo());
    const std::string good = *g.info();
    gm.currentDiamond = 1;
    savetest::FaultyOps full;
    full.failAt = 1;  // the first write
    {
        savetest::OpsScope scope(full);
        EXPECT_FALSE(gm.saveInfo());
    }
    EXPECT_EQ(g.info(), good);
    g.f->frames(3);
    EXPECT_TRUE(gm.saveInfo());
    EXPECT_EQ(g.infoJson()["currentDiamond"], 1);
}

TEST(GameManager, LocalTimeStampSaturatesTo32Bits) {
    GameManager::SetLocalClock([] { return int64_t{1} << 40; });
    EXPECT_EQ(GameManager::LocalEpochSeconds(), 2147483647);
    GameManager::SetLocalClock([] { return -(int64_t{1} << 40); });
    EXPECT_EQ(GameManager::LocalEpochSeconds(), -2147483647 - 1);
    GameManager::SetLocalClock({});
    GameManager::SetManualLocalTime(12);
    EXPECT_EQ(GameManager::LocalEpochSeconds(), 12);
}

// The zone a test runs in, put back afterwards.
struct Zone {
    std::string old;
    bool had;
    explicit Zone(const char* tz) : had(std::getenv("TZ") != nullptr) {
        if (had) old = std::getenv("TZ");
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

// Stamps are the local time now minus the local time of the start of 1970: the calendar seconds less the
// zone's 1970 offset.
TEST(GameManager, StampsCountFromTheLocalTimeOf1970) {
    const int64_t calendar = 1797933600;  // 2026-12-22 10:00 local, counted as if it were UTC
    for (auto [tz, offset] : {std::pair{"UTC", 0}, std::pair{"Asia/Shanghai", 8 * 3600},
                              std::pair{"America/New_York", -5 * 3600}}) {
        SCOPED_TRACE(tz);
        Zone zone(tz);
        GameManager::SetLocalClock({});
        GameManager::SetManualLocalTime(calendar);
        EXPECT_EQ(GameManager::EpochZoneOffset(), offset);
        EXPECT_EQ(GameManager::LocalEpochSeconds(), calendar - offset);
        EXPECT_EQ(GameManager::LocalCalendarSeconds(), calendar);
    }
}

// A save of an earlier build holds calendar-second stamps; it is read once as the same moments, and saves
// from then on are marked as holding the new stamps.
TEST(GameManager, SavesOfTheEarlierStampRuleReadAsTheSameMoments) {
    Zone zone("America/New_York");
    const int64_t now = 1797933600;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(DistinctSaveText());
    j["lastQuitTime"] = now - 3600;  // an hour ago, as the earlier build stamped it
    j["LastFetchFreeDiamondTime"] = now - 7200;
    Game g(now);
    writeFile(g.dir / "info", j.dump() + "\n");
    GameManager& gm = g.start();
    EXPECT_EQ(int64_t(GameManager::LocalEpochSeconds()) - gm.lastQuitTime, 3600);
    EXPECT_EQ(int64_t(GameManager::LocalEpochSeconds()) - gm.LastFetchFreeDiamondTime, 7200);
    ASSERT_TRUE(gm.saveInfo());
    g.stop();
    // The next start reads the file as it is: nothing moves twice.
    nlohmann::json saved = g.infoJson();
    GameManager& gm2 = g.start();
    EXPECT_EQ(gm2.lastQuitTime, saved["lastQuitTime"].get<int32_t>());
    EXPECT_EQ(int64_t(GameManager::LocalEpochSeconds()) - gm2.LastFetchFreeDiamondTime, 7200);
}

}  // namespace
