#include "app/Scenes.h"

#include "analytics/SLStatisticalManager.h"
#include "audio/SoundsManger.h"
#include "core/GameManager.h"
#include "core/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/ui/RectTransform.h"
#include "floor/CarTemplates.h"
#include "floor/FloorBuilder.h"
#include "screens/MainInterface.h"
#include "tables/SLLevelManager.h"
#include "ui/MessageUI.h"
#include "ui/Notice.h"
#include "ui/UIManager.h"

namespace app {

namespace {

using eng::GameObject;
using eng::RectTransform;

// The singletons every screen and the floor lean on, in the order their creation hooks need.
void buildServices(eng::Scene& s) {
    s.CreateObject("ResourceManager")->AddComponent<ResourceManager>();
    auto* game = s.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* tables = s.CreateObject("LevelManager")->AddComponent<SLLevelManager>();
    game->LevelManager = tables;
    s.CreateObject("SoundsManger")->AddComponent<SoundsManger>();
    s.CreateObject("SLStatisticalManager")->AddComponent<SLStatisticalManager>();

    // Windows live under their own canvas; notices draw above every window.
    GameObject* uiCanvas = s.CreateObject("UICanvas");
    uiCanvas->AddComponent<eng::Canvas>();
    RectTransform::Of(*uiCanvas);
    auto* windows = uiCanvas->AddComponent<UIManager>();
    windows->noticeSrc = CreateNoticeLayer(*uiCanvas);
}

void buildMainScene(eng::Scene& s) {
    buildServices(s);
    BuildServiceFloor(s, nullptr);
    BuildMainInterface(s);
}

}  // namespace

void RegisterScenes(eng::Engine& engine, const Options&) {
    RegisterMessageTemplates(engine.resources());
    RegisterCarTemplates(engine.resources());
    UIManager::playClickSound = [] {
        if (auto* sounds = SoundsManger::Instance()) sounds->PlaySound(AudioSourceType::Clicked_Sound, false);
    };
    engine.RegisterScene("SLMainScene", buildMainScene);
}

}  // namespace app
