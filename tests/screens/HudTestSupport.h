#pragma once
// The main screen's interface on a stand-in main scene: the window manager's canvas, the game state with the
// level tables read from the shipped tables, the sound manager and the HUD, driven through the real input.
#include <string>

#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "screens/HudServices.h"
#include "screens/MainInterface.h"
#include "tables/SLLevelManager.h"
#include "tests/ui/WindowTestSupport.h"

namespace hudtest {

struct Hud : uitest::Scene {
    GameManager* game = nullptr;
    SLLevelManager* tables = nullptr;
    SoundsManger* sounds = nullptr;
    eng::GameObject* hud = nullptr;
    std::vector<StatisticalType> reports;
    eng::Event<StatisticalType>::Token reportToken = 0;

    explicit Hud(bool withSounds = true) {
        reportToken = hud::reported.add([this](StatisticalType t) { reports.push_back(t); });
        eng::Scene::BuildScope scope(scene());
        game = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        tables = scene().CreateObject("LevelManager")->AddComponent<SLLevelManager>();
        game->LevelManager = tables;
        if (withSounds) {
            auto* item = scene().CreateObject("AudioItem")->AddComponent<eng::AudioSource>();
            sounds = scene().CreateObject("SoundsManger")->AddComponent<SoundsManger>();
            sounds->mAsItem = item;
        }
        hud = BuildMainInterface(scene());
    }
    ~Hud() { hud::reported.remove(reportToken); }

    // Frames until the three tables are in and the HUD has drawn itself from them once.
    void ready() {
        ASSERT_TRUE(until([this] { return tables->tablesLoaded(); }));
        frame();
    }
    eng::GameObject* object(const std::string& name) const {
        eng::GameObject* o = hud->FindDeep(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    template <class T>
    T* get(const std::string& name) const {
        eng::GameObject* o = object(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // A full press and release on an object, through the interface's own tap path.
    void tap(const std::string& name) {
        ASSERT_TRUE(engine.ui().TapObject(object(name))) << name;
        frame();
        frame();
    }
    void press(const std::string& key) {
        frame([key](eng::Input& in) { in.FeedKey(key, true); });
        frame([key](eng::Input& in) { in.FeedKey(key, false); });
    }
    void seconds(double s) {
        double until_ = now() + s;
        while (now() < until_) frame();
    }
};

}  // namespace hudtest
