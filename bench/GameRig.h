#pragma once
// The whole game as the program builds it, headless, for benchmarks: a new game or a fully built station
// (every stage at level 3, the top car frequency) from a save, with the first-run guide still ahead or
// already behind the player; no input, nothing drawn, 1/60 s a frame.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <spdlog/spdlog.h>

#include "app/Game.h"
#include "app/Options.h"
#include "app/Scenes.h"
#include "core/GameManager.h"
#include "engine/AssetFile.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/UISystem.h"
#include "platform/headless/HeadlessPlatform.h"

namespace benchrig {

namespace fs = std::filesystem;

inline constexpr int kStartFrames = 600;  // ten game-seconds: the tables are in and the floor has filled

// The game's own save format, as a played station would have written it.
inline constexpr const char* kFullFloorSave =
    R"({"senceLevel":1,"currentExp":"0","currentLevel":1,"currenPriceLevel":1,"speedLevel":1,"equipLevel":72,)"
    R"("lineUpCount":4,"EquipConut":72,"currentMoney":"0","currentDiamond":100,"CarLevelInfo":{"0":1,"1":1,)"
    R"("2":1,"3":1,"4":0,"5":0,"6":0,"7":0,"8":0,"9":0},"queueUpLevel":5,"car_frequencyLevel":20,)"
    R"("gifts_extra_priceLevel":1,"store_speed_extraLevel":1,"wc_speed_extraLevel":1,"managerLevel":1,)"
    R"("isFirstLoad":1,"TodayIsRolling":"","isPraised":false,"MachineLevels":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,)"
    R"(3,3,3,3,3,3,3,3,3,3],"lastQuitTime":1797933600,"LastFetchFreeDiamondTime":0,"guildIndex":0})";

// The full station's save, with the guide at its first step or finished.
inline std::string fullFloorSave(bool guideDone) {
    std::string save = kFullFloorSave;
    const std::string guide = "\"guildIndex\":0";
    if (const auto at = save.find(guide); guideDone && at != std::string::npos)
        save.replace(at, guide.size(), "\"guildIndex\":8");
    return save;
}

struct Game {
    fs::path dir;
    plat::HeadlessPlatform platform{540, 960};
    std::unique_ptr<eng::Engine> engine;
    int64_t clockSeconds = 1797933600;  // a fixed local time, advanced with the game

    explicit Game(bool fullFloor, bool guideDone = false) {
        spdlog::set_level(spdlog::level::err);  // the game's own log lines would swamp the figures
        // One directory per process: two benchmark runs at once (one under a profiler) keep apart.
        dir = fs::temp_directory_path() /
              ("ww-bench-gamehour-" + std::to_string(fullFloor) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (fullFloor) std::ofstream(dir / "info") << fullFloorSave(guideDone) << "\n";
        app::Options o;
        o.headless = true;
        o.seed = 3;
        o.seedGiven = true;
        o.dataDir = dir.string();
        auto root = app::FindAssetRoot(WW_BENCH_ASSETS_DIR);
        eng::EngineConfig config;
        config.seed = 3;
        config.dataDir = dir.string();
        if (root) config.assetRoots = {*root};
        if (root) config.fontFile = eng::AssetPath(*root, app::kFontFile);
        engine = std::make_unique<eng::Engine>(platform, config);
        engine->shouldDraw = [] { return false; };
        GameManager::SetLocalClock([this] { return clockSeconds; });
        app::RegisterScenes(*engine, o);
        engine->LoadSceneNow(app::kFirstScene);
        frames(kStartFrames);
    }
    ~Game() {
        engine->Shutdown();
        engine.reset();
        GameManager::SetLocalClock(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
};

}  // namespace benchrig
