// The whole game drawn in a window-like run (every frame drawn) on the software renderer: what the
// renderer keeps from frame to frame (the ground's picture, the screen itself where nothing changed) and
// the shapes it skips as off the view, the faces it takes from the frame before, and its own rasteriser in
// place of SDL's, must never change a pixel. Each frame is drawn again with nothing kept and by SDL's
// rasteriser alone, and the two screens must be the same, while the game plays, while the player drags the
// floor, when a machine is built and after the graphics device was lost.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "app/Scenes.h"
#include "core/GameManager.h"
#include "engine/AssetFile.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/ui/UISystem.h"
#include "floor/SLMachineControll.h"
#include "floor/SLMachineScript.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

namespace fs = std::filesystem;

// A played station: seven machines built to the top, the last with its fixing stage only, the first-run
// guide behind the player.
constexpr const char* kSave =
    R"({"senceLevel":1,"currentExp":"0","currentLevel":1,"currenPriceLevel":1,"speedLevel":1,"equipLevel":64,)"
    R"("lineUpCount":4,"EquipConut":64,"currentMoney":"1000","currentDiamond":100,"CarLevelInfo":{"0":1,)"
    R"("1":1,"2":1,"3":1,"4":0,"5":0,"6":0,"7":0,"8":0,"9":0},"queueUpLevel":5,"car_frequencyLevel":20,)"
    R"("gifts_extra_priceLevel":1,"store_speed_extraLevel":1,"wc_speed_extraLevel":1,"managerLevel":1,)"
    R"("isFirstLoad":1,"TodayIsRolling":"","isPraised":false,"MachineLevels":[3,3,3,3,3,3,3,3,3,3,3,3,3,3,)"
    R"(3,3,3,3,3,3,3,1,0,0],"lastQuitTime":1797933600,"LastFetchFreeDiamondTime":0,"guildIndex":8})";

struct Game {
    fs::path dir;
    plat::HeadlessPlatform platform{540, 960};
    std::unique_ptr<eng::Engine> engine;
    std::vector<uint32_t> shown;  // the screen of the latest frame, as it was presented
    std::vector<float> drawnShares;

    Game() {
        dir = fs::temp_directory_path() / ("ww-drawing-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "info") << kSave << "\n";
        app::Options o;
        o.headless = true;
        o.seed = 5;
        o.seedGiven = true;
        o.dataDir = dir.string();
        eng::EngineConfig config;
        config.seed = 5;
        config.dataDir = dir.string();
        config.assetRoots = {WW_SOURCE_DIR "/assets"};
        config.fontFile = eng::AssetPath(WW_SOURCE_DIR "/assets", app::kFontFile);
        engine = std::make_unique<eng::Engine>(platform, config);
        GameManager::SetLocalClock([] { return int64_t(1797933600); });
        app::RegisterScenes(*engine, o);
        engine->LoadSceneNow(app::kFirstScene);
        engine->beforePresent.add([this] { shown = screen(); });
        engine->shouldDraw = [] { return false; };
        frames(600);  // the tables are in and the floor has filled
        engine->shouldDraw = nullptr;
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
    std::vector<uint32_t> screen() const {
        SDL_Surface* s = platform.surface();
        std::vector<uint32_t> px(size_t(s->w) * size_t(s->h));
        for (int y = 0; y < s->h; ++y)
            std::memcpy(&px[size_t(y) * size_t(s->w)], static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                        size_t(s->w) * 4);
        for (uint32_t& p : px) p &= 0xffffffu;  // the byte beside red, green and blue is never shown
        return px;
    }
    // The frame just shown, drawn again from scratch: nothing the renderer kept is used, the whole screen is
    // drawn, every triangle by SDL.
    std::vector<uint32_t> drawnAfresh() {
        eng::Graphics& g = engine->graphics();
        platform.sdlRenderer().setOwnRasteriser(false);
        g.setGroundPicture(false);
        g.setKeepScreen(false);
        g.setCullShapes(false);
        g.setFaceMemos(false);
        g.BeginFrame(eng::Color::rgb(0x2b3a42), true);
        g.RenderWorld(engine->scene());
        engine->ui().Draw(engine->scene(), g);
        engine->scene().Overlay();
        g.FinishFrame();
        std::vector<uint32_t> px = screen();
        g.EndFrame();
        g.setGroundPicture(true);
        g.setKeepScreen(true);
        g.setCullShapes(true);
        g.setFaceMemos(true);
        platform.sdlRenderer().setOwnRasteriser(true);
        return px;
    }
    // Plays n frames; each must look as if drawn afresh. Returns how many showed the ground's picture.
    int framesLookingAfresh(int n, const char* when) {
        int fromPicture = 0;
        for (int i = 0; i < n; ++i) {
            engine->Frame();
            fromPicture += engine->graphics().groundFromPicture();
            drawnShares.push_back(engine->graphics().drawnShare());
            const std::vector<uint32_t> shownNow = shown, afresh = drawnAfresh();
            size_t differing = 0;
            for (size_t k = 0; k < afresh.size(); ++k) differing += afresh[k] != shownNow[k];
            EXPECT_EQ(differing, 0u) << "pixels differ " << when << ", frame " << i;
            if (::testing::Test::HasFailure()) return fromPicture;
        }
        return fromPicture;
    }
};

TEST(Drawing, WhatTheRendererKeepsChangesNoPixel) {
    Game game;
    ASSERT_TRUE(game.platform.sdlRenderer().ownRasteriser()) << "it agrees with SDL on this machine";
    EXPECT_GE(game.framesLookingAfresh(20, "playing"), 18) << "a still floor is shown from its picture";
    // After the first frame only the parts of the screen that changed are drawn.
    EXPECT_EQ(game.drawnShares.front(), 1.0f);
    EXPECT_LT(*std::max_element(game.drawnShares.begin() + 1, game.drawnShares.end()), 0.6f);

    // A drag across the floor: while the camera moves the ground is painted straight on the screen.
    int step = 0;
    auto drag = game.engine->afterInput.add([&step](eng::Input& input) {
        if (step < 12)
            input.FeedTouch(0, {270.0f, 560.0f - 9.0f * float(step)},
                            step == 0 ? eng::TouchPhase::Began : eng::TouchPhase::Moved);
        else if (step == 12)
            input.FeedTouch(0, {270.0f, 560.0f - 99.0f}, eng::TouchPhase::Ended);
        ++step;
    });
    EXPECT_LE(game.framesLookingAfresh(12, "dragging"), 1);
    game.engine->afterInput.remove(drag);
    EXPECT_GE(game.framesLookingAfresh(6, "after the drag"), 4);

    // The last machine's painting booth is built: its marked-out place leaves the ground.
    SLMachineControll::Instance()->MachinesArr.back()->setPaintingLevel(1);
    EXPECT_GE(game.framesLookingAfresh(6, "after building"), 4);

    // The device lost every texture: they are made again and the picture is painted anew.
    game.platform.sdlRenderer().OnRenderEvent(SDL_RENDER_DEVICE_RESET);
    EXPECT_GE(game.framesLookingAfresh(6, "after a device reset"), 4);
    game.platform.sdlRenderer().OnRenderEvent(SDL_RENDER_TARGETS_RESET);
    EXPECT_GE(game.framesLookingAfresh(6, "after a reset of the targets"), 4);
}

}  // namespace
