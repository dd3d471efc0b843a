#pragma once
// The main screen's interface with the first-run guide over it, on a stand-in main scene: the window
// manager's canvas, the game state with the level tables from the shipped tables, the sound manager, the
// HUD and the guide, driven through the real input path.
#include <string>

#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "floor/SLMainScenesControl.h"
#include "screens/MainInterface.h"
#include "tables/SLLevelManager.h"
#include "tests/ui/WindowTestSupport.h"
#include "tutorial/GuideBuilder.h"
#include "tutorial/GuildUI.h"

namespace guidetest {

struct Rig : uitest::Scene {
    GameManager* game = nullptr;
    SLLevelManager* tables = nullptr;
    GuildUI* guide = nullptr;
    eng::GameObject* hud = nullptr;
    eng::GameObject* root = nullptr;

    // before: changes the game state after its creation hook (a loaded save, say) and before any frame.
    explicit Rig(const std::function<void(GameManager&)>& before = nullptr) {
        {
            eng::Scene::BuildScope scope(scene());
            game = scene().CreateObject("GameManager")->AddComponent<GameManager>();
            tables = scene().CreateObject("LevelManager")->AddComponent<SLLevelManager>();
            game->LevelManager = tables;
            auto* item = scene().CreateObject("AudioItem")->AddComponent<eng::AudioSource>();
            scene().CreateObject("SoundsManger")->AddComponent<SoundsManger>()->mAsItem = item;
            // The main scene's controller with its 90-second buff limit, as in the game.
            scene().CreateObject("SLMainScenesControl")->AddComponent<SLMainScenesControl>();
            hud = BuildMainInterface(scene());
            root = BuildGuide(scene());
            guide = root->GetComponent<GuildUI>();
        }
        if (before) before(*game);
    }

    // Frames until the tables are in and the guide has had a fixed step with them.
    void ready() {
        ASSERT_TRUE(until([this] { return tables->tablesLoaded(); }));
        frame();
        frame();
    }
    eng::GameObject* object(const std::string& name) const {
        eng::GameObject* o = root->FindDeep(name);
        if (!o) o = hud->FindDeep(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    bool shown(const std::string& name) const {
        eng::GameObject* o = object(name);
        return o && o->activeInHierarchy();
    }
    // A full press and release on an object, through the interface's own tap path.
    void tap(const std::string& name) {
        ASSERT_TRUE(engine.ui().TapObject(object(name))) << name;
        frame();
        frame();
    }
    void seconds(double s) {
        double end = now() + s;
        while (now() < end) frame();
    }
    int step() const { return game->guildIndex; }
    // Fills experience for the current level.
    void fillExperience() { game->currentExp = tables->expModel->exp; }
};

}  // namespace guidetest
